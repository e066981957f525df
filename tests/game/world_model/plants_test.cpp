// Trees and plants: the placers' shapes on flat ground, the canopy's draws, spacing and slope
// over many chunks, chopped plants that stay chopped, and chunks that grow alike in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "engine/core/rng.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/plants.hpp"
#include "game/world_model/terrain_fixture.hpp"

namespace wm = world_model;
using terrain_test::chunk_digest;
using terrain_test::seeded_world;

namespace {

constexpr int Y0 = 10;  // the flat fixture's surface row

// A terrain over flat ground: every cell from row Y0 down to Y0 + 4 is filled, nothing above.
struct Flat {
  wm::TerrainState st;
  wm::Terrain t{st};
  eng::TileLayer ground{"Ground"};
  Flat() {
    t.attach(&ground, nullptr);
    for (int x = -30; x <= 30; ++x)
      for (int y = Y0; y <= Y0 + 4; ++y) ground.set_cell({x, y}, wm::SRC, wm::T_MID, 0);
  }
  wm::AtlasCoords at(int x, int y) const { return ground.cell_atlas({x, y}); }
};

// The first seed whose generator makes `want` answer true, so a test picks the draws it needs.
eng::Rng rng_where(const std::function<bool(eng::Rng&)>& want) {
  for (uint64_t s = 1;; ++s) {
    eng::Rng probe(s);
    if (want(probe)) return eng::Rng(s);
  }
}

// The cells above the fixture's ground, as text rows from y_top to Y0 - 1 over columns -2 … 2:
// L log, l leaves, b berries, . empty.
std::vector<std::string> picture(const Flat& f, int y_top) {
  std::vector<std::string> rows;
  for (int y = y_top; y < Y0; ++y) {
    std::string r;
    for (int x = -2; x <= 2; ++x) {
      const wm::AtlasCoords ac = f.at(x, y);
      r += ac == wm::NO_TILE                                                  ? '.'
           : ac == wm::T_DARK_LOG || ac == wm::T_BUSH_LOG || ac == wm::T_VORBLE_LOG ? 'L'
           : ac == wm::T_BUSH_LEAVES_BERRIES                                  ? 'b'
                                                                              : 'l';
    }
    rows.push_back(r);
  }
  return rows;
}

TEST(Plants, BushesOnFlatGroundAndTheirBerries) {
  struct Row {
    const char* name;
    std::function<bool(eng::Rng&)> draws;
    int (wm::Terrain::*place)(int, int, eng::Rng&);
    std::vector<std::string> want;  // rows Y0 - 3 … Y0 - 1
    int top;
  };
  const std::vector<Row> rows = {
      {"desert bush of 2", [](eng::Rng& r) { return r.randi_range(1, 2) == 2; }, &wm::Terrain::_place_desert_bush_at,
       {".lll.", ".lll.", ".lLl."}, Y0 - 3},
      {"desert bush of 1", [](eng::Rng& r) { return r.randi_range(1, 2) == 1; }, &wm::Terrain::_place_desert_bush_at,
       {".....", ".lll.", ".lLl."}, Y0 - 2},
      {"berries under the top", [](eng::Rng& r) { return r.randi_range(1, 2) == 2 && r.randf() < 0.45 && r.randi_range(0, 7) == 6; },
       &wm::Terrain::_place_plain_bush_with_berries_at, {".lll.", ".lLl.", ".lLl."}, Y0 - 3},
      {"berries above the top", [](eng::Rng& r) { return r.randi_range(1, 2) == 1 && r.randf() < 0.45 && r.randi_range(0, 7) == 1; },
       &wm::Terrain::_place_plain_bush_with_berries_at, {".....", ".lbl.", ".lLl."}, Y0 - 2},
      {"no berries", [](eng::Rng& r) { return r.randi_range(1, 2) == 1 && r.randf() >= 0.45; },
       &wm::Terrain::_place_plain_bush_with_berries_at, {".....", ".lll.", ".lLl."}, Y0 - 2},
      {"vorble bush of 2", [](eng::Rng& r) { return r.randi_range(1, 2) == 2; }, &wm::Terrain::_place_vorble_bush_at,
       {".lll.", ".lLl.", ".lLl."}, Y0 - 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Flat f;
    eng::Rng rng = rng_where(r.draws);
    EXPECT_EQ((f.t.*r.place)(0, Y0, rng), r.top);
    EXPECT_EQ(picture(f, Y0 - 3), r.want);
    EXPECT_EQ(f.ground.cell_source({0, Y0 - 4}), -1);
    EXPECT_EQ(f.at(-1, Y0), wm::T_MID) << "the ground is never replaced";
  }
}

TEST(Plants, TrunksGoOnPastOrStopAtAFilledCellIgnoreTheRecordAndTheCrownStaysAtFullHeight) {
  struct Row {
    const char* name;
    int (wm::Terrain::*place)(int, int, eng::Rng&);
    int lo, hi;
    wm::AtlasCoords log;
    int alt;
    bool stops;
  };
  const Row rows[] = {
      {"tree", &wm::Terrain::_place_tree_at, 3, 4, wm::T_LOG, wm::ALT_LOG_DECOR, false},
      {"dark tree", &wm::Terrain::_place_dark_tree_at, 5, 8, wm::T_DARK_LOG, wm::ALT_DARK_LOG, false},
      {"evil tree", &wm::Terrain::_place_evil_tree_at, 5, 9, wm::T_DARK_LOG, wm::ALT_DARK_LOG, true},
      {"cactus", &wm::Terrain::_place_cactus_at, 2, 5, wm::T_CACTUS, wm::ALT_CACTUS, false},
  };
  for (const Row& r : rows)
    for (bool recorded : {false, true}) {
      SCOPED_TRACE(testing::Message() << r.name << (recorded ? " at a recorded cell" : " at a filled cell"));
      Flat f;
      const wm::Cell blocked{0, Y0 - 2};
      if (recorded) {
        f.t._record_removed(blocked);  // chopped: empty but recorded
      } else {
        f.ground.set_cell(blocked, wm::SRC, wm::T_STONE, 0);
      }
      eng::Rng probe = rng_where([&](eng::Rng& g) { return g.randi_range(r.lo, r.hi) == r.hi; });
      eng::Rng rng = probe;
      const int top = (f.t.*r.place)(0, Y0, rng);
      EXPECT_EQ(f.at(0, Y0 - 1), r.log);
      EXPECT_EQ(f.ground.cell_alt({0, Y0 - 1}), r.alt);
      // Placers never read the record (it goes over the finished chunk): a chopped cell is air.
      EXPECT_EQ(f.at(blocked.x, blocked.y), recorded ? r.log : wm::T_STONE);
      for (int i = 3; i <= r.hi; ++i)
        EXPECT_EQ(f.at(0, Y0 - i) == r.log, recorded || !r.stops) << "trunk row " << i;
      // The placer answers the highest row it wrote; a crown's centre sits one row above
      // where the full trunk ends.
      int highest = Y0;
      for (int x = -6; x <= 6; ++x)
        for (int y = Y0 - 1; y > Y0 - 20; --y)
          if (f.ground.cell_source({x, y}) != -1) highest = std::min(highest, y);
      EXPECT_EQ(top, highest);
      if (r.log != wm::T_CACTUS) {
        EXPECT_EQ(f.at(0, Y0 - r.hi - 1), r.log == wm::T_LOG ? wm::T_LEAVES : wm::T_DARK_LEAVES);
        EXPECT_LE(highest, Y0 - r.hi - 2);
      } else {
        EXPECT_EQ(highest, Y0 - r.hi);
      }
      EXPECT_EQ(f.st.cell_overrides.size() + f.st.removed_cells.size(), recorded ? 1u : 0u) << "nothing recorded";
    }
  // Where nothing can be written the placer answers its own row.
  Flat f;
  for (int x = -8; x <= 8; ++x)
    for (int y = Y0 - 20; y < Y0; ++y) f.ground.set_cell({x, y}, wm::SRC, wm::T_STONE, 0);
  eng::Rng rng(3);
  EXPECT_EQ(f.t._place_evil_tree_at(0, Y0, rng), Y0);
  EXPECT_EQ(f.at(0, Y0 - 1), wm::T_STONE);
}

TEST(Plants, CanopyIsAThinnedDiamondAboveTheTopWithExactlyFourRDraws) {
  for (int h = 1; h <= 9; ++h)
    for (uint64_t seed : {1u, 2u, 99u}) {
      SCOPED_TRACE(testing::Message() << "h " << h << " seed " << seed);
      const int r = 2 + h / 3;
      eng::Rng a(seed), b(seed);
      const std::vector<eng::Vec2i> offs = wm::Terrain::_canopy_offsets_for_height(h, a);
      for (int i = 0; i < 4 * r; ++i) b.randf();
      EXPECT_EQ(a.next_u64(), b.next_u64()) << "one draw per border cell";
      int border = 0;
      for (eng::Vec2i o : offs) {
        const int m = std::abs(o.x) + std::abs(o.y + 1);
        ASSERT_LE(m, r);
        ASSERT_FALSE(o.x == 0 && o.y > 0) << "no leaves on the trunk";
        border += m == r;
      }
      // Every inner cell but those on the trunk is there; some border cells are.
      int inner = 0;
      for (int dx = -r; dx <= r; ++dx)
        for (int dy = -r; dy <= r; ++dy)
          if (std::abs(dx) + std::abs(dy) < r && !(dx == 0 && dy - 1 > 0)) ++inner;
      EXPECT_EQ(int(offs.size()) - border, inner);
      EXPECT_LE(border, 4 * r - 1) << "the border cell under the centre is always dropped";
    }
}

struct PlantKind {
  int biome;
  wm::AtlasCoords log;
  int alt;
  int spacing;
  bool evil;
};

// Columns of the chunk with this kind's trunk right above the surface.
std::vector<int> trunk_columns(const game::World& w, int cx, const PlantKind& k) {
  std::vector<int> out;
  for (int x = cx * 64; x < cx * 64 + 64; ++x) {
    const wm::Cell c{x, w.terrain._get_surface_y_at(x) - 1};
    if (w.ground->cell_atlas(c) == k.log && w.ground->cell_alt(c) == k.alt) out.push_back(x);
  }
  return out;
}

TEST(Plants, SpacingAndSlopeHoldOverManyChunks) {
  const PlantKind kinds[] = {
      {wm::BIOME_NORMAL, wm::T_LOG, wm::ALT_LOG_DECOR, wm::TREE_MIN_SPACING, false},
      {wm::BIOME_SNOWY_FOREST, wm::T_DARK_LOG, wm::ALT_DARK_LOG, wm::SNOWY_TREE_MIN_SPACING, false},
      {wm::BIOME_EVIL_FOREST, wm::T_DARK_LOG, wm::ALT_DARK_LOG, wm::EVIL_TREE_MIN_SPACING, true},
      {wm::BIOME_DESERT, wm::T_CACTUS, wm::ALT_CACTUS, wm::CACTUS_MIN_SPACING, false},
  };
  std::map<int, int> plants_seen, second_trees;
  for (auto [ws, as] : {std::pair<int64_t, int64_t>{12345, 67890}, {777, 424242}, {5, 6}}) {
    auto w = seeded_world(ws, as);
    wm::Terrain& t = w->terrain;
    const int m = t._vorblemountain_left_threshold();
    for (int cx = 0; cx >= m - 40; --cx) {
      t._generate_chunk({cx, 0});
      const int biome = t._biome_for_chunk({cx, 0});
      for (const PlantKind& k : kinds) {
        if (k.biome != biome) continue;
        SCOPED_TRACE(testing::Message() << ws << " chunk " << cx << " biome " << wm::biome_name(biome));
        const std::vector<int> xs = trunk_columns(*w, cx, k);
        plants_seen[biome] += int(xs.size());
        bool after_short = false;
        for (size_t i = 0; i < xs.size(); ++i) {
          const int x = xs[i], y0 = t._get_surface_y_at(x);
          ASSERT_GT(x, cx * 64) << "the chunk's edge columns stay bare";
          ASSERT_LT(x, cx * 64 + 63);
          ASSERT_LE(std::abs(t._get_surface_y_at(x - 1) - y0), 2) << "column " << x;
          ASSERT_LE(std::abs(t._get_surface_y_at(x + 1) - y0), 2) << "column " << x;
          if (i == 0) continue;
          const int gap = x - xs[i - 1];
          if (k.evil && gap < k.spacing) {
            ASSERT_GE(gap, 2);
            ASSERT_LE(gap, 5);
            ASSERT_FALSE(after_short) << "the next tree is measured from a second tree";
            ++second_trees[biome];
            after_short = true;
          } else {
            ASSERT_GE(gap, k.spacing) << "column " << x;
            after_short = false;
          }
        }
      }
    }
  }
  for (const PlantKind& k : kinds) EXPECT_GT(plants_seen[k.biome], 3) << wm::biome_name(k.biome);
  EXPECT_GT(second_trees[wm::BIOME_EVIL_FOREST], 0);
}

bool is_plant_tile(wm::AtlasCoords ac) {
  for (wm::AtlasCoords p : {wm::T_LOG, wm::T_LEAVES, wm::T_DARK_LOG, wm::T_DARK_LEAVES, wm::T_CACTUS, wm::T_BUSH_LOG,
                            wm::T_BUSH_LEAVES, wm::T_BUSH_LEAVES_BERRIES, wm::T_VORBLE_LOG, wm::T_VORBLE_LEAVES})
    if (ac == p) return true;
  return false;
}

TEST(Plants, ChoppedPlantsStayChoppedAndAPlayersBlockInACrownStays) {
  auto w = seeded_world(12345, 67890);
  wm::Terrain& t = w->terrain;
  const std::pair<const char*, int> chunks[] = {{"normal", -1},
                                                {"snowy", t._snowy_left_threshold()},
                                                {"evil", t._evil_left_threshold()},
                                                {"desert", t._desert_left_threshold()},
                                                {"vorbleland", t._vorble_left_threshold()}};
  for (auto [name, cx] : chunks) {
    SCOPED_TRACE(name);
    t._generate_chunk({cx, 0});
    const eng::Rect2i r = w->terrain.state().chunk_rects.at({cx, 0});
    std::vector<wm::Cell> plant;
    for (int x = r.position.x; x < r.end().x; ++x)
      for (int y = r.position.y; y < t._get_surface_y_at(x); ++y)
        if (is_plant_tile(w->ground->cell_atlas({x, y}))) plant.push_back({x, y});
    ASSERT_GT(plant.size(), 4u);
    // Chop every plant but one leaf cell, which a player replaces with a block.
    const wm::Cell block = plant.back();
    plant.pop_back();
    for (wm::Cell c : plant) t._record_removed(c);
    t._record_override(block, wm::T_WHITE_CONCRETE);
    t._despawn_chunk_and_cleanup({cx, 0});
    t._generate_chunk({cx, 0});
    for (wm::Cell c : plant) ASSERT_EQ(w->ground->cell_source(c), -1) << c.x << "," << c.y;
    EXPECT_EQ(w->ground->cell_atlas(block), wm::T_WHITE_CONCRETE);
  }
}

TEST(Plants, PlantsStayInTheirChunkSoNeighboursGrowAlikeInAnyOrder) {
  auto a = seeded_world(12345, 67890), b = seeded_world(12345, 67890);
  const int s = a->terrain._snowy_left_threshold();
  std::vector<int> order;
  for (int cx = s - 3; cx <= s + 3; ++cx) order.push_back(cx);
  // One chunk alone writes nothing outside its own columns.
  for (int cx : order) {
    SCOPED_TRACE(cx);
    auto alone = seeded_world(12345, 67890);
    alone->terrain._generate_chunk({cx, 0});
    size_t inside = 0;
    const eng::Rect2i r = alone->terrain.state().chunk_rects.at({cx, 0});
    for (int x = r.position.x; x < r.end().x; ++x)
      for (int y = r.position.y; y < r.end().y; ++y) inside += alone->ground->cell_source({x, y}) != -1;
    EXPECT_EQ(alone->ground->used_cell_count(), inside);
  }
  for (int cx : order) a->terrain._generate_chunk({cx, 0});
  for (auto it = order.rbegin(); it != order.rend(); ++it) b->terrain._generate_chunk({*it, 0});
  for (int cx : order) {
    SCOPED_TRACE(cx);
    EXPECT_EQ(chunk_digest(*a, cx), chunk_digest(*b, cx));
  }
  // Unloading one chunk while its neighbours stay and building it again gives it back exactly.
  const uint64_t before = chunk_digest(*a, s);
  a->terrain._despawn_chunk_and_cleanup({s, 0});
  a->terrain._generate_chunk({s, 0});
  EXPECT_EQ(chunk_digest(*a, s), before);
  EXPECT_EQ(chunk_digest(*a, s + 1), chunk_digest(*b, s + 1));
}

TEST(Plants, AChunksRectangleReachesItsHighestPlant) {
  auto w = seeded_world(12345, 67890);
  wm::Terrain& t = w->terrain;
  // Snowy trees, and the city's buildings, which grow in the plants step too.
  for (int c : {t._snowy_left_threshold(), t._vorblecity_left_threshold()}) {
    SCOPED_TRACE(c);
    t._generate_chunk({c, 0});
    int top_surface = 1 << 30, highest = 1 << 30;
    for (int x = c * 64; x < c * 64 + 64; ++x) {
      top_surface = std::min(top_surface, t._get_surface_y_at(x));
      for (int y = t._get_surface_y_at(x) - 1; y > t._get_surface_y_at(x) - 40; --y)
        if (w->ground->cell_source({x, y}) != -1) highest = std::min(highest, y);
    }
    EXPECT_LT(highest, top_surface) << "something grew above the highest surface";
    EXPECT_EQ(w->terrain.state().chunk_rects.at({c, 0}).position.y, std::min(top_surface, highest));
  }
}

}  // namespace

namespace {

// Tree crowns at chunk seams are whole: every leaf that a tree near a seam would spread into the
// neighbour's columns, were its crown never cut, is there once both chunks are built, in either
// order, though each chunk writes only its own columns.
TEST(Plants, CrownsOverhangingASeamAreGrownByTheChunkTheyFallIn) {
  int crossing = 0;
  for (const terrain_test::SeedPair s : {terrain_test::SeedPair{12345, 67890}, {777, 424242}}) {
    auto probe = seeded_world(s.ws, s.as);
    wm::Terrain& pt = probe->terrain;
    // Seams inside plain land, the snowy and the evil forest, and between biomes.
    std::vector<int> lefts = {-2, -1, pt._snowy_left_threshold() - 1, pt._snowy_left_threshold(),
                              pt._evil_left_threshold() - 1, pt._evil_left_threshold()};
    for (int a : lefts) {
      SCOPED_TRACE(testing::Message() << s.ws << " seam right of chunk " << a);
      const int b = a + 1;
      // The crowns uncut: both chunks' terrain and passes, then their tree spawners with writes
      // allowed anywhere, the left chunk first.
      auto uncut = seeded_world(s.ws, s.as);
      uncut->terrain.hooks.spawn_trees_for_chunk = {};
      for (int c : {a, b}) uncut->terrain._generate_chunk({c, 0});
      std::vector<wm::Cell> over;  // leaves of one chunk's trees in the other's columns
      for (int c : {a, b}) {
        const auto before_leaves = [&](wm::Cell cell) { return uncut->ground->cell_source(cell) != -1; };
        std::vector<wm::Cell> filled_before;
        for (int x = a * 64; x < b * 64 + 64; ++x)
          for (int y = -60; y < 100; ++y)
            if (before_leaves({x, y})) filled_before.push_back({x, y});
        const int biome = uncut->terrain._biome_for_chunk({c, 0});
        if (biome == wm::BIOME_NORMAL) uncut->terrain._spawn_normal_trees_for_chunk({c, 0});
        if (biome == wm::BIOME_SNOWY_FOREST) uncut->terrain._spawn_snowy_trees_for_chunk({c, 0});
        if (biome == wm::BIOME_EVIL_FOREST) uncut->terrain._spawn_evil_trees_for_chunk({c, 0});
        const int other = c == a ? b : a;
        for (int x = other * 64; x < other * 64 + 64; ++x)
          for (int y = -60; y < 100; ++y) {
            const wm::Cell cell{x, y};
            if (uncut->ground->cell_source(cell) == -1 ||
                std::find(filled_before.begin(), filled_before.end(), cell) != filled_before.end())
              continue;
            over.push_back(cell);
          }
      }
      crossing += int(over.size());
      for (bool left_first : {true, false}) {
        auto w = seeded_world(s.ws, s.as);
        for (int c : left_first ? std::vector<int>{a, b} : std::vector<int>{b, a}) w->terrain._generate_chunk({c, 0});
        for (wm::Cell cell : over) {
          const wm::AtlasCoords ac = w->ground->cell_atlas(cell);
          EXPECT_TRUE(ac == wm::T_LEAVES || ac == wm::T_DARK_LEAVES) << cell.x << "," << cell.y;
          EXPECT_GE(cell.y, w->terrain.state().chunk_rects.at({wm::chunk_index_for_cell_x(cell.x), 0}).position.y)
              << "inside the rectangle of the chunk whose columns hold it, so its unloading erases it";
        }
      }
    }
  }
  EXPECT_GT(crossing, 10) << "some crowns do cross a seam";
}

}  // namespace
