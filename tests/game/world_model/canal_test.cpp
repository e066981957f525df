// The Quarrow Canal: the level water surface, the bed's limits and smoothing, the edit record
// kept through the flood and the decorations, cactus spacing, the fixed-row decoration and the
// host-only fish request.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "game/world_model/canal.hpp"
#include "game/world_model/terrain_fixture.hpp"

namespace wm = world_model;
using terrain_test::seeded_world;

namespace {

using terrain_test::SeedPair;
// Totals such as at least ten canal chunks are summed over these five pairs, so changing a pair
// can move a test's final counts even when the generator has not changed.
const SeedPair SEEDS[] = {{12345, 67890}, {0, 0}, {2147483647, 1}, {777, 424242}, {31337, 5}};

// The result holds chunk x indices. Several tests take its front() unchecked, so a seed used that
// way must yield at least one canal chunk.
std::vector<int> canal_chunks(game::World& w) { return terrain_test::chunks_of_biome(w, wm::BIOME_QUARROW_CANAL); }

// The bed rows the pass drew, recomputed from its generator's first draws.
std::vector<int> bed_map(game::World& w, int cx) {
  // The lookup uses at(), which throws when the chunk has no rectangle, so the chunk has to be
  // generated before its bed is recomputed.
  const eng::Rect2i r = w.terrain.state().chunk_rects.at({cx, 0});
  // A fresh generator with the same key replays the same sequence. The bed depths must stay its
  // first draws: one extra draw before them in the pass would shift every recomputed row.
  eng::Rng rng = w.terrain._rng_for_chunk("quarrow", {cx, 0});
  const std::vector<int> surf = w.terrain._surface_y_map_for_chunk({cx, 0});
  return wm::canal_smooth_beds(wm::canal_raw_beds(surf, r.position.y, r.position.y + r.size.y - 1, rng));
}

// The list ends with T_MID_SAND, so the plain sand under a surface counts as sand here too.
bool is_sand(wm::AtlasCoords ac) {
  const auto& sand = wm::T_SURFACE_VARIANTS_SAND;
  return std::find(sand.begin(), sand.end(), ac) != sand.end();
}

bool standing_rock(wm::AtlasCoords ac) { return !wm::canal_soft_tile(ac) && ac != wm::T_WATER; }

// Columns holding a tile of `kind` in rows [from, to] of the chunk, given per column.
std::vector<int> columns_with(game::World& w, int cx, wm::AtlasCoords kind, auto rows_of) {
  // Columns are visited from left to right and each is added at most once, which gives
  // expect_spaced the ascending list it needs. rows_of receives the world x, not the column within
  // the chunk.
  std::vector<int> cols;
  for (int x = cx * 64; x < cx * 64 + 64; ++x) {
    auto [from, to] = rows_of(x);
    for (int y = from; y <= to; ++y)
      if (w.ground->cell_source({x, y}) == wm::SRC && w.ground->cell_atlas({x, y}) == kind) {
        cols.push_back(x);
        // One match is enough, so a cactus several cells tall counts as a single column and not as
        // neighbours zero columns apart.
        break;
      }
  }
  return cols;
}

void expect_spaced(const std::vector<int>& cols, int spacing) {
  // Comparing direct neighbours suffices because the list is ascending. With spacing 9, columns 10
  // and 19 pass while 10 and 18 fail; an empty or one-entry list passes.
  for (size_t i = 1; i < cols.size(); ++i) EXPECT_GE(cols[i] - cols[i - 1], spacing) << "columns " << cols[i];
}

TEST(QuarrowCanal, FloodsLevelToTheHighestSurfaceRowDownToASandyBed) {
  // These counters show that the cases really occurred. Without them the column checks would also
  // pass on worlds with no canal, no rocks or no cacti.
  int chunks = 0, higher_water = 0, rocks = 0, cacti = 0;
  for (const auto& s : SEEDS) {
    auto w = seeded_world(s.ws, s.as);
    for (int cx : canal_chunks(*w)) {
      SCOPED_TRACE(testing::Message() << s.ws << " chunk " << cx);
      ++chunks;
      w->terrain._generate_chunk({cx, 0});
      const eng::Rect2i r = w->terrain.state().chunk_rects.at({cx, 0});
      const int top = r.position.y;
      const std::vector<int> bed = bed_map(*w, cx);
      const std::vector<int> surf = w->terrain._surface_y_map_for_chunk({cx, 0});
      for (int lx = 0; lx < 64; ++lx) {
        const int x = cx * 64 + lx, b = bed[size_t(lx)];
        SCOPED_TRACE(testing::Message() << "column " << x << " bed " << b);
        // Raw beds are held between three rows below the top and five above the last row, and a
        // weighted mean of values in that range cannot leave it, so the smoothed bed keeps both
        // limits.
        ASSERT_GE(b, top + 3);
        ASSERT_LE(b, r.position.y + r.size.y - 1 - 5);
        if (surf[size_t(lx)] > top) ++higher_water;
        // Only a cactus may rise out of the water, as on any bed it stands on.
        const wm::AtlasCoords at_top = w->ground->cell_atlas({x, top});
        ASSERT_TRUE(at_top == wm::T_WATER || at_top == wm::T_CACTUS);
        if (w->ground->cell_source({x, top - 1}) != -1) ASSERT_EQ(w->ground->cell_atlas({x, top - 1}), wm::T_CACTUS);
        // Rocks must end above w_row - 2. With top 40 and bed 54, w_row is 48 and rock is accepted
        // only above row 46. With bed 43 it is held at 40, the limit becomes 38, and no row of
        // that column may hold rock.
        const int w_row = std::max(top, b - 6);
        for (int y = top; y < b; ++y) {
          const wm::AtlasCoords ac = w->ground->cell_atlas({x, y});
          ASSERT_NE(w->ground->cell_source({x, y}), -1) << "row " << y;
          if (ac == wm::T_WATER) continue;
          if (ac == wm::T_CACTUS) {
            ++cacti;
            continue;
          }
          // Weed is accepted in one place, the row directly above the bed; anywhere higher it
          // falls through to the rock checks.
          if (ac == wm::T_DARK_LEAVES && y == b - 1) continue;
          // A neighbour's bed may spill sand into this column at its own bed row.
          const bool side_row = (lx > 0 && y == bed[size_t(lx - 1)]) || (lx < 63 && y == bed[size_t(lx + 1)]);
          // At the chunk's first and last column just the inner neighbour is consulted, because
          // the bed list has no entry beyond the edge.
          if (side_row && is_sand(ac)) continue;
          ASSERT_LT(y, w_row - 2) << "only water in the rows just above the bed";
          ASSERT_TRUE(standing_rock(ac)) << "row " << y;
          ++rocks;
        }
        const wm::AtlasCoords bed_tile = w->ground->cell_atlas({x, b});
        // Decorations may replace the bed cell itself, so stone and the foot of a cactus are
        // accepted beside sand.
        ASSERT_TRUE(is_sand(bed_tile) || bed_tile == wm::T_STONE || bed_tile == wm::T_CACTUS);
        for (int y = b + 1; w->ground->cell_atlas({x, y}) == wm::T_MID_SAND || y == b + 1; ++y)
          ASSERT_NE(w->ground->cell_atlas({x, y}), wm::T_MID) << "the soil run under the bed turns to sand";
      }
    }
  }
  EXPECT_GE(chunks, 10);
  EXPECT_GT(higher_water, 0) << "some columns lie below the chunk's top and get water above their surface";
  EXPECT_GT(rocks, 0) << "rocks stand in the water";
  EXPECT_GT(cacti, 0);
}

TEST(QuarrowCanal, RawBedsStayInsideTheRectangleAndEdgesCountThemselvesThrice) {
  // Surfaces far above and below the rectangle: every draw is held inside it.
  std::vector<int> surf(64);
  // With rows 30 to 140 the limits are 33 and 135. Even columns start at 500 and are pulled up to
  // 135, odd ones start at -500 and are pushed down to 33, whatever depth is drawn, so the result
  // is the same for all four seeds.
  for (int i = 0; i < 64; ++i) surf[size_t(i)] = i % 2 ? -500 : 500;
  for (uint64_t seed : {1u, 2u, 3u, 99u}) {
    eng::Rng rng(seed);
    const std::vector<int> raw = wm::canal_raw_beds(surf, 30, 140, rng);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(raw[size_t(i)], i % 2 ? 33 : 135);
  }
  // Depth draws span 8 … 14 and nothing else.
  std::set<int> depths;
  eng::Rng rng(7);
  // A surface at row 40 in a rectangle of rows 0 to 1000 puts beds at 48 to 54, far from both
  // limits, so v - 40 is the drawn depth itself. Fifty rounds of 64 columns give 3200 samples for
  // seven possible values.
  const std::vector<int> flat(64, 40);
  for (int n = 0; n < 50; ++n)
    for (int v : wm::canal_raw_beds(flat, 0, 1000, rng)) depths.insert(v - 40);
  EXPECT_EQ(depths, (std::set<int>{8, 9, 10, 11, 12, 13, 14}));

  std::vector<int> raw(64, 50);
  // Smoothing averages five columns, and positions past an end reuse the end column. Column 0
  // therefore counts itself three times, (180 + 100) / 5 = 56, and column 1 counts column 0 twice,
  // (120 + 150) / 5 = 54.
  raw[0] = 60;
  raw[63] = 45;
  raw[30] = 52;
  const std::vector<int> bed = wm::canal_smooth_beds(raw);
  EXPECT_EQ(bed[0], 56) << "(3 x 60 + 50 + 50) / 5";
  EXPECT_EQ(bed[1], 54) << "(2 x 60 + 3 x 50) / 5";
  // Column 2 is the last whose window reaches column 0: (60 + 200) / 5 = 52. Column 3 averages
  // columns 1 to 5 and stays at 50.
  EXPECT_EQ(bed[2], 52);
  EXPECT_EQ(bed[3], 50);
  EXPECT_EQ(bed[63], 47) << "(3 x 45 + 50 + 50) / 5 = 47";
  EXPECT_EQ(bed[28], 50) << "50.4 rounds down";
  // The two results together pin rounding to the nearest row: truncation would turn -1.8 into -1,
  // and flooring would turn -1.2 into -2.
  const std::vector<int> neg = wm::canal_smooth_beds(std::vector<int>{-3, -3, -3, 0, 0});
  EXPECT_EQ(neg[2], -2) << "-1.8 rounds to -2";
  EXPECT_EQ(neg[3], -1) << "-1.2 rounds to -1";
  EXPECT_TRUE(wm::canal_smooth_beds(std::vector<int>{}).empty());
}

// The chunk is built twice. The first build shows where the decorations land, edits are recorded
// on those cells, and the second build repeats the same draws and must leave the edits on top.
TEST(QuarrowCanal, PlayerEditsSurviveTheFloodAndTheDecorations) {
  auto w = seeded_world(12345, 67890);
  const int cx = canal_chunks(*w).front();
  w->terrain._generate_chunk({cx, 0});
  const eng::Rect2i r = w->terrain.state().chunk_rects.at({cx, 0});
  const std::vector<int> bed = bed_map(*w, cx);
  const int x0 = cx * 64;

  // A block in open water, a dug cell above the surface, and edits on every decoration kind.
  std::map<wm::Cell, std::optional<wm::AtlasCoords>> edits;
  // A value stands for a placed tile and nullopt for a removed cell. Beds lie at least three rows
  // below the top, so this row is above the bed in any column.
  edits[{x0 + 10, r.position.y + 1}] = wm::T_CRAFT;
  edits[{x0 + 11, r.position.y + 1}] = std::nullopt;
  for (int lx = 0; lx < 64; ++lx) {
    const int x = x0 + lx, b = bed[size_t(lx)];
    // These five rows cover the bed, where stone and cactus feet sit, the weed row above it and
    // the rest of a cactus.
    for (int y = b - 4; y <= b; ++y) {
      const wm::AtlasCoords ac = w->ground->cell_atlas({x, y});
      if (ac == wm::T_CACTUS || ac == wm::T_DARK_LEAVES || ac == wm::T_STONE) {
        // The parity of the map's size alternates the two kinds of edit as entries are added: with
        // two entries an oven is placed, with three the next cell is removed.
        if (edits.size() % 2) edits[{x, y}] = std::nullopt;
        else edits[{x, y}] = wm::T_OVEN;
      }
    }
    // This runs after the loop above and replaces whatever it chose for the bed row, leaving a log
    // in columns 0, 3, 6 and so on and a removed cell in the others.
    edits[{x, b}] = lx % 3 ? std::optional<wm::AtlasCoords>() : std::optional<wm::AtlasCoords>(wm::T_LOG);
  }
  for (const auto& [c, tile] : edits) {
    if (tile) {
      w->terrain._record_override(c, *tile);
    } else {
      w->terrain._record_removed(c);
    }
  }
  // The edits have to be in the record before the chunk is dropped and built again, so that the
  // tiles read below come from the second build.
  w->terrain._despawn_chunk_and_cleanup({cx, 0});
  w->terrain._generate_chunk({cx, 0});
  for (const auto& [c, tile] : edits) {
    SCOPED_TRACE(testing::Message() << "cell " << c.x << "," << c.y);
    if (tile) {
      EXPECT_EQ(w->ground->cell_atlas(c), *tile);
      // Alternative 0 is the solid, placed form. A leftover alternative from a generated
      // decoration would let bodies pass through the player's block.
      EXPECT_EQ(w->ground->cell_alt(c), 0);
    } else {
      EXPECT_EQ(w->ground->cell_source(c), -1);
    }
  }
  // Still a canal around them.
  EXPECT_EQ(w->ground->cell_atlas({x0 + 12, r.position.y + 1}), wm::T_WATER);
}

// Spacing holds within each decoration separately. A cactus on the bed and one on the fixed row
// may stand closer together, so the two sets are gathered and checked apart.
TEST(QuarrowCanal, CactiOfEachDecorationStandNineColumnsApart) {
  int bed_cacti = 0, row_cacti = 0;
  for (const auto& s : SEEDS) {
    auto w = seeded_world(s.ws, s.as);
    w->terrain.hooks.spawn_trees_for_chunk = {};  // the fixed row is decorated below, by hand
    for (int cx : canal_chunks(*w)) {
      SCOPED_TRACE(testing::Message() << s.ws << " chunk " << cx);
      w->terrain._generate_chunk({cx, 0});
      const std::vector<int> bed = bed_map(*w, cx);
      const auto on_bed = columns_with(*w, cx, wm::T_CACTUS, [&](int x) {
        const int b = bed[size_t(x - cx * 64)];
        return std::pair{b - 4, b};
      });
      expect_spaced(on_bed, 9);
      bed_cacti += int(on_bed.size());

      // The fixed row's cacti, told apart from the bed's by what the decoration changed.
      const eng::Rect2i r = w->terrain.state().chunk_rects.at({cx, 0});
      const int row = r.position.y + r.size.y - 1 - 2;
      // The two ranges can overlap: with rows 30 to 140 a bed may lie at 135, while the fixed row
      // is 138 and its cacti are sought from 134 down. Cells already holding cactus are therefore
      // remembered first.
      std::set<wm::Cell> before;
      for (int x = cx * 64; x < cx * 64 + 64; ++x)
        for (int y = row - 4; y <= row; ++y)
          if (w->ground->cell_atlas({x, y}) == wm::T_CACTUS) before.insert({x, y});
      EXPECT_EQ(w->terrain._spawn_quarrow_canal_fixed_row_decoration({cx, 0}), row - 2);
      std::vector<int> cols;
      for (int x = cx * 64; x < cx * 64 + 64; ++x)
        for (int y = row - 4; y <= row; ++y)
          if (w->ground->cell_atlas({x, y}) == wm::T_CACTUS && !before.count({x, y})) {
            cols.push_back(x);
            break;
          }
      expect_spaced(cols, 9);
      row_cacti += int(cols.size());
    }
  }
  EXPECT_GT(bed_cacti, 20);
  EXPECT_GT(row_cacti, 0);
}

// The chunk must be generated with its fixed row still undecorated, and empty_line_cells must not
// be empty, as its first entry is used. Both column lists hold world x. The chunk's rectangle is
// erased at the end, so the caller should be finished with it.
void check_fixed_row(game::World& wld, int cx, int row, const std::set<int>& line_cols,
                     const std::vector<int>& empty_line_cells) {
  auto* w = &wld;
  const int x0 = cx * 64;
  // The decoration reads no edits: a recorded cell is weeded like any empty one (the record
  // goes over the finished chunk).
  w->terrain._record_removed({empty_line_cells.front(), row - 1});

  w->terrain._spawn_quarrow_canal_fixed_row_decoration({cx, 0});
  for (size_t i = 0; i < empty_line_cells.size(); ++i)
    EXPECT_EQ(w->ground->cell_atlas({empty_line_cells[i], row - 1}), wm::T_DARK_LEAVES);
  // Weed only along the drawn lines.
  for (int x = x0; x < x0 + 64; ++x)
    if (!line_cols.count(x)) EXPECT_NE(w->ground->cell_atlas({x, row - 1}), wm::T_DARK_LEAVES) << x;

  // Without a rectangle there is no fixed row to work from, and the decoration reports that with
  // an empty result.
  w->terrain.state().chunk_rects.erase({cx, 0});
  EXPECT_EQ(w->terrain._spawn_quarrow_canal_fixed_row_decoration({cx, 0}), std::nullopt);
}

TEST(QuarrowCanal, FixedRowDecorationRepeatsThePassDrawsAndIgnoresTheRecord) {
  // A canal chunk whose drawn lines cross empty cells at the fixed row (under shallow columns).
  for (const auto& s : SEEDS) {
    auto w = seeded_world(s.ws, s.as);
    w->terrain.hooks.spawn_trees_for_chunk = {};
    for (int cx : canal_chunks(*w)) {
      w->terrain._generate_chunk({cx, 0});
      const eng::Rect2i r = w->terrain.state().chunk_rects.at({cx, 0});
      const int row = r.position.y + r.size.y - 1 - 2, x0 = cx * 64;
      // The decoration's lines come from the first draws of a fresh "quarrow" generator.
      eng::Rng rng = w->terrain._rng_for_chunk("quarrow", {cx, 0});
      // The draws must follow the decoration's own order: the number of lines, then start and
      // length for each line. Swapping two of them would change the columns expected here.
      const int lines = int(rng.randi_range(1, 3));
      std::set<int> line_cols;
      for (int i = 0; i < lines; ++i) {
        const int start = int(rng.randi_range(1, 58)), length = int(rng.randi_range(6, 14));
        // Cells past the chunk's edge are held at column 63. A line from 58 of length 14 covers 58
        // to 63, and the set merges those repeats as well as overlapping lines.
        for (int k = 0; k < length; ++k) line_cols.insert(x0 + std::min(start + k, 63));
      }
      std::vector<int> empty_line_cells;
      for (int x : line_cols)
        if (w->ground->cell_source({x, row - 1}) == -1) empty_line_cells.push_back(x);
      // At least two cells are needed, one to be recorded as removed and another without a record,
      // so that both can be seen to get weed.
      if (empty_line_cells.size() < 2) continue;
      SCOPED_TRACE(testing::Message() << s.ws << " chunk " << cx);
      check_fixed_row(*w, cx, row, line_cols, empty_line_cells);
      return;
    }
  }
  FAIL() << "no canal chunk with empty cells under its fixed row";
}

TEST(QuarrowCanal, OnlyTheHostAsksForFishAndOnlyForCanalChunks) {
  for (bool host : {true, false}) {
    SCOPED_TRACE(host ? "host" : "client");
    auto w = seeded_world(12345, 67890);
    std::vector<int> asked;
    w->terrain.hooks.is_host = [host] { return host; };
    w->terrain.hooks.server_try_seed_fish_for_chunk = [&](wm::ChunkCoord cc) { asked.push_back(cc.x); };
    const std::vector<int> canal = canal_chunks(*w);
    // The neighbour is assumed to be another biome, and the assertion below checks this before the
    // test relies on it.
    const int other = canal.front() + 1;
    ASSERT_NE(w->terrain._biome_for_chunk({other, 0}), wm::BIOME_QUARROW_CANAL);
    w->terrain._generate_chunk({other, 0});
    w->terrain._generate_chunk({canal.front(), 0});
    w->terrain._despawn_chunk_and_cleanup({canal.front(), 0});
    w->terrain._generate_chunk({canal.front(), 0});
    // The host asks once per build, so the canal chunk appears twice, for its first build and its
    // rebuild, and the neighbour does not appear. A client asks for nothing.
    const std::vector<int> expected = host ? std::vector<int>{canal.front(), canal.front()} : std::vector<int>{};
    EXPECT_EQ(asked, expected);
  }
}

TEST(QuarrowCanal, ReplaceableMeansEmptyOrWaterWhateverTheRecord) {
  auto w = seeded_world(1, 1);
  const wm::Cell c{5, -300};
  EXPECT_TRUE(w->terrain._is_replaceable(c));
  w->ground->set_cell(c, wm::SRC, wm::T_WATER, 0);
  EXPECT_TRUE(w->terrain._is_replaceable(c));
  w->ground->set_cell(c, wm::SRC, wm::T_MID, 0);
  EXPECT_FALSE(w->terrain._is_replaceable(c));
  w->ground->erase_cell(c);
  // The cell is empty again but now carries a removal record. It counts as edited and still as
  // replaceable, because the answer follows the tile and not the record.
  w->terrain._record_removed(c);
  EXPECT_TRUE(w->terrain._is_player_edited(c));
  EXPECT_TRUE(w->terrain._is_replaceable(c));
}

}  // namespace
