// The interaction subsystem's share of the world's state on one machine.
#pragma once
#include <unordered_map>

#include "game/world_model/terrain.hpp"

namespace game::interaction {

struct InteractionState {
  // This machine's own mining progress per cell, 0 … 1; nothing of it travels.
  std::unordered_map<world_model::Cell, double, eng::Vec2iHash> _break_progress;
  double _mining_dust_cd = 0;
  double _mining_sfx_cd = 0;
  // Host: cells no break may touch while a crystal's blast runs.
  world_model::CellSet _protected_cells;
};

}  // namespace game::interaction
