// The item and tile catalogues: ids, names, icons, foods, materials and the item-tile maps.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/hash.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/ground_tile_set.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/tiles.hpp"

namespace wm = world_model;

namespace {

// Ids run without gaps from 1 to 78, so adding an item means changing the bounds and totals here
// together. ITEM_NONE is deliberately outside the name map.
TEST(ItemCatalogue, EveryIdFromOneTo78HasANameAndExactlyOneIconSource) {
  auto names = wm::name_map_for_hotbar();
  EXPECT_EQ(names.size(), 78u);
  EXPECT_EQ(names.count(wm::ITEM_NONE), 0u);
  int image_icons = 0, tile_icons = 0;
  for (int id = 1; id <= 78; ++id) {
    SCOPED_TRACE(id);
    const auto* d = wm::item_def(id);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->id, id);
    EXPECT_FALSE(names.at(id).empty());
    bool by_path = !d->icon_path.empty();
    bool by_tile = wm::in_atlas(d->icon_tile);
    // The two flags must differ, which rejects an item with both icon sources as well as one with
    // neither. The totals below then have to add up: 32 + 46 = 78.
    EXPECT_NE(by_path, by_tile);
    image_icons += by_path;
    tile_icons += by_tile;
  }
  EXPECT_EQ(image_icons, 32);
  EXPECT_EQ(tile_icons, 46);  // the 45 blocks and water
  // Ids just outside the table return null instead of reading past it, so callers holding an
  // unchecked id can test the pointer.
  EXPECT_EQ(wm::item_def(-1), nullptr);
  EXPECT_EQ(wm::item_def(79), nullptr);
}

