// The hotbar on the real world screens of a host and a joiner: a new player file holds the inventory's 32
// entries, every item's icon is registered at start-up, the status rows stand over the row once the local
// player's start has given them their pictures, and a respawn without the items empties both containers
// through the hotbar.
#include <gtest/gtest.h>

#include "engine/platform/files.hpp"
#include "engine/render/viewport.hpp"
#include "game/session/player_save.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/player/damage.hpp"
#include "game/player/player.hpp"
#include "game/world_model/items.hpp"

namespace game::items {
namespace {
using namespace hosting_test;

Hotbar& hotbar_of(Instance& i) { return *i.tree().first_in_role_as<Hotbar>("hotbar"); }

eng::Entity2D* widget(Instance& i, const char* name) {
  return dynamic_cast<eng::Entity2D*>(i.tree().root().find_named_anywhere(name));
}

TEST(HotbarOnTheWorldScreen, WritesANewPlayerFileRegistersEveryIconAndLaysTheStatusRowsOnHostAndJoiner) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] {
    return has_players(host, 2) && has_players(c1, 2) && hs(host).local_player.get() && hs(c1).local_player.get();
  }));
  h.frames(4);
  eng::Vec2 rel[2][3];
  int n = 0;
  for (Instance* i : {&host, &c1}) {
    SCOPED_TRACE(i->tag);
    Hotbar& hb = hotbar_of(*i);
    EXPECT_EQ(hb.icon_by_item.size(), size_t(world_model::ITEM_COUNT - 1))
        << "the panels and dropped items draw any item from the one registry";
    const char* names[3] = {"health", "hunger", "oxygen"};
    for (int k = 0; k < 3; ++k) {
      eng::Entity2D* w = widget(*i, names[k]);
      ASSERT_TRUE(w);
      EXPECT_NEAR(w->scale.x, hb.status_pc_scale, 1e-9);
      const eng::Vec2 at = w->global_position() - hb.global_position();
      rel[n][k] = at;
      EXPECT_LT(at.y, hb._slot_rect(0).position.y) << names[k] << " stands above the slots";
    }
    // No player file yet: the start-up writes one, with the inventory's 32 empty entries.
    const std::string& id = i->ctx->singleton<GameSession>().current_world_id;
    ASSERT_FALSE(id.empty());
    auto file = eng::read_json_file(i->ctx->files(), PlayerSave::_path(id), i->ctx->log());
    ASSERT_TRUE(file && (*file)["inventory"].is_array());
    EXPECT_EQ((*file)["inventory"].size(), 32u);
    EXPECT_EQ((*file)["hotbar"].size(), 7u);
    const eng::Rect2 inv = hb._slot_rect(Hotbar::INV_BTN_INDEX);
    EXPECT_GT(rel[n][1].x, inv.position.x - inv.size.x) << "hunger over the inventory button";
    EXPECT_LT(rel[n][0].x, hb._slot_rect(1).position.x) << "the hearts over the first slot";
    ++n;
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(rel[1][k].x, rel[0][k].x, 0.5) << "a joiner's rows stand where the host's do";
    EXPECT_NEAR(rel[1][k].y, rel[0][k].y, 0.5);
  }
}

}  // namespace
}  // namespace game::items

namespace game::items {
namespace {
using namespace hosting_test;

TEST(HotbarOnTheWorldScreen, ARespawnWithoutTheItemsEmptiesTheHotbarAndTheInventoryThroughTheHotbar) {
  Harness h(opts());
  Instance& host = host_world(h);
  ASSERT_TRUE(h.run_until([&] { return hs(host).local_player.get() != nullptr; }));
  h.frames(4);
  Hotbar& hb = *host.tree().first_in_role_as<Hotbar>("hotbar");
  auto& inv = *host.tree().first_in_role_as<InventoryMenu>("inventory");
  hb.try_add(world_model::ITEM_STONE, 10);
  hb.slots()[3] = {{"id", world_model::ITEM_SAND}, {"count", 4}, {"meta", eng::Record::object()}};
  inv.try_add(world_model::ITEM_COAL, 5);
  hb._set_selected(3);
  ASSERT_TRUE(hb.hint_time.has_value());
  auto* me = dynamic_cast<Player*>(hs(host).local_player.get());
  ASSERT_TRUE(me);
  me->_apply_damage(30);
  ASSERT_TRUE(me->is_dead());
  cli_respawn_at(*me, me->position, 10, 10, false);
  h.frames(3);
  EXPECT_FALSE(me->is_dead());
  for (const eng::Record& s : hb.slots()) EXPECT_TRUE(slot_empty(s));
  for (const eng::Record& s : inv.slots()) EXPECT_TRUE(slot_empty(s));
  EXPECT_EQ(hb.selected, 3) << "the selection keeps its index";
  EXPECT_FALSE(hb.hint_time.has_value()) << "the name hint is hidden at once";
}

}  // namespace
}  // namespace game::items
