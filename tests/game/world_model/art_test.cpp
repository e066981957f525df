// The procedural atlas and icons: deterministic, one distinct picture per tile, the right sizes.
#include <gtest/gtest.h>

#include <set>

#include "engine/render/png.hpp"
#include "game/world_model/art.hpp"
#include "game/world_model/items.hpp"
#include "support/test_support.hpp"

namespace wm = world_model;

namespace {

// Draws the tile atlas and the item icons in memory and compares them pixel by pixel, with no
// stored reference pictures. Sets of whole pixel arrays find duplicates, since inserting a picture
// already seen reports false. The last test sends the atlas through a PNG file and back, and saves
// the other procedural pictures.
TEST(TileArt, AtlasIsDeterministicAndEveryTileDiffersFromEveryOther) {
  eng::Image atlas = wm::draw_tile_atlas();
  ASSERT_EQ(atlas.width(), 8 * 74);
  ASSERT_EQ(atlas.height(), 8 * 74);
  EXPECT_EQ(wm::draw_tile_atlas().pixels(), atlas.pixels());

  std::set<std::vector<uint32_t>> seen;
  for (const auto& t : wm::tile_defs()) {
    SCOPED_TRACE(t.name);
    eng::Image tile = wm::atlas_tile_image(atlas, t.ac);
    ASSERT_EQ(tile.width(), 74);
    EXPECT_TRUE(seen.insert(tile.pixels()).second);
    int opaque = 0;
    // The top byte is alpha, and any value above 0 counts, so a half-transparent tile such as
    // water still passes. The limit is 5476 / 5 = 1095 pixels.
    for (uint32_t px : tile.pixels()) opaque += (px >> 24) > 0;
    EXPECT_GT(opaque, 74 * 74 / 5);  // nothing that looks like an empty cell
  }
  // Columns run from 0 to 7, so column 8 is the first one outside the atlas and yields an empty
  // image.
  EXPECT_TRUE(wm::atlas_tile_image(atlas, {8, 0}).empty());
}

TEST(TileArt, WaterIsSeeThroughAndCaveWallDarkerThanStone) {
  eng::Image atlas = wm::draw_tile_atlas();
  eng::Image water = wm::atlas_tile_image(atlas, wm::T_WATER);
  EXPECT_NEAR(water.get(37, 2).a, 0.6f, 0.01f);
  // Sums the colour channels and ignores alpha. Both tiles have the same number of pixels, so the
  // ratio of the sums equals the ratio of their mean brightness.
  auto brightness = [&](wm::AtlasCoords ac) {
    eng::Image t = wm::atlas_tile_image(atlas, ac);
    double sum = 0;
    for (int y = 0; y < 74; ++y)
      for (int x = 0; x < 74; ++x) sum += t.get(x, y).r + t.get(x, y).g + t.get(x, y).b;
    return sum;
  };
  EXPECT_NEAR(brightness(wm::T_CAVESTONE) / brightness(wm::T_STONE), 0.6, 0.05);
}

TEST(ItemIcons, EveryImageFileItemHasAnIconAndEveryOtherNamedItemItsTile) {
  eng::Image atlas = wm::draw_tile_atlas();
  std::set<std::vector<uint32_t>> seen;
  for (int id = 1; id < wm::ITEM_COUNT; ++id) {
    const auto* d = wm::item_def(id);
    SCOPED_TRACE(d->constant);
    if (!d->icon_path.empty()) {
      auto icon = wm::draw_item_icon(d->icon_path);
      ASSERT_TRUE(icon);
      EXPECT_EQ(icon->width(), 32);
      EXPECT_EQ(icon->height(), 32);
      EXPECT_EQ(wm::procedural_image(d->icon_path)->pixels(), icon->pixels());
      // Two items with the same icon picture would fail here, even if their paths differ.
      EXPECT_TRUE(seen.insert(icon->pixels()).second);
    } else {
      EXPECT_FALSE(wm::atlas_tile_image(atlas, d->icon_tile).empty());
    }
  }
  EXPECT_FALSE(wm::draw_item_icon("items/unknown.png"));
  EXPECT_EQ(wm::procedural_image_paths().size(), 33u);
}

TEST(TileArt, WritesThePicturesAsPng) {
  testsupport::TempDir dir;
  eng::Image atlas = wm::draw_tile_atlas();
  ASSERT_TRUE(eng::save_png(atlas, dir.path() / "atlas.png"));
  auto back = eng::load_png(dir.path() / "atlas.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels(), atlas.pixels());
  for (auto path : wm::procedural_image_paths()) {
    if (path == wm::TILE_ATLAS_PATH) continue;
    std::string name(path);
    // A slash would name a subfolder that the temporary folder doesn't have, so
    // "items/unknown.png" would become "items_unknown.png".
    for (char& c : name)
      if (c == '/' || c == ' ') c = '_';
    EXPECT_TRUE(eng::save_png(*wm::procedural_image(path), dir.path() / name)) << path;
  }
}

}  // namespace
