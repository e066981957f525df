// Vorble Mountain's columns: the caps by profile share, the raised and lowered columns, the
// sleeve rebuild, the erase above the surface and the edit record left as it is.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/terrain_fixture.hpp"

namespace wm = world_model;
using terrain_test::chunk_digest;
using terrain_test::seeded_world;

namespace {

const std::pair<int64_t, int64_t> SEEDS[] = {{12345, 67890}, {0, 0}, {777, 424242}};

// A world whose mountain chunks get generation only, for comparing with the passes' result.
std::unique_ptr<game::World> raw_world(int64_t ws, int64_t as) {
  auto w = seeded_world(ws, as);
  for (auto& pass : w->terrain.hooks.biome_pass) pass = nullptr;
  return w;
}

bool is_stone_or_ore(wm::AtlasCoords ac) {
  return ac == wm::T_STONE || ac == wm::T_COALSTONE || ac == wm::T_IRONSTONE || ac == wm::T_GOLDSTONE ||
         ac == wm::T_VORBLITESTONE;
}

wm::MountainCap cap_at(wm::Terrain& t, int x) { return wm::mountain_cap_for_share(t._tri(t._vorblemountain_profile_u(x))); }

TEST(MountainCaps, SnowForestAndVorbleGrassByOffset) {
  auto w = seeded_world(12345, 67890);
  const int x0 = w->terrain._vorblemountain_left_threshold() * wm::CHUNK_SIZE;
  const std::pair<int, wm::MountainCap> rows[] = {
      {0, {wm::ITEM_VORBLE_GRASS, 4}},  {84, {wm::ITEM_VORBLE_GRASS, 4}}, {85, {wm::ITEM_DARK_GRASS, 7}},
      {199, {wm::ITEM_DARK_GRASS, 7}},  {200, {wm::ITEM_SNOW, 5}},        {311, {wm::ITEM_SNOW, 5}},
      {312, {wm::ITEM_DARK_GRASS, 7}},  {426, {wm::ITEM_DARK_GRASS, 7}},  {427, {wm::ITEM_VORBLE_GRASS, 4}},
      {511, {wm::ITEM_VORBLE_GRASS, 4}}};
  for (const auto& [o, cap] : rows) {
    SCOPED_TRACE(o);
    const wm::MountainCap got = cap_at(w->terrain, x0 + o);
    EXPECT_EQ(got.item, cap.item);
    EXPECT_EQ(got.cells, cap.cells);
  }
}

TEST(MountainPasses, EveryBandColumnFollowsTheProfileWithItsCapAndFilledGroundBelow) {
  for (const auto& [ws, as] : SEEDS) {
    SCOPED_TRACE(testing::Message() << ws << "/" << as);
    auto w = seeded_world(ws, as);
    auto raw = raw_world(ws, as);
    // Plants grow after the passes and may stand above the surface; this test looks at the passes alone.
    w->terrain.hooks.spawn_trees_for_chunk = {};
    raw->terrain.hooks.spawn_trees_for_chunk = {};
    wm::Terrain& t = w->terrain;
    const int m = t._vorblemountain_left_threshold();
    int pulled = 0, lowered = 0;
    for (int cx = m; cx < m + 8; ++cx) {
      raw->terrain._generate_chunk({cx, 0});
      const eng::Rect2i raw_rect = raw->terrain.state().chunk_rects.at({cx, 0});
      t._generate_chunk({cx, 0});
      const std::vector<int> map = t._surface_y_map_for_chunk({cx, 0});
      const eng::Rect2i rect = w->terrain.state().chunk_rects.at({cx, 0});
      EXPECT_EQ(rect.end(), raw_rect.end());
      EXPECT_EQ(rect.position.y, std::min(raw_rect.position.y, *std::min_element(map.begin(), map.end())));
      for (int i = 0; i < 64; ++i) {
        const int x = cx * 64 + i, s = map[size_t(i)];
        SCOPED_TRACE(testing::Message() << "column " << x);
        // The hold to the previous row acts only where the band meets the land on its left.
        if (cx > m) ASSERT_EQ(s, t._vorblemountain_surface_y_triangle(x, wm::NO_PREV));
        ASSERT_EQ(t._get_surface_y_at(x), s);
        ASSERT_LE(rect.position.y, s) << "the unload erases the raised top too";
        for (int y = rect.position.y; y < s; ++y) ASSERT_EQ(w->ground->cell_source({x, y}), -1) << y;
        const wm::MountainCap cap = cap_at(t, x);
        for (int y = s; y < s + cap.cells; ++y)
          ASSERT_EQ(w->ground->cell_atlas({x, y}), t.item_id_to_atlas(cap.item, x, y)) << y;
        for (int y = s + 1; y <= s + wm::SEAL_DEPTH; ++y) ASSERT_NE(w->ground->cell_source({x, y}), -1) << y;

        const int old = raw->terrain._get_surface_y_at(x);
        if (s < old) {
          // Raised: the ground below the cap is the generated column moved up, holes filled.
          ++pulled;
          for (int i2 = cap.cells; i2 <= wm::FILL_DEPTH; ++i2) {
            const wm::AtlasCoords from = raw->ground->cell_atlas({x, old + i2});
            const wm::AtlasCoords want = raw->ground->cell_source({x, old + i2}) == -1 ? wm::T_STONE : from;
            ASSERT_EQ(w->ground->cell_atlas({x, s + i2}), want) << i2;
          }
        } else {
          // Not raised: below the cap the generated cells stay, down to the rectangle.
          ++lowered;
          for (int y = s + cap.cells; y < raw_rect.end().y - 1 && y <= s + wm::FILL_DEPTH; ++y) {
            if (raw->ground->cell_source({x, y}) == -1) break;  // the sleeve rebuild may fill from here
            ASSERT_EQ(w->ground->cell_atlas({x, y}), raw->ground->cell_atlas({x, y})) << y;
          }
        }
      }
    }
    EXPECT_GT(pulled, 0);
    EXPECT_GT(lowered, 0);
  }
}

TEST(MountainPasses, OnlyBandChunksAreRaisedOrCapped) {
  auto w = seeded_world(12345, 67890);
  const int m = w->terrain._vorblemountain_left_threshold();
  for (int cx : {m - 1, m + 8}) {
    SCOPED_TRACE(cx);
    w->terrain._generate_chunk({cx, 0});
    const uint64_t before = chunk_digest(*w, cx);
    const int y0 = w->terrain._get_surface_y_at(cx * 64);
    w->terrain._apply_vorblemountain_make_real_surface_for_chunk({cx, 0});
    w->terrain._apply_vorblemountain_overlays_for_chunk({cx, 0});
    EXPECT_EQ(chunk_digest(*w, cx), before);
    EXPECT_EQ(w->terrain._get_surface_y_at(cx * 64), y0);
  }
}

TEST(MountainPasses, RecordedCellsGoOverTheChunkAWorldWithoutEditsBuilds) {
  auto raw = raw_world(12345, 67890);
  const int m = raw->terrain._vorblemountain_left_threshold();
  // A raised column near the summit, with its generated and its profile row.
  int x = 0, old = 0, s = 0;
  for (int cx = m + 3; cx <= m + 4 && !x; ++cx) {
    raw->terrain._generate_chunk({cx, 0});
    for (int i = 0; i < 64 && !x; ++i) {
      const int cand = cx * 64 + i, prof = raw->terrain._vorblemountain_surface_y_triangle(cand, wm::NO_PREV);
      if (cap_at(raw->terrain, cand).item == wm::ITEM_SNOW && prof + 12 < raw->terrain._get_surface_y_at(cand)) {
        x = cand;
        old = raw->terrain._get_surface_y_at(cand);
        s = prof;
      }
    }
  }
  ASSERT_NE(x, 0) << "no raised column in the summit chunks";

  const wm::ChunkCoord cc{wm::chunk_index_for_cell_x(x), 0};
  auto plain = seeded_world(12345, 67890);
  plain->terrain._generate_chunk(cc);
  auto w = seeded_world(12345, 67890);
  wm::Terrain& t = w->terrain;
  // A dug-out cap cell, a block in the air above the profile, a block inside the raised ground
  // and one deep in the generated column that the raise copies to s + 10.
  const wm::Cell dug{x, s + 1}, air{x, s - 3}, inside{x, s + 20}, source{x, old + 10};
  t._record_removed(dug);
  t._record_override(air, wm::T_PLATFORM);
  t._record_override(inside, wm::T_PLATFORM);
  t._record_override(source, wm::T_POLE);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    t._generate_chunk(cc);
    EXPECT_EQ(w->ground->cell_source(dug), -1);
    EXPECT_EQ(w->ground->cell_atlas(air), wm::T_PLATFORM);
    EXPECT_EQ(w->ground->cell_atlas(inside), wm::T_PLATFORM);
    EXPECT_EQ(w->ground->cell_atlas(source), wm::T_POLE);
    EXPECT_NE(w->ground->cell_atlas({x, s + 10}), wm::T_POLE) << "no free copy of the recorded block";
    // Every other cell is the one a world without these edits holds.
    const eng::Rect2i r = w->terrain.state().chunk_rects.at(cc);
    ASSERT_EQ(r, plain->terrain.state().chunk_rects.at(cc));
    int differ = 0;
    for (int cx = r.position.x; cx < r.end().x; ++cx)
      for (int cy = r.position.y; cy < r.end().y; ++cy) {
        const wm::Cell c{cx, cy};
        if (t._is_painted_locked(c)) continue;
        differ += w->ground->cell_source(c) != plain->ground->cell_source(c) ||
                  w->ground->cell_atlas(c) != plain->ground->cell_atlas(c) ||
                  w->ground->cell_alt(c) != plain->ground->cell_alt(c);
      }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(w->terrain.state().cell_overrides.size(), 3u) << "the passes record nothing";
    EXPECT_EQ(w->terrain.state().removed_cells.size(), 1u);
    t._despawn_chunk_and_cleanup(cc);
  }
}

