// Moving the host's local player around a real world screen, for the sky's world tests.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/assembly/world.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/player.hpp"
#include "game/world_model/tiles.hpp"

namespace world_walk {

using hosting_test::Harness;
using hosting_test::Instance;
using world_model::TILE_SIZE_PX;

inline game::Player* local(Instance& i) {
  return dynamic_cast<game::Player*>(hosting_test::hs(i).local_player.get());
}
// The stalking enemy kills by touch in the evil forest; walks that are about the sky keep it from coming.
inline void keep_the_stalking_enemy_away(game::World& w) {
  w.creatures.evil._evil_dovvin_respawn_at = std::numeric_limits<double>::infinity();
}
inline void seconds(Harness& h, double s, double dt) { h.frames(int(std::lround(s / dt))); }

// Keeps the local player at the top edge of the cell (x, row) for a while, as if standing there.
inline void hold_at(Harness& h, Instance& i, int x, int row, double s, double dt) {
  for (int k = 0; k < int(std::lround(s / dt)); ++k) {
    local(i)->cli_snap_teleport_to({(x + 0.5) * TILE_SIZE_PX, row * TILE_SIZE_PX - 27.0});
    h.frame();
  }
}

// Stands the local player on the cell (x, row), once the host has generated that column's chunk.
inline void stand_at(Harness& h, Instance& i, int x, int row) {
  const eng::Vec2 at{(x + 0.5) * TILE_SIZE_PX, (row - 1.0) * TILE_SIZE_PX};
  local(i)->cli_snap_teleport_to(at);
  const world_model::ChunkCoord cc{world_model::chunk_index_for_cell_x(x), 0};
  ASSERT_TRUE(h.run_until([&] { return hosting_test::world(i)->terrain.state().chunks.contains(cc); }, 60));
  local(i)->cli_snap_teleport_to(at);
  h.frame();
}

}  // namespace world_walk
