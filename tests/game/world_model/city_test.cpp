// Vorble City: the building's frame and window grid, its colour draw, recorded cells kept, the
// spacing of buildings and bushes, and the chunk rectangle raised to the tallest roof.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/world_model/city.hpp"
#include "game/world_model/terrain_fixture.hpp"

namespace wm = world_model;
using terrain_test::seeded_world;

namespace {

using terrain_test::SeedPair;
const SeedPair SEEDS[] = {{12345, 67890}, {0, 0}, {2147483647, 1}, {777, 424242}, {31337, 5}};

std::vector<int> city_chunks(game::World& w) { return terrain_test::chunks_of_biome(w, wm::BIOME_VORBLECITY); }

// Works only while the concrete alternatives and the window form one unbroken range with the
// window last; a value for something else in between would be taken for part of a building.
bool building_alt(int alt) { return alt >= wm::ALT_BLUE_CONCRETE && alt <= wm::ALT_WINDOW; }

TEST(VorbleCity, BuildingsHaveAConcreteFrameAndAWindowGrid) {
  struct Case {
    int w, h, windows;
  };
  // Windows fill every second cell inside the frame. For 9 x 22 these are columns 1, 3, 5, 7 and
  // rows 1, 3 up to 19, so 4 * 10 = 40; for 5 x 8 they are 2 * 3 = 6.
  const Case cases[] = {{3, 6, 2}, {3, 7, 3}, {4, 6, 2}, {9, 22, 40}, {5, 8, 6}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w << " x " << k.h);
    auto w = seeded_world(1, 2);
    const int x = 1000, y0 = -300;
    // Two generators start from the same seed. One goes through the building, the other makes just
    // the colour draw, so if their next numbers agree the building took that draw and no more. An
    // extra draw would shift everything chosen afterwards.
    eng::Rng rng(42), copy(42);
    // y0 is the bottom row, and the result is the roof row: height 6 on row -300 gives -305.
    EXPECT_EQ(w->terrain._place_vorblecity_building_at(x, y0, k.w, k.h, rng), y0 - k.h + 1);
    const int concrete = wm::_rand_concrete_item(copy);
    EXPECT_EQ(rng.next_u32(), copy.next_u32()) << "one draw: the colour";
    int windows = 0;
    for (int dy = 0; dy < k.h; ++dy)
      for (int dx = 0; dx < k.w; ++dx) {
        const wm::Cell c{x + dx, y0 - k.h + 1 + dy};
        const int alt = w->ground->cell_alt(c);
        ASSERT_EQ(w->ground->cell_source(c), wm::SRC);
        if (alt == wm::ALT_WINDOW) {
          ++windows;
          EXPECT_EQ(w->ground->cell_atlas(c), wm::T_WINDOW);
          EXPECT_TRUE(dx > 0 && dx < k.w - 1 && dy > 0 && dy < k.h - 1) << "never in the frame";
          EXPECT_EQ((dx - 1) % 2, 0);
          EXPECT_EQ((dy - 1) % 2, 0);
          if (k.w == 4) EXPECT_EQ(dx, 1) << "4 wide: only the second column";
        } else {
          EXPECT_EQ(alt, wm::_alt_for_item(concrete));
          EXPECT_EQ(wm::atlas_to_item_id(w->ground->cell_atlas(c)), concrete);
        }
      }
    EXPECT_EQ(windows, k.windows);
    // One cell beyond each side, below and above must be empty, so the building stays within its
    // width and height.
    EXPECT_EQ(w->ground->cell_source({x - 1, y0}), -1);
    EXPECT_EQ(w->ground->cell_source({x + k.w, y0}), -1);
    EXPECT_EQ(w->ground->cell_source({x, y0 + 1}), -1);
    EXPECT_EQ(w->ground->cell_source({x, y0 - k.h}), -1);
  }
  EXPECT_EQ(wm::_alt_for_item(wm::ITEM_WINDOW), wm::ALT_WINDOW);
  EXPECT_EQ(wm::_alt_for_item(wm::ITEM_WHITE_CONCRETE), wm::ALT_WHITE_CONCRETE);
  EXPECT_EQ(wm::_alt_for_item(1), 0);
  // Every colour comes up.
  eng::Rng rng(3);
  std::map<int, int> colours;
  // The fixed seed makes this repeatable; 500 draws must bring up all seven colours.
  for (int i = 0; i < 500; ++i) ++colours[wm::_rand_concrete_item(rng)];
  EXPECT_EQ(colours.size(), 7u);
}