TEST(MountainSleeve, FillsDownToTheFirstTileWithStoneThenOreAndLeavesDeepCavesOpen) {
  auto w = seeded_world(12345, 67890);
  wm::Terrain& t = w->terrain;
  const int m = t._vorblemountain_left_threshold();
  // A column with a cave cell more than 24 rows under a surface row of 0.
  const int s = 0;
  int x = 0, cave_y = 0;
  for (int cand = m * 64; cand < m * 64 + 512 && !x; ++cand)
    for (int y = s + 30; y < s + 80 && !x; ++y)
      if (t._is_cave(cand, y, s)) {
        x = cand;
        cave_y = y;
      }
  ASSERT_NE(x, 0);
  const eng::Rect2i rect(x, -20, 1, 200);
  const wm::Cell stop{x, cave_y + 5};
  w->ground->set_cell(stop, wm::SRC, wm::T_PLATFORM, 0);
  t._vorblemountain_rebuild_sleeve_column(x, s, rect);
  for (int y = s + 1; y < stop.y; ++y) {
    SCOPED_TRACE(y);
    const wm::AtlasCoords ac = w->ground->cell_atlas({x, y});
    if (y - s <= wm::MOUNTAIN_SEAM_LOCK) {
      ASSERT_EQ(ac, wm::T_STONE);
    } else if (t._is_cave(x, y, s)) {
      ASSERT_EQ(w->ground->cell_source({x, y}), -1) << "a cave is left open, without a cave wall";
    } else {
      ASSERT_EQ(ac, t._pick_stone_variant(x, y));
      ASSERT_TRUE(is_stone_or_ore(ac));
    }
  }
  EXPECT_EQ(w->ground->cell_source(stop + eng::Vec2i(0, 1)), -1) << "a tile ends the walk";

  // The walk never passes the smaller of 96 rows and the rectangle's last row but one.
  const int x2 = x + 1;
  t._vorblemountain_rebuild_sleeve_column(x2, s, eng::Rect2i(x2, -20, 1, 42));  // last row 21
  EXPECT_EQ(w->ground->cell_atlas({x2, 20}), wm::T_STONE);
  EXPECT_EQ(w->ground->cell_source({x2, 21}), -1);
  t._vorblemountain_rebuild_sleeve_column(x2 + 1, s, eng::Rect2i(x2 + 1, -20, 1, 400));
  EXPECT_EQ(w->ground->cell_atlas({x2 + 1, s + 24}), wm::T_STONE);
  EXPECT_EQ(w->ground->cell_source({x2 + 1, s + 97}), -1);
}

