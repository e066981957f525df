// Item icons: one for every item of the catalogue, a packaged file at the item's path winning over the drawn
// picture, and the hotbar's registry handing the same icon to every panel.
#include "game/items/item_icons.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/assets.hpp"
#include "engine/render/png.hpp"
#include "game/world_model/art.hpp"
#include "game/world_model/items.hpp"
#include "panel_fixture.hpp"
#include "support/test_support.hpp"

namespace game::items {
namespace {
namespace wm = world_model;

// Builds an ItemIcons over a temporary asset root holding a single real PNG, so loading a file and
// drawing a picture both go through the same lookup. The second test turns to the hotbar's own
// icon map, adds a rival icon for coal and checks that neither the registration nor a later sync
// disturbs the entry.
TEST(ItemIconRegistry, EveryItemHasOneAndAPackagedFileWinsOverTheDrawnPicture) {
  testsupport::TempDir root("vorble-icons");
  std::filesystem::create_directories(root.path() / "items");
  // The width of 5 is the mark read back below to tell the file from a drawn icon.
  eng::Image packaged(5, 7, {1, 0, 1, 1});
  ASSERT_TRUE(eng::save_png(packaged, root.path() / wm::PATH_STICK));
  eng::Assets assets(root.path(), false);
  ItemIcons icons(assets);
  for (const wm::ItemDef& d : wm::item_defs()) {
    if (d.id == wm::ITEM_NONE) continue;
    SCOPED_TRACE(std::string(d.constant));
    auto tex = icons.icon(d.id);
    ASSERT_TRUE(tex);
    EXPECT_GT(tex->width(), 0);
    EXPECT_EQ(icons.icon(d.id), tex) << "made once";
  }
  EXPECT_EQ(icons.icon(wm::ITEM_STICK)->width(), 5) << "the packaged file";
  EXPECT_EQ(icons.icon(wm::ITEM_STRING)->width(), wm::ICON_SIZE_PX) << "drawn where no file is packaged";
  EXPECT_EQ(icons.icon(wm::ITEM_CRAFT)->path(), wm::TILE_ATLAS_PATH) << "a block shows its tile";
  EXPECT_FALSE(icons.icon(0));
  EXPECT_FALSE(icons.icon(wm::ITEM_COUNT));
  // Ids run from 0 to ITEM_COUNT - 1 and id 0 has no icon, hence the minus one; the two failed
  // lookups above must not have left entries behind.
  EXPECT_EQ(icons.all().size(), size_t(wm::ITEM_COUNT - 1));
}

TEST(ItemIconRegistry, TheHotbarsRegistryKeepsTheFirstIconAndServesThePanels) {
  items_test::Panels p;
  auto first = p.hb->icon_for(wm::ITEM_COAL);
  ASSERT_TRUE(first);
  p.hb->register_item_icon(wm::ITEM_COAL, std::make_shared<eng::Texture>(eng::Image(3, 3, {0, 0, 0, 1})));
  EXPECT_EQ(p.hb->icon_by_item.at(wm::ITEM_COAL), first) << "the first registration stays";
  p.hb->_sync_icons_from_world();
  // Coal was offered twice but still counts once.
  EXPECT_EQ(p.hb->icon_by_item.size(), size_t(wm::ITEM_COUNT - 1));
}

}  // namespace
}  // namespace game::items
