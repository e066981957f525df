// The biome surface overlays: seeded looks, soil runs, passes that never read the edit record
// (which goes over the finished chunk), the cells a pass may write, and the same overlays in
// every build order.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/core/rng.hpp"
#include "game/world_model/terrain_fixture.hpp"

namespace wm = world_model;
using terrain_test::chunk_digest;
using terrain_test::seeded_world;

namespace {

using Pass = void (wm::Terrain::*)(wm::ChunkCoord);

// One row per biome, so that each test runs the same checks on all of them. The two vorble biomes
// share a pass, a seed namespace and their looks, and differ in where they start and in their
// biome id.
struct BiomeCase {
  const char* name;
  // A member pointer, because the first chunk depends on the seeds and has to be asked of each
  // world. Biomes extend towards lower indices from it.
  int (wm::Terrain::*first_chunk)();
  int biome;
  Pass pass;
  const char* ns;
  // The order matters: a seeded draw is used directly as an index into this list.
  std::vector<wm::AtlasCoords> looks;
  // The tile that the pass puts in place of grass soil.
  wm::AtlasCoords mid;
  bool snowy;
};

const std::vector<BiomeCase>& cases() {
  // The soil run test picks entries 0 and 1 by position as snowy and evil, so those two have to
  // stay first.
  static const std::vector<BiomeCase> all = {
      {"snowy", &wm::Terrain::_snowy_left_threshold, wm::BIOME_SNOWY_FOREST,
       &wm::Terrain::_apply_snowy_overlays_for_chunk, "snowy",
       {wm::T_SURFACE_VARIANTS_SNOW.begin(), wm::T_SURFACE_VARIANTS_SNOW.end()}, wm::T_MID_SNOW, true},
      {"evil", &wm::Terrain::_evil_left_threshold, wm::BIOME_EVIL_FOREST, &wm::Terrain::_apply_evil_overlays_for_chunk,
       "evil", {wm::T_SURFACE_VARIANTS_DARK.begin(), wm::T_SURFACE_VARIANTS_DARK.end()}, wm::T_MID_DARK, false},
      {"desert", &wm::Terrain::_desert_left_threshold, wm::BIOME_DESERT,
       &wm::Terrain::_apply_desert_overlays_for_chunk, "desert",
       {wm::T_SURFACE_VARIANTS_SAND.begin(), wm::T_SURFACE_VARIANTS_SAND.end()}, wm::T_MID_SAND, false},
      {"vorbleland", &wm::Terrain::_vorble_left_threshold, wm::BIOME_VORBLELAND,
       &wm::Terrain::_apply_vorble_overlays_for_chunk, "vorble",
       {wm::T_SURFACE_VARIANTS_VORBLE.begin(), wm::T_SURFACE_VARIANTS_VORBLE.end()}, wm::T_MID_VORBLE, false},
      {"vorble city", &wm::Terrain::_vorblecity_left_threshold, wm::BIOME_VORBLECITY,
       &wm::Terrain::_apply_vorble_overlays_for_chunk, "vorble",
       {wm::T_SURFACE_VARIANTS_VORBLE.begin(), wm::T_SURFACE_VARIANTS_VORBLE.end()}, wm::T_MID_VORBLE, false},
  };
  return all;
}

// A seeded world whose chunks are generated without any biome pass, so a test runs one itself.
std::unique_ptr<game::World> bare_world(int64_t ws, int64_t as) {
  auto w = seeded_world(ws, as);
  // Clearing the hook this late is enough, since seeded_world has not generated any chunk yet.
  w->terrain.hooks.biome_pass = {};
  return w;
}

// Source, atlas coordinates and alternative are compared together, so a pass that changed just the
// alternative of a foreign cell would still be caught.
struct Tile {
  int src;
  wm::AtlasCoords ac;
  int alt;
  bool operator==(const Tile&) const = default;
};
using Snapshot = std::map<std::pair<int, int>, Tile>;

// x_to is exclusive while y_to is inclusive. Empty cells are stored too, so a tile placed in the
// air shows up as a difference.
Snapshot snapshot(const game::World& w, int x_from, int x_to, int y_from, int y_to) {
  Snapshot s;
  for (int x = x_from; x < x_to; ++x)
    for (int y = y_from; y <= y_to; ++y)
      s[{x, y}] = {w.ground->cell_source({x, y}), w.ground->cell_atlas({x, y}), w.ground->cell_alt({x, y})};
  return s;
}

// Counts grass soil downwards and stops at the first empty or different cell: a column of two soil
// cells, a gap and two more gives 2.
int mid_run(const game::World& w, wm::Cell below_surface) {
  int n = 0;
  for (wm::Cell c = below_surface; w.ground->cell_source(c) == wm::SRC && w.ground->cell_atlas(c) == wm::T_MID; ++c.y)
    ++n;
  return n;
}

TEST(SurfaceOverlays, EachPassPaintsSeededLooksAndTheSoilRunAndWritesNothingElse) {
  for (auto [ws, as] : {std::pair<int64_t, int64_t>{12345, 67890}, {777, 424242}}) {
    for (const BiomeCase& bc : cases()) {
      SCOPED_TRACE(testing::Message() << bc.name << " seeds " << ws << "/" << as);
      auto w = bare_world(ws, as);
      wm::Terrain& t = w->terrain;
      const int cx = (t.*bc.first_chunk)() - 1;
      ASSERT_EQ(t._biome_for_chunk({cx, 0}), bc.biome);
      // Both neighbours are generated as well, so that a write across the chunk border would hit
      // real cells inside the snapshot.
      for (int c : {cx - 1, cx, cx + 1}) t._generate_chunk({c, 0});
      const int x0 = cx * wm::CHUNK_SIZE;
      const eng::Rect2i r = w->terrain.state().chunk_rects.at({cx, 0});
      const int y_from = r.position.y - 8, y_to = r.position.y + r.size.y + 8;
      const Snapshot before = snapshot(*w, x0 - 64, x0 + 128, y_from, y_to);
      std::map<int, int> runs;
      // Measured before the pass runs, because the pass replaces the very tiles that mid_run
      // counts.
      for (int x = x0; x < x0 + 64; ++x) runs[x] = mid_run(*w, {x, t._get_surface_y_at(x) + 1});
      const size_t record_size = w->terrain.state().cell_overrides.size() + w->terrain.state().removed_cells.size();

      (t.*bc.pass)({cx, 0});

      const Snapshot after = snapshot(*w, x0 - 64, x0 + 128, y_from, y_to);
      // A second generator from the same namespace and chunk repeats the pass's own sequence. It
      // stays in step only while the pass draws once per column from left to right and takes
      // nothing else from it first.
      eng::Rng draws = t._rng_for_chunk(bc.ns, {cx, 0});
      std::set<std::pair<int, int>> allowed;
      // The set gets its own ordering, by x and then y, because it needs one to tell the looks
      // apart.
      std::set<wm::AtlasCoords, bool (*)(const wm::AtlasCoords&, const wm::AtlasCoords&)> picked(
          [](const wm::AtlasCoords& a, const wm::AtlasCoords& b) { return std::pair(a.x, a.y) < std::pair(b.x, b.y); });
      int four_runs = 0;
      for (int x = x0; x < x0 + 64; ++x) {
        const int y0 = t._get_surface_y_at(x);
        const Tile surface = after.at({x, y0});
        // The upper bound of the draw is inclusive, hence the size minus one.
        ASSERT_EQ(surface, (Tile{wm::SRC, bc.looks[size_t(draws.randi_range(0, int64_t(bc.looks.size()) - 1))], 0}))
            << "column " << x << ": one draw per column, in column order";
        picked.insert(surface.ac);
        allowed.insert({x, y0});
        const int run = runs[x];
        four_runs += run >= 1;
        // Snow leaves the deepest KEEP_MID_LAYERS cells of a run as grass. A run no longer than
        // that gives zero or less here, and then no cell of the column is expected to change.
        const int painted = run - (bc.snowy ? wm::KEEP_MID_LAYERS : 0);
        for (int k = 1; k <= run; ++k) {
          const wm::AtlasCoords want = k <= painted ? bc.mid : wm::T_MID;
          ASSERT_EQ(after.at({x, y0 + k}), (Tile{wm::SRC, want, 0})) << "column " << x << " depth " << k;
          allowed.insert({x, y0 + k});
        }
      }
      EXPECT_GE(picked.size(), 2u) << "the looks vary along the chunk";
      EXPECT_GT(four_runs, 0) << "the chunk holds soil (4 cells deep, 1 where rugged)";
      // Whatever is not a surface cell or part of a measured run has to be exactly as before, in
      // the neighbouring chunks too.
      for (const auto& [cell, tile] : after)
        if (!allowed.count(cell)) ASSERT_EQ(tile, before.at(cell)) << "cell " << cell.first << "," << cell.second;
      EXPECT_EQ(w->terrain.state().cell_overrides.size() + w->terrain.state().removed_cells.size(), record_size);
    }
  }
}

// One column's cells below the surface, top down: M grass soil, R grass soil that is recorded
// (the pass does not look: it is soil like any other), E empty, D deep earth, s snow soil, d dark
// soil.
struct RunRow {
  // The three strings describe the same depths, character by character. MMEMMD becomes sMEMMD
  // under snow: the run ends at the gap after two cells, the deeper of them stays grass, and the
  // soil below the gap is not reached.
  std::string below, snowy, evil;
};

TEST(SurfaceOverlays, SoilRunsEndAtEmptyOrOtherCellsWhateverTheRecordAndSnowKeepsTheDeepestGrass) {
  const std::vector<RunRow> rows = {
      {"MMMMD", "sssMD", "ddddD"},       {"MD", "MD", "dD"},             {"D", "D", "D"},
      {"RMMMD", "sssMD", "ddddD"},       {"MMRMMD", "ssssMD", "dddddD"}, {"MMEMMD", "sMEMMD", "ddEMMD"},
      {"MMMMMMMD", "ssssssMD", "dddddddD"},
  };
  // E has no entry, so every user of this table has to handle it before calling at, which throws
  // for an unknown key.
  const std::map<char, wm::AtlasCoords> tiles = {{'M', wm::T_MID},      {'R', wm::T_MID},      {'D', wm::T_DEEP},
                                                 {'s', wm::T_MID_SNOW}, {'d', wm::T_MID_DARK}};
  for (bool snowy : {true, false}) {
    const BiomeCase& bc = cases()[snowy ? 0 : 1];
    auto w = bare_world(12345, 67890);
    wm::Terrain& t = w->terrain;
    const int cx = (t.*bc.first_chunk)();
    t._generate_chunk({cx, 0});
    const std::vector<int> surface = t._surface_y_map_for_chunk({cx, 0});
    // Rows sit five columns apart from offset 3, so seven rows end at offset 33. Up to 13 rows
    // fit, the last at offset 63; a further one would leave the chunk and index past the surface
    // map.
    auto column_of = [&](size_t row) { return cx * wm::CHUNK_SIZE + 3 + int(row) * 5; };
    for (size_t i = 0; i < rows.size(); ++i) {
      const int x = column_of(i), y0 = surface[size_t(x - cx * wm::CHUNK_SIZE)];
      for (size_t k = 0; k < rows[i].below.size(); ++k) {
        const wm::Cell c{x, y0 + 1 + int(k)};
        const char ch = rows[i].below[k];
        if (ch == 'E') {
          w->ground->erase_cell(c);
        } else {
          w->ground->set_cell(c, wm::SRC, tiles.at(ch), 0);
        }
        // The recorded tile is the same soil that was just placed, so the record is the one thing
        // that sets R apart from M.
        if (ch == 'R') t._record_override(c, wm::T_MID);
      }
    }
    (t.*bc.pass)({cx, 0});
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string& want = snowy ? rows[i].snowy : rows[i].evil;
      SCOPED_TRACE(testing::Message() << bc.name << " " << rows[i].below << " -> " << want);
      const int x = column_of(i), y0 = surface[size_t(x - cx * wm::CHUNK_SIZE)];
      for (size_t k = 0; k < rows[i].below.size(); ++k) {
        const wm::Cell c{x, y0 + 1 + int(k)};
        const char ch = k < want.size() ? want[k] : rows[i].below[k];
        if (ch == 'E') {
          EXPECT_EQ(w->ground->cell_source(c), -1) << "depth " << k + 1;
        } else {
          EXPECT_EQ(w->ground->cell_atlas(c), tiles.at(ch)) << "depth " << k + 1;
        }
      }
    }
  }
}