TEST(VorbleCity, BuildingsIgnoreTheRecordWhichGoesOverTheFinishedChunk) {
  auto w = seeded_world(1, 2);
  const int x = 500, y0 = -100;
  // Both cells lie inside the building, which covers columns 500 to 502 and rows -105 to -100.
  // Placing it writes over them in spite of their record.
  const wm::Cell dug{x + 1, y0 - 2}, block{x + 2, y0};
  w->ground->set_cell(block, wm::SRC, wm::T_CRAFT, 0);
  w->terrain._record_override(block, wm::T_CRAFT);
  w->terrain._record_removed(dug);
  eng::Rng rng(9);
  EXPECT_EQ(w->terrain._place_vorblecity_building_at(x, y0, 3, 6, rng), y0 - 5);
  EXPECT_TRUE(building_alt(w->ground->cell_alt(dug)));
  EXPECT_TRUE(building_alt(w->ground->cell_alt(block)));

  // In a generated city chunk a dug-out and a replaced building cell keep their edit.
  for (int round = 0; round < 2; ++round) {
    auto v = seeded_world(12345, 67890);
    const int cx = v->terrain._vorblecity_left_threshold();
    v->terrain._generate_chunk({cx, 0});
    std::vector<wm::Cell> cells;
    // Finds two building cells within the three rows above the surface. Both loop conditions test
    // the count, so the search stops as soon as it has them.
    for (int cxx = cx * 64; cxx < cx * 64 + 64 && cells.size() < 2; ++cxx)
      for (int y = v->terrain._get_surface_y_at(cxx) - 3; y < v->terrain._get_surface_y_at(cxx) && cells.size() < 2; ++y)
        if (building_alt(v->ground->cell_alt({cxx, y}))) cells.push_back({cxx, y});
    ASSERT_EQ(cells.size(), 2u);
    v->terrain._record_removed(cells[0]);
    v->terrain._record_override(cells[1], wm::T_CRAFT);
    if (round == 1) v->terrain._despawn_chunk_and_cleanup({cx, 0});
    v->terrain._generate_chunk({cx, 0});
    EXPECT_EQ(v->ground->cell_source(cells[0]), -1);
    EXPECT_EQ(v->ground->cell_atlas(cells[1]), wm::T_CRAFT);
    EXPECT_EQ(v->ground->cell_alt(cells[1]), 0);
  }
}

// Describes one building as found in the tiles. Rows grow downward, so top is the smallest row it
// reaches.
struct Building {
  int x0, x1;  // first and last column
  int top;
};

// Runs of columns holding building tiles above the terrain.
std::vector<Building> buildings_of(game::World& w, int cx) {
  std::vector<Building> out;
  for (int x = cx * 64; x < cx * 64 + 64; ++x) {
    // A building stands on its first column's surface row, so a column of its footprint one row
    // lower shows it from the row above its own surface.
    int y0 = w.terrain._get_surface_y_at(x);
    // Looks one row higher when the surface row holds no building tile; if that row has none
    // either, the column is free and is skipped.
    if (!building_alt(w.ground->cell_alt({x, y0}))) --y0;
    if (!building_alt(w.ground->cell_alt({x, y0}))) continue;
    int top = y0;
    while (building_alt(w.ground->cell_alt({x, top - 1}))) --top;
    // A column next to the previous run extends it. Two buildings side by side would merge into
    // one entry, which the width check in the test below would expose if they were wider than 9
    // together.
    if (!out.empty() && out.back().x1 == x - 1) {
      out.back().x1 = x;
      out.back().top = std::min(out.back().top, top);
    } else {
      out.push_back({x, x, top});
    }
  }
  return out;
}

TEST(VorbleCity, BuildingsStandApartInsideTheChunkAndRaiseItsRectangle) {
  int total = 0;
  for (const auto& s : SEEDS) {
    auto w = seeded_world(s.ws, s.as);
    for (int cx : city_chunks(*w)) {
      SCOPED_TRACE(testing::Message() << s.ws << " chunk " << cx);
      w->terrain._generate_chunk({cx, 0});
      const std::vector<Building> bs = buildings_of(*w, cx);
      total += int(bs.size());
      // In a chunk without buildings highest keeps this huge value. The loop over the neighbours'
      // columns then runs zero times, and the expected rectangle top comes from the ground alone.
      int highest = 1 << 30, ground_top = 1 << 30;
      for (int x = cx * 64; x < cx * 64 + 64; ++x) ground_top = std::min(ground_top, w->terrain._get_surface_y_at(x));
      for (size_t i = 0; i < bs.size(); ++i) {
        EXPECT_GE(bs[i].x0, cx * 64 + 2);
        EXPECT_LE(bs[i].x1, cx * 64 + 63);
        EXPECT_LE(bs[i].x1 - bs[i].x0 + 1, 9) << "buildings never touch, so a run is one building";
        // Counts only the columns in between: a building ending at column 10 and the next starting
        // at 15 leave 11 to 14, which is the minimum of four.
        if (i) EXPECT_GE(bs[i].x0 - bs[i - 1].x1 - 1, 4) << "free columns between buildings";
        highest = std::min(highest, bs[i].top);
      }
      // Nothing of the city spills into the neighbours' columns.
      for (int y = highest - 2; y <= ground_top + 2; ++y) {
        EXPECT_FALSE(building_alt(w->ground->cell_alt({cx * 64 - 1, y})));
        EXPECT_FALSE(building_alt(w->ground->cell_alt({cx * 64 + 64, y})));
      }
      const eng::Rect2i r = w->terrain.state().chunk_rects.at({cx, 0});
      EXPECT_EQ(r.position.y, std::min(highest, ground_top));
    }
  }
  // Keeps the test from passing on worlds where hardly any building was placed.
  EXPECT_GT(total, 10);
}

