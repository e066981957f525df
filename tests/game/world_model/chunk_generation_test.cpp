// Chunk generation: order independence, the surface profile, the depth rules, the ore choice,
// the edit record's re-application and the calls into other subsystems.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/core/rng.hpp"
#include "game/world_model/terrain_fixture.hpp"

namespace wm = world_model;
using terrain_test::chunk_digest;
using terrain_test::seeded_world;

namespace {

using terrain_test::SeedPair;
// Each pair is a separate world. The list includes the pair of zeros and 2147483647, the largest
// signed 32-bit value, so the tests also cover the ends of the seed range.
const SeedPair SEEDS[] = {{12345, 67890}, {0, 0}, {2147483647, 1}, {777, 424242}};

// Chunks near the start and around the mountain and the first bands beyond it.
std::vector<int> interesting_chunks(game::World& w) {
  // The thresholds are chunk indexes, not cell columns. The mountain starts at m and takes eight
  // chunks, m to m + 7, so m + 8 and m - 1 are its neighbours on either side.
  const int m = w.terrain._vorblemountain_left_threshold();
  const int c = w.terrain._vorblecity_left_threshold();
  // The first chunk of each overlaid biome and its right neighbour, so the overlays are covered too, all
  // eight mountain chunks and the canal's first three.
  const int sn = w.terrain._snowy_left_threshold(), ev = w.terrain._evil_left_threshold();
  const int de = w.terrain._desert_left_threshold(), vo = w.terrain._vorble_left_threshold();
  const int g = w.terrain._quarrow_left_threshold();
  // The mountain chunks are listed out of sequence on purpose: even the "forward" order builds m +
  // 3 before m + 4 but m + 1 before m + 6, so chunks get built both before and after their
  // neighbours.
  return {-3, -2, -1, 0, c + 1, c, m + 8, m + 7, m + 3, m + 4, m + 1, m + 6, m + 2, m + 5, m, m - 1, m - 8, m - 9,
          m - 30, sn, sn + 1, ev, ev + 1, de, de + 1, vo, vo + 1, g, g + 1, g + 2};
}

// Digests are taken only after the whole list is built. If generating one chunk changed cells of
// another that was already finished, the later digest would show it; digesting inside the first
// loop would miss that. A repeated index just overwrites its own map entry.
std::map<int, uint64_t> build(game::World& w, const std::vector<int>& order) {
  std::map<int, uint64_t> out;
  for (int cx : order) w.terrain._generate_chunk({cx, 0});
  for (int cx : order) out[cx] = chunk_digest(w, cx);
  return out;
}

// The forward digests are the reference. Two new worlds built in other orders must match them, and
// so must the first world after it has been emptied and built again, which shows that nothing left
// over from the first build leaks into the second.
TEST(ChunkGeneration, SameTerrainInAnyBuildOrderAndAfterUnloadAndRegeneration) {
  for (const auto& s : SEEDS) {
    SCOPED_TRACE(testing::Message() << s.ws << "/" << s.as);
    auto a = seeded_world(s.ws, s.as);
    std::vector<int> order = interesting_chunks(*a);
    const auto forward = build(*a, order);

    auto b = seeded_world(s.ws, s.as);
    std::vector<int> backward(order.rbegin(), order.rend());
    EXPECT_EQ(build(*b, backward), forward);

    auto c = seeded_world(s.ws, s.as);
    std::vector<int> shuffled = order;
    // The seed is widened to 64 bits before the addition, since 2147483647 + 99 does not fit a
    // signed 32-bit integer. A fixed seed per world keeps the shuffled order the same in every
    // run, so a failure can be repeated.
    eng::Rng rng(uint64_t(s.ws) + 99);
    rng.shuffle(shuffled);
    // Ask for layout values in a different order first, too.
    c->terrain._biome_for_chunk({-5000, 0});
    EXPECT_EQ(build(*c, shuffled), forward);

    // Unloading every built chunk must leave no cell at all. A tile that generation put outside
    // the area its chunk clears would show up in the cell count here.
    for (int cx : order) a->terrain._despawn_chunk_and_cleanup({cx, 0});
    EXPECT_EQ(a->ground->used_cell_count(), 0u);
    EXPECT_TRUE(a->terrain.state().chunks.empty());
    EXPECT_EQ(build(*a, shuffled), forward);
  }
}

// Compares the atlas tile only, not the alternative. A new kind of plant tile has to be added to
// this list, or the surface test takes it for stray terrain.
bool is_plant(wm::AtlasCoords ac) {
  for (wm::AtlasCoords p : {wm::T_LOG, wm::T_LEAVES, wm::T_DARK_LOG, wm::T_DARK_LEAVES, wm::T_CACTUS, wm::T_BUSH_LOG,
                            wm::T_BUSH_LEAVES, wm::T_BUSH_LEAVES_BERRIES, wm::T_VORBLE_LOG, wm::T_VORBLE_LEAVES})
    if (ac == p) return true;
  return false;
}

// For each column the recorded surface row is compared with the chunk's surface map and with the
// column to its left. The cells above are then scanned, and the top and bottom rows found on the
// way give the rectangle the chunk should have stored.
TEST(ChunkGeneration, SurfaceFollowsTheSurfaceMapWithinTheSlopeLimit) {
  for (const auto& s : SEEDS) {
    auto w = seeded_world(s.ws, s.as);
    // The column fill alone; the biome passes and the plants reshape it.
  w->terrain.hooks.biome_pass = {};
  w->terrain.hooks.spawn_trees_for_chunk = {};
    const int m = w->terrain._vorblemountain_left_threshold();
    // The walk goes left from chunk 0, across every biome on the way, and ends 24 chunks beyond
    // the mountain's first chunk.
    for (int cx = 0; cx >= m - 24; --cx) {
      SCOPED_TRACE(testing::Message() << s.ws << " chunk " << cx);
      w->terrain._generate_chunk({cx, 0});
      const int x0 = cx * wm::CHUNK_SIZE;
      const std::vector<int> map = w->terrain._surface_y_map_for_chunk({cx, 0});
      const bool mountain = w->terrain._biome_for_chunk({cx, 0}) == wm::BIOME_VORBLEMOUNTAIN;
      // The column left of the chunk may not be generated yet, so its row is computed directly,
      // with no previous row to hold it. This puts the seam between two chunks under the slope
      // limit too.
      int prev = w->terrain._compute_surface_y_at(x0 - 1, wm::NO_PREV);
      // Rows grow downward, so the highest point is the smallest y. Both start values lie far
      // outside the world and are replaced by the first column.
      int top = 1 << 30, bottom = -(1 << 30);
      for (int i = 0; i < wm::CHUNK_SIZE; ++i) {
        const int x = x0 + i;
        const int y0 = w->terrain._get_surface_y_at(x);
        if (!mountain) ASSERT_EQ(y0, map[size_t(i)]) << "column " << x;
        ASSERT_LE(std::abs(y0 - prev), wm::MAX_SLOPE_STEP) << "column " << x;
        // For i = 0 the map entry is compared with itself and the difference is 0; the check
        // against prev has already covered the seam.
        ASSERT_LE(std::abs(map[size_t(i)] - (i ? map[size_t(i - 1)] : map[0])), wm::MAX_SLOPE_STEP);
        // Above the surface only plants grow; the rectangle reaches up to the highest of them.
        for (int y = y0 - 1; y > wm::BASE_SURFACE_Y - wm::VORBLE_MTN_AMP - 24; --y) {
          // A source of -1 means an empty cell. Anything else above the surface must be a plant,
          // and it moves the expected top of the rectangle up.
          if (w->ground->cell_source({x, y}) == -1) continue;
          ASSERT_TRUE(is_plant(w->ground->cell_atlas({x, y}))) << "row " << y;
          top = std::min(top, y);
        }
        ASSERT_EQ(w->ground->cell_source({x, y0}), wm::SRC);
        prev = y0;
        top = std::min(top, y0);
        // The fill reaches FILL_DEPTH rows below each column's surface, so the lowest column sets
        // the bottom edge. Top and bottom are both rows inside the rectangle, which is why its
        // height is bottom - top + 1.
        bottom = std::max(bottom, y0 + wm::FILL_DEPTH);
      }
      // The mountain's rectangle is generation's, raised to its profile (mountain_test).
      if (!mountain) EXPECT_EQ(w->terrain.state().chunk_rects.at({cx, 0}), eng::Rect2i(x0, top, 64, bottom - top + 1));
    }
    // A column never generated reads the base row: the gate's column with the default edge.
    EXPECT_EQ(w->terrain._get_surface_y_at(64), 40);
  }
}

TEST(ChunkGeneration, MountainProfileIsATriangleFromTheBaseRowTo52RowsAbove) {
  // The profile is pure calculation from the seeds, so a bare state and terrain are enough; no
  // world or tile layer is needed.
  wm::TerrainState st;
  wm::Terrain t(st);
  t._apply_world_seeds_and_init(12345, 67890);
  const int x0 = t._vorblemountain_left_threshold() * wm::CHUNK_SIZE;
  // Each pair is an offset from the mountain's first column and the expected row. The peak is flat
  // from 254 to 257 at row -12, which is 40 - 52; offsets outside 0 to 511, such as -5 and 600,
  // give the base row 40.
  const std::pair<int, int> rows[] = {{0, 40}, {244, -10}, {254, -12}, {257, -12}, {511, 40}, {600, 40}, {-5, 40}};
  for (auto [o, y] : rows) {
    SCOPED_TRACE(o);
    EXPECT_EQ(t._vorblemountain_surface_y_triangle(x0 + o, wm::NO_PREV), y);
  }
  // Neighbouring columns differ by one row at most, so the flanks have no ledges.
  for (int o = 1; o < 512; ++o)
    ASSERT_LE(std::abs(t._vorblemountain_surface_y_triangle(x0 + o, wm::NO_PREV) -
                       t._vorblemountain_surface_y_triangle(x0 + o - 1, wm::NO_PREV)),
              1);
  // With a previous row the profile is limited by it: the triangle asks for -12 here, but coming
  // from row 30 the result is 28, two rows higher and no more.
  EXPECT_EQ(t._vorblemountain_surface_y_triangle(x0 + 254, 30), 28) << "held to the previous row";
  // The surface map of the mountain's chunks follows the profile.
  const std::vector<int> map = t._surface_y_map_for_chunk({x0 / 64 + 4, 0});
  // x0 is a multiple of 64, so the division is exact for negative values as well. Four chunks on,
  // the map's first entry is the column at offset 4 * 64 = 256, on the flat peak.
  EXPECT_EQ(map[0], t._vorblemountain_surface_y_triangle(x0 + 256, wm::NO_PREV));
}

// Cave tiles are left out because they follow their own rule and are checked against _is_cave
// instead.
bool is_stone_or_ore(wm::AtlasCoords ac) {
  return ac == wm::T_STONE || ac == wm::T_COALSTONE || ac == wm::T_IRONSTONE || ac == wm::T_GOLDSTONE ||
         ac == wm::T_VORBLITESTONE;
}

// The city shares the soil of its surrounding vorble land. Biomes without a case, the mountain
// among them, fall back to the plain soil.
wm::AtlasCoords soil_of_biome(int biome) {
  switch (biome) {
    case wm::BIOME_SNOWY_FOREST: return wm::T_MID_SNOW;
    case wm::BIOME_EVIL_FOREST: return wm::T_MID_DARK;
    case wm::BIOME_DESERT: return wm::T_MID_SAND;
    case wm::BIOME_VORBLELAND:
    case wm::BIOME_VORBLECITY: return wm::T_MID_VORBLE;
    default: return wm::T_MID;
  }
}

// Walks 96 rows under each column's surface and checks each cell against the depth rules, while
// counting tiles by name for the proportions at the end.
TEST(ChunkGeneration, DepthRulesForSoilCavesStoneAndOres) {
  auto w = seeded_world(12345, 67890);
  // The column fill alone; the biome passes and the plants reshape it.
  w->terrain.hooks.biome_pass = {};
  w->terrain.hooks.spawn_trees_for_chunk = {};
  const int m = w->terrain._vorblemountain_left_threshold();
  std::map<std::string, int> seen;
  for (int cx = 0; cx >= m - 16; --cx) {
    w->terrain._generate_chunk({cx, 0});
    const bool vorble = wm::_is_vorble_biome(w->terrain._biome_for_chunk({cx, 0}));
    const bool mountain = w->terrain._biome_for_chunk({cx, 0}) == wm::BIOME_VORBLEMOUNTAIN;
    if (mountain) continue;  // the mountain reshapes its columns after these rules (mountain_test)
    const wm::AtlasCoords biome_mid = soil_of_biome(w->terrain._biome_for_chunk({cx, 0}));
    for (int x = cx * 64; x < cx * 64 + 64; ++x) {
      const int y0 = w->terrain._get_surface_y_at(x);
      const bool rugged = mountain || w->terrain.column_shape(x).rugged();
      const int soil = rugged ? 1 : 4;
      // The first row where stone or ore may appear. With the surface at row 40, an ordinary
      // column has soil in rows 41 to 44 and no stone before row 54; a rugged one has soil in row
      // 41 only and may have stone from row 45.
      const int stone_from = y0 + soil + (rugged ? 4 : 10);
      for (int y = y0 + 1; y <= y0 + 96; ++y) {
        const wm::AtlasCoords ac = w->ground->cell_atlas({x, y});
        SCOPED_TRACE(testing::Message() << "cell " << x << "," << y << " surface " << y0);
        // Caves keep at least three rows below the surface, so the ground under the surface tile
        // is not hollow right away.
        if (y <= y0 + 3) ASSERT_NE(ac, wm::T_CAVESTONE);
        if (y < stone_from) ASSERT_FALSE(is_stone_or_ore(ac));
        // The soil is grass, or the biome's own soil where its overlay repainted it.
        if (y <= y0 + soil && ac != wm::T_CAVESTONE) ASSERT_TRUE(ac == wm::T_MID || ac == biome_mid) << ac.x << "," << ac.y;
        if (ac == wm::T_VORBLITESTONE) ASSERT_TRUE(vorble);
        // The comparison works both ways: a cave tile where _is_cave says no fails, and so does a
        // missing one where it says yes.
        ASSERT_EQ(ac == wm::T_CAVESTONE, w->terrain._is_cave(x, y, y0));
        ++seen[std::string(wm::tile_def(ac)->name)];
      }
    }
  }
  // The terrain keeps its character: caves and every ore occur, none dominates.
  for (const char* name : {"cavestone", "coalstone", "ironstone", "goldstone", "vorblitestone", "stone", "deep"})
    EXPECT_GT(seen[name], 0) << name;
  // Reading seen[name] above adds a zero entry for a tile that never came up, which does not
  // change this sum. Caves must stay below a quarter of all counted cells and coal below a tenth.
  int total = 0;
  for (const auto& [name, n] : seen) total += n;
  EXPECT_LT(seen["cavestone"], total / 4);
  EXPECT_LT(seen["coalstone"], total / 10);
}

// The ore choice written out literally, without the short cut that skips the patch noises.
wm::AtlasCoords literal_ore(wm::TerrainState& st, int x, int y, bool vorble) {
  // Maps a noise sample from -1..1 to 0..1, the range the probabilities and the choice value work
  // in.
  auto n01 = [](const eng::FractalNoise& n, double a, double b) { return 0.5 * (n.sample(a, b) + 1.0); };
  auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
  // The patch noise scales each base chance. Iron runs from 0.025 * 0.5 = 0.0125 where its patch
  // noise is lowest to 0.025 * 2.2 = 0.055 where it is highest; the others work the same way with
  // their own factors.
  double p_iron = std::clamp(0.025 * lerp(0.5, 2.2, n01(st.noise_iron_patch, x, y)), 0.0, 0.9);
  double p_coal = std::clamp(0.05 * lerp(0.5, 1.6, n01(st.noise_coal_patch, x, y)), 0.0, 0.9);
  double p_gold = std::clamp(0.02 * lerp(0.5, 2.4, n01(st.noise_gold_patch, x, y)), 0.0, 0.9);
  double p_vorb = vorble ? std::clamp(0.03 * lerp(0.5, 2.4, n01(st.noise_vorblite_patch, x, y)), 0.0, 0.9) : 0.0;
  // One value decides among all ores by walking through stacked intervals in a fixed order. With
  // every patch noise at 0.5 outside the vorble biomes, gold takes 0.029 and iron 0.03375: r =
  // 0.05 is past gold, leaves 0.021, and so becomes iron. Changing the order of the checks would
  // change which ore a cell gets.
  double r = n01(st.noise_ore_choice, x, y);
  if (r < p_vorb) return wm::T_VORBLITESTONE;
  r -= p_vorb;
  if (r < p_gold) return wm::T_GOLDSTONE;
  r -= p_gold;
  if (r < p_iron) return wm::T_IRONSTONE;
  r -= p_iron;
  if (r < p_coal) return wm::T_COALSTONE;
  return wm::T_STONE;
}

TEST(ChunkGeneration, OreChoiceMatchesTheProbabilityRuleEverywhere) {
  wm::TerrainState st;
  // The terrain seeds the noises inside st, and literal_ore reads those same noises, so both sides
  // of the comparison work from identical input.
  wm::Terrain t(st);
  t._apply_world_seeds_and_init(99, 7);
  const int vorble_x = (t._vorble_left_threshold()) * 64 + 5;
  int ores = 0;
  // Four strips of 60 columns: at the start, to the left of it, inside the vorble land where the
  // fourth ore is possible, and far to the right, where coordinates are large.
  for (int x0 : {0, -300, vorble_x, 100000}) {
    for (int x = x0; x < x0 + 60; ++x)
      for (int y = 40; y < 140; ++y) {
        const bool vorble = wm::_is_vorble_biome(t._biome_for_chunk({wm::chunk_index_for_cell_x(x), 0}));
        wm::AtlasCoords got = t._pick_stone_variant(x, y);
        ASSERT_EQ(got, literal_ore(st, x, y, vorble)) << x << "," << y;
        ores += got != wm::T_STONE;
      }
  }
  // Without this the test could pass on stone alone and say nothing about the ores.
  EXPECT_GT(ores, 0);
}

TEST(ChunkGeneration, EditRecordSurvivesRegenerationWithAlternativeZeroAPoleOffTheSummitToo) {
  auto w = seeded_world(12345, 67890);
  auto& t = w->terrain;
  t._generate_chunk({-2, 0});
  const uint64_t fresh = chunk_digest(*w, -2);
  const int x = -100, y0 = t._get_surface_y_at(x);
  // Column -100 and the four after it all lie in chunk -2, which spans -128 to -65, so one
  // regeneration touches every edit. The cells cover a dug one deep down, a placed one in the air
  // and a removed surface tile.
  const wm::Cell deep{x, y0 + 50}, above{x + 1, t._get_surface_y_at(x + 1) - 3}, surface{x + 2, t._get_surface_y_at(x + 2)};
  const wm::Cell pole{x + 3, t._get_surface_y_at(x + 3) + 2};
  t._record_removed(deep);
  t._record_override(above, wm::T_CRAFT);
  t._record_removed(surface);
  t._record_override(pole, wm::T_POLE);
  // Writing one part of the record removes the cell from the other.
  t._record_override(deep, wm::T_LOG);
  t._record_removed(deep);
  EXPECT_EQ(w->terrain.state().cell_overrides.count(deep), 0u);
  // A removed cell counts as locked just like an overridden one, while the cell directly below it,
  // with no record, does not.
  EXPECT_TRUE(t._is_painted_locked(deep));
  EXPECT_FALSE(t._is_painted_locked({x, y0 + 51}));

  // An orphan tile in a removed cell above the ground is erased by the re-application too.
  t._despawn_chunk_and_cleanup({-2, 0});
  const wm::Cell orphan{x + 4, -30};
  w->ground->set_cell(orphan, wm::SRC, wm::T_LEAVES, 0);
  t._record_removed(orphan);
  // This is a full copy of the surface rows, so the later comparison notices any change made by
  // regeneration.
  const auto surface_before = w->terrain.state().last_surface_y_for_x;
  t._generate_chunk({-2, 0});
  // The first round checks the chunk as just rebuilt, the second after one more unload and
  // rebuild, so applying the record must not use it up.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(w->ground->cell_source(deep), -1);
    EXPECT_EQ(w->ground->cell_source(surface), -1);
    EXPECT_EQ(w->ground->cell_source(orphan), -1);
    EXPECT_EQ(w->ground->cell_atlas(above), wm::T_CRAFT);
    EXPECT_EQ(w->ground->cell_alt(above), 0);
    EXPECT_EQ(w->ground->cell_atlas(pole), wm::T_POLE);
    EXPECT_EQ(w->ground->cell_alt(pole), 0) << "a pole off the summit's set-piece is a placed block";
    EXPECT_EQ(w->terrain.state().last_surface_y_for_x, surface_before) << "a removed surface keeps its height";
    EXPECT_NE(chunk_digest(*w, -2), fresh);
    t._despawn_chunk_and_cleanup({-2, 0});
    t._generate_chunk({-2, 0});
  }
  // Forgetting the record brings back the generated terrain exactly.
  w->terrain.state().cell_overrides.clear();
  // Both parts of the record have to go; either one left behind would be applied again and change
  // the digest.
  w->terrain.state().removed_cells.clear();
  t._despawn_chunk_and_cleanup({-2, 0});
  t._generate_chunk({-2, 0});
  EXPECT_EQ(chunk_digest(*w, -2), fresh);
}