// The look each column of the chunk shows.
std::vector<wm::AtlasCoords> looks_of(const game::World& w, int cx) {
  // An emptied surface cell yields NO_TILE here, so the result has 64 entries whatever was edited.
  std::vector<wm::AtlasCoords> out;
  for (int x = cx * 64; x < cx * 64 + 64; ++x) out.push_back(w.ground->cell_atlas({x, w.terrain._get_surface_y_at(x)}));
  return out;
}

TEST(SurfaceOverlays, ARecordedSurfaceKeepsItsEditAndEveryOtherColumnItsLook) {
  constexpr int REPLACED = 10, EMPTIED = 20;
  for (const BiomeCase& bc : cases()) {
    SCOPED_TRACE(bc.name);
    auto w = seeded_world(12345, 67890);
    wm::Terrain& t = w->terrain;
    t.hooks.spawn_trees_for_chunk = {};  // the city's buildings stand on its surface; only the looks matter here
    const int cx = (t.*bc.first_chunk)(), x0 = cx * wm::CHUNK_SIZE;
    t._generate_chunk({cx, 0});
    // The reference look of each column, taken while the record is still empty.
    const std::vector<wm::AtlasCoords> fresh = looks_of(*w, cx);
    const int y_rep = t._get_surface_y_at(x0 + REPLACED);
    std::vector<wm::AtlasCoords> soil;
    for (int k = 1; k <= 5; ++k) soil.push_back(w->ground->cell_atlas({x0 + REPLACED, y_rep + k}));

    t._record_override({x0 + REPLACED, y_rep}, wm::T_STONE);
    t._record_removed({x0 + EMPTIED, t._get_surface_y_at(x0 + EMPTIED)});
    // The edits are tested through a full rebuild: the second generation has to paint the overlays
    // and then put the record over them.
    t._despawn_chunk_and_cleanup({cx, 0});
    t._generate_chunk({cx, 0});

    const std::vector<wm::AtlasCoords> edited = looks_of(*w, cx);
    for (int i = 0; i < 64; ++i) {
      SCOPED_TRACE(i);
      if (i == REPLACED) {
        EXPECT_EQ(edited[size_t(i)], wm::T_STONE);
      } else if (i == EMPTIED) {
        EXPECT_EQ(edited[size_t(i)], wm::NO_TILE);
      } else {
        // If an edited column skipped its draw, the columns after it would take their neighbour's
        // look, from column 11 onwards for the replaced one.
        EXPECT_EQ(edited[size_t(i)], fresh[size_t(i)]) << "every column draws, edited or not";
      }
    }
    // Below the replaced surface the soil is what it was without the edit, in every biome.
    for (int k = 1; k <= 5; ++k)
      EXPECT_EQ(w->ground->cell_atlas({x0 + REPLACED, y_rep + k}), soil[size_t(k - 1)]) << "depth " << k;
    EXPECT_EQ(soil[0], bc.mid);
    // Still one entry of each kind, so neither the passes nor the rebuild added to the record.
    EXPECT_EQ(w->terrain.state().cell_overrides.size(), 1u);
    EXPECT_EQ(w->terrain.state().removed_cells.size(), 1u);
  }
}

