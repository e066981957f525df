// The selected item as the world reads it from the hotbar role: none without a hotbar or without
// the operation, the hotbar's id otherwise.
#include "game/interaction/selected_item.hpp"

#include <gtest/gtest.h>

#include "engine/core/context.hpp"
#include "support/test_support.hpp"

namespace {

class FakeHotbar final : public eng::Node, public game::interaction::SelectedItemSource {
 public:
  FakeHotbar() : eng::Node("Hotbar") { join_role("hotbar"); }
  int get_selected_item_id() const override { return id; }
  int id = world_model::ITEM_IRON_PICKAXE;
};

TEST(SelectedItem, ReadsTheHotbarRoleAndFallsBackToNone) {
  eng::Context ctx(testsupport::headless_options(std::make_shared<eng::FakeClock>()));
  auto& tree = ctx.tree();
  EXPECT_EQ(game::interaction::selected_item_id(tree), world_model::ITEM_NONE);
  auto* plain = tree.root().make_child<eng::Node>("NotAHotbar");
  plain->join_role("hotbar");
  EXPECT_EQ(game::interaction::selected_item_id(tree), world_model::ITEM_NONE);
  tree.root().remove_child(plain);
  auto* bar = tree.root().make_child<FakeHotbar>();
  EXPECT_EQ(game::interaction::selected_item_id(tree), world_model::ITEM_IRON_PICKAXE);
  bar->id = world_model::ITEM_STONE_AXE;
  EXPECT_EQ(game::interaction::selected_item_id(tree), world_model::ITEM_STONE_AXE);
}

}  // namespace