TEST(ItemCatalogue, NamesAndPathsAreTheGamesOwnTexts) {
  struct Row {
    int id;
    const char* name;
    const char* path;
  };
  // Texts are compared exactly, including case: the name has "Undying" while its file has
  // "undying". An empty path means that the icon comes from the item's tile.
  const Row rows[] = {
      {wm::ITEM_CAKE, "Strawberry Cake Slice", "food/Cake Slice Strawberry.png"},
      {wm::ITEM_ZOU, "Zevrick of Undying", "items/Zevrick of undying.png"},
      {wm::ITEM_RAW_GOLD, "Raw Gold", "items/raw gold.png"},
      {wm::ITEM_SPYGLASS, "Spyglass", "items/telescope.png"},
      {wm::ITEM_BUSH_LEAVES_BERRIES, "Bush Leaves with Vorbleberries", ""},
      {wm::ITEM_VORBLITE_ANCHOR_4, "Vorblite Anchor (Fully charged)", ""},
      {wm::ITEM_DARK_GRASS, "Forest Grass", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(wm::item_def(r.id)->name, r.name);
    EXPECT_EQ(wm::item_def(r.id)->icon_path, r.path);
  }
}

TEST(ItemCatalogue, SpriteTableListsImageFilesAndNineEarlyBlocks) {
  std::set<int> ids;
  int with_path = 0;
  for (const auto& e : wm::ITEM_SPRITES) {
    SCOPED_TRACE(e.id);
    // insert reports false for an id already in the set, so a duplicate sprite entry fails here.
    EXPECT_TRUE(ids.insert(e.id).second);
    const auto* d = wm::item_def(e.id);
    // The path is optional. When present it must equal the one in the item table, keeping the two
    // tables in step; an entry without one must be a block.
    if (e.path) {
      ++with_path;
      EXPECT_EQ(*e.path, d->icon_path);
    } else {
      EXPECT_TRUE(d->places_tile);
    }
  }
  EXPECT_EQ(with_path, 32);
  for (int id : {wm::ITEM_GRASS, wm::ITEM_DIRT, wm::ITEM_STONE, wm::ITEM_LOG, wm::ITEM_LEAVES, wm::ITEM_CRAFT,
                 wm::ITEM_IRON_STONE, wm::ITEM_COAL_STONE, wm::ITEM_OVEN})
    EXPECT_TRUE(ids.count(id)) << id;
}

TEST(ItemCatalogue, FoodsAndTheirEffects) {
  struct Row {
    int id;
    wm::FoodEffects fx;
  };
  // An all-default row means not edible. Stone, the empty item and the unknown id 500 share it, so
  // looking up effects needs no check of the id beforehand.
  const Row rows[] = {
      {wm::ITEM_CAKE, {2, 0, 2, 0, 0}},
      {wm::ITEM_GOLDEN_CAKE, {4, 2, 3, 2, 20}},
      {wm::ITEM_VORBLEBERRY, {3, 0, 3, 0, 0}},
      {wm::ITEM_GOLDENBERRY, {5, 3, 4, 3, 30}},
      {wm::ITEM_STONE, {}},
      {wm::ITEM_NONE, {}},
      {500, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(wm::edible_effects(r.id), r.fx);
    // Edibility follows from the effects: an item is food exactly when some effect differs from
    // the default.
    EXPECT_EQ(wm::is_item_edible(r.id), r.fx != wm::FoodEffects{});
  }
}

TEST(ItemTileMap, EveryBlockItemPlacesATileThatYieldsItBack) {
  int blocks = 0;
  for (const auto& d : wm::item_defs()) {
    // Surface blocks choose their look from the cell, so the round trip is tried at several
    // positions, with negative coordinates and the origin among them. Whatever look is chosen must
    // lead back to the same item.
    for (wm::Cell c : {wm::Cell{10, 40}, wm::Cell{-7, 3}, wm::Cell{0, 0}, wm::Cell{-64, -200}}) {
      SCOPED_TRACE(std::string(d.constant) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
      auto ac = wm::item_id_to_atlas(d.id, c.x, c.y, 12345);
      // Items that are not blocks must give NO_TILE at all four cells, and the reverse lookup is
      // skipped because there is no tile to look up.
      if (!d.places_tile) {
        EXPECT_EQ(ac, wm::NO_TILE);
        continue;
      }
      ASSERT_TRUE(wm::in_atlas(ac));
      EXPECT_EQ(wm::atlas_to_item_id(ac), d.id);
    }
    blocks += d.places_tile;
  }
  EXPECT_EQ(blocks, 45);
  // Water has a tile as its icon but places none through this map, which is why 46 items have tile
  // icons while 45 are blocks.
  for (int id : {wm::ITEM_CAKE, wm::ITEM_WATER, wm::ITEM_WOODEN_PICKAXE, wm::ITEM_NONE, -3, 79})
    EXPECT_EQ(wm::item_id_to_atlas(id, 1, 1, 0), wm::NO_TILE) << id;
}

TEST(ItemTileMap, SurfaceCellsYieldTheirSurfaceItem) {
  struct Row {
    std::span<const wm::AtlasCoords> list;
    wm::AtlasCoords mid;
    int item;
  };
  // A surface item has several looks plus the plain tile used below the surface, and digging up
  // any of them must yield the same item.
  const Row rows[] = {
      {wm::T_SURFACE_VARIANTS, wm::T_MID, wm::ITEM_GRASS},
      {wm::T_SURFACE_VARIANTS_SNOW, wm::T_MID_SNOW, wm::ITEM_SNOW},
      {wm::T_SURFACE_VARIANTS_DARK, wm::T_MID_DARK, wm::ITEM_DARK_GRASS},
      {wm::T_SURFACE_VARIANTS_SAND, wm::T_MID_SAND, wm::ITEM_SAND},
      {wm::T_SURFACE_VARIANTS_VORBLE, wm::T_MID_VORBLE, wm::ITEM_VORBLE_GRASS},
  };
  size_t cells = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.item);
    // The plain tile is the last entry of its list, so a placed block can also take that look.
    // Reordering a list would break this and change the look chosen for existing cells.
    EXPECT_EQ(r.list.back(), r.mid);
    for (auto ac : r.list) EXPECT_EQ(wm::atlas_to_item_id(ac), r.item);
    cells += r.list.size();
  }
  EXPECT_EQ(cells, 22u);
  // Cave wall and water are real tiles that yield no item, and coordinates without a tile get the
  // same answer instead of an error.
  for (auto ac : {wm::T_CAVESTONE, wm::T_WATER, wm::AtlasCoords{9, 9}, wm::AtlasCoords{-1, -1}})
    EXPECT_EQ(wm::atlas_to_item_id(ac), wm::ITEM_NONE);
}

TEST(ItemTileMap, SurfaceLookIsStablePerCellAndFollowsTheAppearanceSeed) {
  auto a = wm::item_id_to_atlas(wm::ITEM_GRASS, 10, 40, 777);
  EXPECT_EQ(wm::item_id_to_atlas(wm::ITEM_GRASS, 10, 40, 777), a);
  std::set<wm::AtlasCoords> looks, other_seed_differs;
  int differs = 0;
  // Among five looks, two independent picks differ about four times in five, so roughly 80 of
  // these 100 columns should change with the seed. The limit of 40 leaves a wide margin, and the
  // fixed seeds make the result repeatable.
  for (int x = -50; x < 50; ++x) {
    looks.insert(wm::item_id_to_atlas(wm::ITEM_GRASS, x, 40, 777));
    differs += wm::item_id_to_atlas(wm::ITEM_GRASS, x, 40, 777) != wm::item_id_to_atlas(wm::ITEM_GRASS, x, 40, 778);
  }
  EXPECT_EQ(looks.size(), 5u);  // every look is used
  EXPECT_GT(differs, 40);
  // The look is the hash of "x_y_seed" modulo the list's length.
  EXPECT_EQ(wm::variant_at(-3, 12, wm::T_SURFACE_VARIANTS, 12345),
            wm::T_SURFACE_VARIANTS[eng::stable_hash("-3_12_12345") % 5]);
}

TEST(TileCatalogue, MaterialsCollisionAndItemsPerAtlasCell) {
  struct Row {
    wm::AtlasCoords ac;
    wm::TileMaterial material;
    int item;
    bool collides;
  };
  using M = wm::TileMaterial;
  // The last row shows the fallback for coordinates without a tile: grass material, no item and no
  // collision. Water also reports grass, so the material alone cannot tell that a cell is solid
  // ground.
  const Row rows[] = {
      {wm::T_DEEP, M::Gravel, wm::ITEM_DIRT, true},
      {wm::T_CAVESTONE, M::Stone, wm::ITEM_NONE, false},
      {wm::T_WATER, M::Grass, wm::ITEM_NONE, false},
      {wm::T_DYNAMITE, M::Grass, wm::ITEM_DYNAMITE, true},
      {wm::T_CACTUS, M::Grass, wm::ITEM_CACTUS, true},
      {wm::T_CRAFT, M::Wood, wm::ITEM_CRAFT, true},
      {wm::T_MID_SAND, M::Sand, wm::ITEM_SAND, true},
      {wm::T_MID_SNOW, M::Snow, wm::ITEM_SNOW, true},
      {wm::T_VORBLITE_ANCHOR_2, M::Stone, wm::ITEM_VORBLITE_ANCHOR_2, true},
      {wm::T_BUSH_LOG, M::Wood, wm::ITEM_BUSH_LOG, true},
      {wm::T_VORBLE_CRYSTAL, M::Stone, wm::ITEM_VORBLE_CRYSTAL, true},
      {{9, 9}, M::Grass, wm::ITEM_NONE, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.ac.x) + "," + std::to_string(r.ac.y));
    EXPECT_EQ(wm::material_for_ac(r.ac), r.material);
    EXPECT_EQ(wm::atlas_to_item_id(r.ac), r.item);
    EXPECT_EQ(wm::tile_collides(r.ac), r.collides);
  }
  EXPECT_EQ(wm::material_name(M::Gravel), "gravel");
  EXPECT_EQ(wm::material_from_name("wood"), M::Wood);
  // An unknown material name gives an empty result and does not fall back to grass as an unknown
  // tile does.
  EXPECT_FALSE(wm::material_from_name("lava"));
}

