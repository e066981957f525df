// Falling sand on a host and a joiner over loopback: the speed curve of one grain, a column that collapses
// from the bottom, what holds a grain, the floor under the world, the queue's budget, and resting cells kept
// by a save.
#include "game/interaction/falling_sand.hpp"

#include <gtest/gtest.h>

#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/world_screen.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/world_model/items.hpp"

namespace {

using namespace hosting_test;
using namespace world_model;

constexpr int X = 5;
constexpr int TOP = -60;  // far above the surface near column 0

// The row of the sand grain in column x between rows from and to on a peer, or none.
std::optional<int> sand_row(game::World& w, int x, int from, int to) {
  for (int y = from; y <= to; ++y)
    if (w.sand._is_sand_cell({x, y})) return y;
  return std::nullopt;
}

TEST(FallingSand, AGrainOverADugHoleFallsWithTheSpeedCurveAndRestsOnEveryPeer) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& client = join(h, "c");
  ASSERT_TRUE(h.run_until([&] { return has_players(client, 2) && world(client)->terrain.state().world_inited; }));
  h.frames(10);
  game::World& w = *world(host);
  const Cell sand{X, TOP}, log{X, TOP + 1}, floor{X, TOP + 13};
  w.edits.broadcast_set_cell(floor, T_STONE);
  w.edits.broadcast_set_cell(log, T_LOG);
  w.edits.broadcast_set_cell(sand, T_SURFACE_VARIANTS_SAND[1]);
  EXPECT_EQ(w.sand.queued(), 0u);  // resting on the log
  ASSERT_TRUE(w.breaking._server_break_cell(log, game::hosting::SERVER_ID, ITEM_NONE));
  // One step at a time, without frames, so nothing else steps the sand.
  std::vector<int> rows;
  for (int step = 0; step < 10; ++step) {
    w.sand._tick_falling_sand();
    rows.push_back(sand_row(w, X, TOP, TOP + 13).value_or(-999) - TOP);
  }
  // Speeds 0.4, 0.7, 1.0, 1.3, 1.6, 1.9, 2.2, 2.5, 2.8: progress 0.4, 1.1, 1.1, 1.4, 2.0, 1.9, 3.1,
  // 2.6, 3.4 cells; it lands on the stone in the ninth step.
  const std::vector<int> expected{0, 1, 2, 3, 5, 6, 9, 11, 12, 12};
  EXPECT_EQ(rows, expected);
  const Cell rest{X, TOP + 12};
  EXPECT_EQ(w.ground->cell_atlas(rest), T_SURFACE_VARIANTS_SAND[1]);  // the look stays
  EXPECT_FALSE(w.sand.speed_at(rest));
  EXPECT_EQ(w.sand.queued(), 0u);
  EXPECT_EQ(w.terrain.state().cell_overrides.at(rest), T_SURFACE_VARIANTS_SAND[1]);
  EXPECT_TRUE(w.terrain.state().removed_cells.contains(sand));
  // The joiner saw every move as an erase and a set, and ends with the same column.
  h.frames(20);
  game::World& cw = *world(client);
  EXPECT_EQ(sand_row(cw, X, TOP, TOP + 13), std::optional<int>(TOP + 12));
  EXPECT_EQ(cw.terrain.state().cell_overrides.at(rest), T_SURFACE_VARIANTS_SAND[1]);
  EXPECT_TRUE(cw.terrain.state().removed_cells.contains(sand));
  // The save keeps the resting cell: the world loaded again shows the sand where it came to rest.
  game::leave_to_lobby(*host.ctx);
  Instance& again = h.add_instance("host");
  again.net().create_server(0, 4, "127.0.0.1");
  set_session(again, "Alpha", false);
  game::open_world_screen(*again.ctx);
  ASSERT_TRUE(world(again));
  EXPECT_EQ(world(again)->terrain.state().cell_overrides.at(rest), T_SURFACE_VARIANTS_SAND[1]);
  EXPECT_EQ(world(again)->ground->cell_atlas(rest), T_SURFACE_VARIANTS_SAND[1]);
  EXPECT_EQ(world(again)->ground->cell_source(sand), -1);
}

TEST(FallingSand, WhatHoldsAGrainAndWhatWakesIt) {
  Harness h(opts());
  Instance& host = host_world(h);
  h.frames(2);
  game::World& w = *world(host);
  // Through the world's own fixed-rate step.
  auto settle = [&] { h.frames(60); };
  // Over water and cave wall a grain stays; beside a hole it does not slide.
  w.edits.broadcast_set_cell({X, TOP + 1}, T_WATER);
  w.edits.broadcast_set_cell({X, TOP}, T_MID_SAND);
  w.edits.broadcast_set_cell({X + 2, TOP + 1}, T_CAVESTONE);
  w.edits.broadcast_set_cell({X + 2, TOP}, T_MID_SAND);
  settle();
  EXPECT_TRUE(w.sand._is_sand_cell({X, TOP}));
  EXPECT_TRUE(w.sand._is_sand_cell({X + 2, TOP}));
  EXPECT_FALSE(w.sand._is_sand_cell({X + 1, TOP}));
  // Sand put over a hole falls; a column over a removed cell collapses from the bottom and stacks up.
  const int col = X + 4, ground_row = TOP + 20;
  w.edits.broadcast_set_cell({col, ground_row}, T_STONE);
  w.edits.broadcast_set_cell({col, TOP + 5}, T_LOG);
  for (int y = TOP + 4; y >= TOP; --y) w.edits.broadcast_set_cell({col, y}, T_MID_SAND);
  EXPECT_EQ(w.sand.queued(), 0u);
  w.edits.broadcast_erase_cell({col, TOP + 5});
  settle();
  for (int y = ground_row - 5; y < ground_row; ++y) EXPECT_TRUE(w.sand._is_sand_cell({col, y})) << y;
  EXPECT_FALSE(w.sand._is_sand_cell({col, ground_row - 6}));
  // A grain put over the world's floor stops at it instead of falling through the abyss.
  const int deepest = BASE_SURFACE_Y + FILL_DEPTH;
  const int far = 100000;  // a column no chunk generated
  w.edits.broadcast_set_cell({far, deepest - 3}, T_MID_SAND);
  settle();
  EXPECT_TRUE(w.sand._is_sand_cell({far, deepest - 1}));
  EXPECT_EQ(w.sand.queued(), 0u);
}

TEST(FallingSand, AStepLooksAtFourHundredQueuedCellsOldestFirst) {
  Harness h(opts());
  Instance& host = host_world(h);
  h.frames(2);
  game::World& w = *world(host);
  // 500 grains in the air over empty cells, each woken as it is set.
  for (int i = 0; i < 500; ++i) w.edits.broadcast_set_cell({X + i, TOP - 30}, T_MID_SAND);
  EXPECT_EQ(w.sand.queued(), 500u);
  w.sand._tick_falling_sand();
  // The first 400 were looked at (and queued again behind the 100 left); none moved yet at 0.4.
  EXPECT_EQ(w.sand.queued(), 500u);
  EXPECT_NEAR(*w.sand.speed_at({X, TOP - 30}), 0.4, 1e-9);
  EXPECT_NEAR(*w.sand.speed_at({X + 399, TOP - 30}), 0.4, 1e-9);
  EXPECT_NEAR(*w.sand.speed_at({X + 400, TOP - 30}), 0.1, 1e-9);
}

}  // namespace