// Every hook appends its name, so the calls and their order can be compared.
struct CallLog {
  std::vector<std::string> calls;
  // The hooks keep the address of this log, so it must outlive every generation that runs with
  // them. The test installs a new log for each row and clears the hooks once the last one is gone.
  void install(wm::TerrainHooks& h, bool host, bool night) {
    auto log = [this](std::string name) { return [this, name](wm::ChunkCoord c) { calls.push_back(name + ":" + std::to_string(c.x)); }; };
    h.is_host = [host] { return host; };
    h.is_night_now = [night] { return night; };
    h.spawn_clouds_for_chunk = log("clouds");
    // The names are matched to the passes by position, so this list must follow the order of the
    // slots in biome_pass and hold a name for each of them.
    const char* passes[] = {"snowy", "evil", "desert", "canal", "vorble", "mtn_surface", "mtn_gap", "mtn_caps", "mtn_enforce", "summit"};
    for (size_t i = 0; i < h.biome_pass.size(); ++i) h.biome_pass[i] = log(passes[i]);
    h.spawn_trees_for_chunk = [this](wm::ChunkCoord c) -> std::optional<int> {
      calls.push_back("trees:" + std::to_string(c.x));
      // A top row far above any terrain, so the test can tell that the chunk's rectangle took it
      // over.
      return -500;
    };
    h.ensure_cakes_for_chunk = log("cakes");
    h.ensure_bugs_for_chunk = log("bugs");
    h.ensure_surface_bugs_for_chunk = log("surface_bugs");
    h.server_try_spawn_evil_dovvin_if_ready = log("evil_dovvin");
    h.send_to_host = [this](wm::ChunkRequest r, wm::ChunkCoord c) {
      calls.push_back("send" + std::to_string(int(r)) + ":" + std::to_string(c.x));
    };
  }
};