TEST(VorbleCity, BushesKeepTheirSpacingAndTheirRowsEnterTheResult) {
  auto w = seeded_world(12345, 67890);
  std::vector<int> plain, vorble;
  // Replaces the real bush with one that notes its column, takes a number from the generator it is
  // given and reports a top row 50 above the surface, so that its effect on the rectangle can be
  // recognised.
  w->terrain.hooks.place_plain_bush_with_berries_at = [&](int x, int y0, eng::Rng& rng) {
    plain.push_back(x);
    rng.randi_range(1, 2);
    return y0 - 50;  // higher than any building
  };
  w->terrain.hooks.place_vorble_bush_at = [&](int x, int y0, eng::Rng&) {
    vorble.push_back(x);
    return y0;
  };
  int lowest_result = 1 << 30;
  for (int cx : city_chunks(*w)) {
    plain.clear();
    vorble.clear();
    w->terrain._generate_chunk({cx, 0});
    // The spacing is checked within each kind of bush, between starting columns; it says nothing
    // about the distance from a plain bush to a vorble one.
    for (const auto* list : {&plain, &vorble})
      for (size_t i = 1; i < list->size(); ++i) EXPECT_GE((*list)[i] - (*list)[i - 1], 9);
    if (!plain.empty()) {
      const int expect = w->terrain._get_surface_y_at(plain.front()) - 50;
      lowest_result = std::min(lowest_result, expect);
      // Only the first bush is worked out here. Another may stand on higher ground and raise the
      // rectangle further, hence at most and not equal.
      EXPECT_LE(w->terrain.state().chunk_rects.at({cx, 0}).position.y, expect);
    }
  }
  EXPECT_NE(lowest_result, 1 << 30) << "some city chunk asked for a plain bush";
}

TEST(VorbleCity, CityAndCanalChunksAreTheSameInAnyBuildOrder) {
  for (const auto& s : SEEDS) {
    SCOPED_TRACE(testing::Message() << s.ws);
    std::vector<int> order;
    {
      auto w = seeded_world(s.ws, s.as);
      for (int cx = 0; cx >= w->terrain._vorblemountain_left_threshold(); --cx) {
        const int b = w->terrain._biome_for_chunk({cx, 0});
        // The neighbours on both sides are included because tiles spilling over a border would
        // change their digests, not those of the chunk itself. Adjoining chunks add the same index
        // several times, which the sort and unique below clean up.
        if (b == wm::BIOME_VORBLECITY || b == wm::BIOME_QUARROW_CANAL) order.insert(order.end(), {cx, cx - 1, cx + 1});
      }
    }
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    // Builds a new world in the given order but always digests the same sorted list, so two
    // results differ only when the terrain does.
    auto digests = [&](const std::vector<int>& build) {
      auto w = seeded_world(s.ws, s.as);
      for (int cx : build) w->terrain._generate_chunk({cx, 0});
      std::map<int, uint64_t> out;
      for (int cx : order) out[cx] = terrain_test::chunk_digest(*w, cx);
      return out;
    };
    const auto forward = digests(order);
    EXPECT_EQ(digests(std::vector<int>(order.rbegin(), order.rend())), forward);
    std::vector<int> shuffled = order;
    eng::Rng rng(uint64_t(s.ws) + 5);
    rng.shuffle(shuffled);
    EXPECT_EQ(digests(shuffled), forward);
  }
}

TEST(VorbleCity, OtherBiomesGetNoCityOrCanalDecoration) {
  auto w = seeded_world(12345, 67890);
  w->terrain.hooks.spawn_trees_for_chunk = {};
  for (int cx : {0, -1, -2}) {
    ASSERT_NE(w->terrain._biome_for_chunk({cx, 0}), wm::BIOME_VORBLECITY);
    w->terrain._generate_chunk({cx, 0});
    // The result is an empty optional, not a row number, so there is no height that could be taken
    // for a roof or a bush.
    EXPECT_EQ(w->terrain._spawn_canal_or_city_plants_for_chunk({cx, 0}), std::nullopt);
  }
}

}  // namespace