TEST(TileCatalogue, AtlasIsFullAndEachBlockItemOwnsItsTiles) {
  std::set<std::string_view> names;
  for (const auto& t : wm::tile_defs()) {
    SCOPED_TRACE(t.name);
    EXPECT_TRUE(names.insert(t.name).second);
    // Several tiles may name the same item, as the surface looks do, so the check goes from tile
    // to item: a tile that yields an item must yield one that can be placed again.
    if (t.item != wm::ITEM_NONE) EXPECT_TRUE(wm::item_def(t.item)->places_tile);
  }
  EXPECT_EQ(names.size(), 64u);
}

TEST(TileCatalogue, AlternativesBelongToOneTileEach) {
  // T_STONE stands in as a tile that owns none of the listed alternatives, so a lookup that
  // ignored the tile and matched just the number would fail here.
  for (const auto& a : wm::TILE_ALTERNATIVES) {
    SCOPED_TRACE(a.alt);
    EXPECT_TRUE(wm::tile_has_alternative(a.tile, a.alt));
    EXPECT_FALSE(wm::tile_has_alternative(wm::T_STONE, a.alt));
  }
  // Alternative 0 is the plain tile and needs no table entry. A number that the pole does not own
  // is refused even though the pole has an alternative of its own.
  EXPECT_TRUE(wm::tile_has_alternative(wm::T_STONE, 0));
  EXPECT_FALSE(wm::tile_has_alternative(wm::T_POLE, 15));
}