TEST(MountainEnforce, ErasesTilesFromTheRectangleTopToAboveTheSurface) {
  auto w = seeded_world(12345, 67890);
  wm::Terrain& t = w->terrain;
  const int x = 5;
  for (int y = -10; y <= 10; ++y) w->ground->set_cell({x, y}, wm::SRC, wm::T_STONE, 0);
  t._vorblemountain_erase_above_dome_column(x, 4, eng::Rect2i(x, -5, 1, 50));
  for (int y = -10; y <= 10; ++y) {
    SCOPED_TRACE(y);
    const bool kept = y < -5 || y >= 4;
    EXPECT_EQ(w->ground->cell_source({x, y}) != -1, kept);
  }
  // A surface at or above the rectangle's top loses nothing.
  for (int s : {-5, -8}) {
    SCOPED_TRACE(s);
    for (int y = -10; y <= 10; ++y) w->ground->set_cell({x, y}, wm::SRC, wm::T_STONE, 0);
    t._vorblemountain_erase_above_dome_column(x, s, eng::Rect2i(x, -5, 1, 50));
    for (int y = -10; y <= 10; ++y) ASSERT_NE(w->ground->cell_source({x, y}), -1) << y;
  }
}

TEST(MountainSeal, FillsOnlyEmptyCellsWithDirt) {
  auto w = seeded_world(12345, 67890);
  wm::Terrain& t = w->terrain;
  const int x = 7;
  w->ground->set_cell({x, 3}, wm::SRC, wm::T_PLATFORM, 0);
  t._seal_below_surface_column(x, 0);
  for (int y = 1; y <= 10; ++y) {
    SCOPED_TRACE(y);
    const wm::AtlasCoords want = y == 3 ? wm::T_PLATFORM : y > 8 ? wm::AtlasCoords{-1, -1} : wm::T_DEEP;
    EXPECT_EQ(w->ground->cell_atlas({x, y}), want);
  }
}

}  // namespace