TEST(ChunkGeneration, CallsCloudsBiomePassesPlantsAndTheTailInOrder) {
  auto w = seeded_world(12345, 67890);
  auto& t = w->terrain;
  const int s = t._snowy_left_threshold(), e = t._evil_left_threshold(), m = t._vorblemountain_left_threshold();
  const std::string sx = std::to_string(s), ex = std::to_string(e), mx = std::to_string(m);
  struct Row {
    int cx;
    bool host, night;
    std::vector<std::string> want;
  };
  // The rows vary biome, host and night. Host rows end with cakes, bugs and evil_dovvin, client
  // rows with four requests to the host instead. The surface bugs appear only in the row that is
  // both host and night. Chunk 0 has no biome pass, and the mountain runs five.
  const std::vector<Row> rows = {
      {0, true, false, {"clouds:0", "trees:0", "cakes:0", "bugs:0", "evil_dovvin:0"}},
      {s, true, true, {"clouds:" + sx, "snowy:" + sx, "trees:" + sx, "cakes:" + sx, "bugs:" + sx, "surface_bugs:" + sx, "evil_dovvin:" + sx}},
      {e, false, true, {"clouds:" + ex, "evil:" + ex, "trees:" + ex, "send0:" + ex, "send1:" + ex, "send2:" + ex, "send3:" + ex}},
      {t._desert_left_threshold(), true, false, {"clouds:D", "desert:D", "trees:D", "cakes:D", "bugs:D", "evil_dovvin:D"}},
      {t._quarrow_left_threshold(), true, false, {"clouds:G", "canal:G", "trees:G", "cakes:G", "bugs:G", "evil_dovvin:G"}},
      {t._vorble_left_threshold(), true, false, {"clouds:Y", "vorble:Y", "trees:Y", "cakes:Y", "bugs:Y", "evil_dovvin:Y"}},
      {t._vorblecity_left_threshold(), true, false, {"clouds:C", "vorble:C", "trees:C", "cakes:C", "bugs:C", "evil_dovvin:C"}},
      {m, false, false, {"clouds:" + mx, "mtn_surface:" + mx, "mtn_gap:" + mx, "mtn_caps:" + mx, "mtn_enforce:" + mx, "summit:" + mx, "trees:" + mx, "send0:" + mx, "send1:" + mx, "send2:" + mx, "send3:" + mx}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.cx);
    CallLog log;
    log.install(t.hooks, r.host, r.night);
    t._generate_chunk({r.cx, 0});
    std::vector<std::string> want = r.want;
    // A capital letter at the end marks the chunk index that was not spelled out in the table: for
    // the desert row "clouds:D" becomes "clouds:" and its index. Entries that already end in a
    // digit stay as they are.
    for (auto& call : want)
      if (call.back() >= 'A' && call.back() <= 'Z') call = call.substr(0, call.size() - 1) + std::to_string(r.cx);
    EXPECT_EQ(log.calls, want);
    EXPECT_EQ(w->terrain.state().chunk_rects.at({r.cx, 0}).position.y, -500) << "the plants raise the rectangle";
  }
  // Without hooks nothing is called and nothing fails.
  t.hooks = {};
  // The hooks were cleared first, as they still pointed at the log of the last row, which no
  // longer exists.
  t._generate_chunk({-1, 0});
  EXPECT_TRUE(w->terrain.state().chunks.contains({-1, 0}));
}