// What blocks a body, read from the tile set the world is built with, through a tile layer as physics reads it.
TEST(TileCatalogue, GeneratedAlternativesLetBodiesPassWhileTheSameTilesPlacedBlock) {
  eng::TileLayer layer("Ground", wm::make_ground_tile_set());
  // The same cell is overwritten on each call, so the answer depends on nothing but the tile and
  // alternative just set.
  auto blocks = [&layer](wm::AtlasCoords ac, int alt) {
    layer.set_cell({0, 0}, wm::SRC, ac, alt);
    return layer.cell_collides({0, 0});
  };
  struct Row {
    const char* what;
    wm::AtlasCoords ac;
    int alt;
    bool blocks;
  };
  // Most rows pair a generated form with the same tile as placed, showing that the alternative and
  // not the tile decides. The last row gives stone an alternative belonging to the log, and such a
  // mismatch does not block.
  const Row rows[] = {
      {"a plain-land trunk", wm::T_LOG, wm::ALT_LOG_DECOR, false},
      {"a placed log", wm::T_LOG, 0, true},
      {"a snowy or evil trunk", wm::T_DARK_LOG, wm::ALT_DARK_LOG, false},
      {"a placed dark log", wm::T_DARK_LOG, 0, true},
      {"a generated cactus", wm::T_CACTUS, wm::ALT_CACTUS, false},
      {"a placed cactus", wm::T_CACTUS, 0, true},
      {"a vorble trunk", wm::T_VORBLE_LOG, wm::ALT_VORBLE_LOG, false},
      {"a bush trunk", wm::T_BUSH_LOG, wm::ALT_BUSH_LOG, false},
      {"a placed bush log", wm::T_BUSH_LOG, 0, true},
      {"city concrete", wm::T_BLUE_CONCRETE, wm::ALT_BLUE_CONCRETE, false},
      {"city white concrete", wm::T_WHITE_CONCRETE, wm::ALT_WHITE_CONCRETE, false},
      {"placed concrete", wm::T_WHITE_CONCRETE, 0, true},
      {"a city window", wm::T_WINDOW, wm::ALT_WINDOW, false},
      {"a placed window", wm::T_WINDOW, 0, true},
      {"the summit pole", wm::T_POLE, wm::ALT_POLE, false},
      {"a placed pole", wm::T_POLE, 0, true},
      {"leaves", wm::T_LEAVES, 0, true},
      {"dark leaves", wm::T_DARK_LEAVES, 0, true},
      {"vorble leaves", wm::T_VORBLE_LEAVES, 0, true},
      {"bush leaves", wm::T_BUSH_LEAVES, 0, true},
      {"berry leaves", wm::T_BUSH_LEAVES_BERRIES, 0, true},
      {"stone", wm::T_STONE, 0, true},
      {"cave wall", wm::T_CAVESTONE, 0, false},
      {"water", wm::T_WATER, 0, false},
      {"an alternative of another tile", wm::T_STONE, wm::ALT_LOG_DECOR, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The rule is asked twice, from the catalogue function and from the tile set through a layer,
    // because physics uses the second and the two must agree.
    EXPECT_EQ(wm::tile_collides(r.ac, r.alt), r.blocks);
    EXPECT_EQ(blocks(r.ac, r.alt), r.blocks);
  }
  // The whole table: every tile as a player places it blocks unless it is cave wall or water, and no
  // alternative of any tile blocks.
  int blocking = 0;
  // The loop also tries pairs that no table lists, which must not block. Of the 64 tiles, cave
  // wall and water are passable even when placed, and the rest block at alternative 0, giving 62.
  for (const auto& t : wm::tile_defs())
    for (int alt = 0; alt < wm::ALT_COUNT; ++alt) {
      SCOPED_TRACE(std::string(t.name) + " alt " + std::to_string(alt));
      const bool want = alt == 0 && t.ac != wm::T_CAVESTONE && t.ac != wm::T_WATER;
      EXPECT_EQ(blocks(t.ac, alt), want);
      blocking += want;
    }
  EXPECT_EQ(blocking, 62);
}

TEST(CellAddressing, PositionsFloorIntoCellsAndChunks) {
  struct Row {
    double px;
    int cell;
  };
  // A cell is 74 units wide and positions are floored. -74 / 74 is exactly -1, while -74.001 falls
  // just past it into cell -2; truncation would give -1 there and would put -1 into cell 0.
  const Row rows[] = {{-1, -1}, {0, 0}, {73.999, 0}, {74, 1}, {-74, -1}, {-74.001, -2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.px);
    EXPECT_EQ(wm::world_to_cell({r.px, r.px}), (wm::Cell{r.cell, r.cell}));
  }
  EXPECT_EQ(wm::cell_center({2, -1}), (eng::Vec2{74 * 2 + 37, -74 + 37}));
  // Chunks are 64 columns wide and floor in the same way: column -64 is the first of chunk -1 and
  // -65 the last of chunk -2. Plain integer division would put -1 into chunk 0.
  const int xs[] = {-65, -64, -1, 0, 63, 64}, cx[] = {-2, -1, -1, 0, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(wm::chunk_index_for_cell_x(xs[i]), cx[i]) << xs[i];
  EXPECT_EQ(wm::chunk_index_from_world_x(-0.5), -1);
  // A chunk spans 64 x 74 = 4736 units, so 4735.9 is still inside chunk 0 and 4736 begins chunk 1.
  EXPECT_EQ(wm::chunk_index_from_world_x(4735.9), 0);
  EXPECT_EQ(wm::chunk_index_from_world_x(4736), 1);
  // Converting NaN or an out-of-range double to an integer is undefined in C++, so both need a
  // defined result: NaN becomes cell 0 and a huge value is held at the largest 32-bit integer.
  EXPECT_EQ(wm::world_to_cell({std::nan(""), 1e300}), (wm::Cell{0, INT32_MAX}));
}

TEST(CellAddressing, ChunksInRadiusRunColumnsOutside) {
  auto keys = wm::chunks_in_radius({5, 0}, 1, 1);
  // Both radii include their ends, giving 3 x 3 = 9 chunks around the centre. Comparing vectors
  // also fixes the order: y runs fastest within each x.
  const std::vector<wm::ChunkCoord> want{{4, -1}, {4, 0}, {4, 1}, {5, -1}, {5, 0}, {5, 1}, {6, -1}, {6, 0}, {6, 1}};
  EXPECT_EQ(keys, want);
}

}  // namespace