TEST(SurfaceOverlays, SameOverlaidChunksInAnyBuildOrderWithTheSameEdits) {
  for (const auto& seeds : {std::pair<int64_t, int64_t>{12345, 67890}, {2147483647, 1}}) {
    const int64_t ws = seeds.first, as = seeds.second;  // named, so the lambdas below may capture them
    SCOPED_TRACE(ws);
    auto make = [&] {
      auto w = seeded_world(ws, as);
      wm::Terrain& t = w->terrain;
      // The same edits in every world: a surface cell and a soil cell of each overlaid biome.
      for (const BiomeCase& bc : cases()) {
        const int x = (t.*bc.first_chunk)() * 64 + 7;
        const int y0 = t._surface_y_map_for_chunk({(t.*bc.first_chunk)(), 0})[7];
        // Recorded before any chunk exists, so every build order meets the same edits from its
        // first generation on.
        t._record_removed({x, y0});
        // This edit is in column 16 of the chunk, with its depth counted from the surface of
        // column 7.
        t._record_override({x + 9, y0 + 2}, wm::T_WHITE_CONCRETE);
      }
      return w;
    };
    // Each biome gives three entries: the chunk before its first one, the first one itself and the
    // chunk after it. The thresholds follow from the seeds, so a list made in a throwaway world
    // holds for all the others.
    std::vector<int> order;
    {
      auto w = make();
      for (const BiomeCase& bc : cases())
        for (int d : {-1, 0, 1}) order.push_back((w->terrain.*bc.first_chunk)() + d);
    }
    auto build = [&](game::World& w, const std::vector<int>& o) {
      std::map<int, uint64_t> out;
      // All chunks are generated before the first digest is taken, so a digest also sees what a
      // later neighbour wrote into its chunk. The results are keyed by chunk, which makes maps
      // from different orders comparable.
      for (int cx : o) w.terrain._generate_chunk({cx, 0});
      for (int cx : o) out[cx] = chunk_digest(w, cx);
      return out;
    };
    auto a = make();
    const auto forward = build(*a, order);
    auto b = make();
    EXPECT_EQ(build(*b, {order.rbegin(), order.rend()}), forward);
    auto c = make();
    std::vector<int> shuffled = order;
    // Seeded from the world seed, so a failing order comes back on the next run.
    eng::Rng rng(uint64_t(ws) + 5);
    rng.shuffle(shuffled);
    EXPECT_EQ(build(*c, shuffled), forward);
    // The first world is emptied and built again in another order, which would expose anything
    // that the first build left behind.
    for (int cx : order) a->terrain._despawn_chunk_and_cleanup({cx, 0});
    EXPECT_EQ(build(*a, shuffled), forward);

    // The passes change what the chunks hold: without them the digests differ.
    auto bare = make();
    // This world keeps the same seeds and edits, so the missing passes are the one difference
    // between the two sets of digests.
    bare->terrain.hooks.biome_pass = {};
    const auto plain = build(*bare, order);
    for (const BiomeCase& bc : cases()) {
      const int cx = (bare->terrain.*bc.first_chunk)();
      EXPECT_NE(plain.at(cx), forward.at(cx)) << bc.name;
    }
  }
}

}  // namespace