TEST(ChunkGeneration, ChunksAtOrPastTheEdgeAreNeverBuilt) {
  // The third argument sets the right edge to 3, so chunk 2 is the last that may be built and
  // chunk 3 the first refused.
  auto w = seeded_world(1, 2, 3);
  w->terrain._generate_chunk({3, 0});
  w->terrain._generate_chunk({40, 0});
  EXPECT_TRUE(w->terrain.state().chunks.empty());
  EXPECT_EQ(w->ground->used_cell_count(), 0u);
  w->terrain._generate_chunk({2, 0});
  // end() is one past the last column: chunk 2 covers 128 to 191.
  EXPECT_EQ(w->terrain.state().chunk_rects.at({2, 0}).end().x - 1, 191) << "the last column";
}

TEST(ChunkGeneration, SetUpGeneratesTheStartChunksOnceAndReportsReadyOnAClient) {
  game::World w;
  int ready = 0;
  // The hooks must be in place before the seeds are applied, because that call already builds the
  // start chunks and reports ready.
  w.terrain.hooks.is_host = [] { return false; };
  w.terrain.hooks.srv_world_ready = [&] { ++ready; };
  w.terrain._apply_world_seeds_and_init(12345, 67890);
  // Chunk 1 would be the right neighbour of the start but lies at the default edge, so only two
  // chunks are built.
  EXPECT_EQ(w.terrain.state().chunks.keys(), (std::vector<wm::ChunkCoord>{{-1, 0}, {0, 0}}));
  EXPECT_EQ(ready, 1);
  const uint64_t d = chunk_digest(w, -1) ^ chunk_digest(w, 0);
  // Applying the same seeds again must neither add chunks nor alter the cells of those already
  // there.
  w.terrain._apply_world_seeds_and_init(12345, 67890);
  EXPECT_EQ(w.terrain.state().chunks.size(), 2u);
  EXPECT_EQ(chunk_digest(w, -1) ^ chunk_digest(w, 0), d);
}

}  // namespace
