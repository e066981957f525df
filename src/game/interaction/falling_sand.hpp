// Falling sand, simulated by the host alone on the world's fixed-rate step: a grain whose cell below empties
// drops cell by cell with a growing speed until a tile holds it; every move is an ordinary erase and set of
// the tile edits, so every peer sees it and the edit record keeps where it rests.
#pragma once
#include <deque>
#include <unordered_map>

#include "game/world_model/terrain.hpp"

namespace eng {
class Node;
}

namespace game::interaction {

class TileEdits;

// Speeds in cells per fixed-rate step.
inline constexpr double SAND_START_SPEED_CPS = 0.1;
inline constexpr double SAND_GRAVITY_CPS = 0.3;
inline constexpr double SAND_MAX_SPEED_CPS = 3.0;
inline constexpr int SAND_MAX_STEPS_PER_TICK = 6;
inline constexpr int SAND_MAX_CELLS_PER_TICK = 400;

class FallingSand {
 public:
  FallingSand(eng::Node& world, world_model::Terrain& terrain, TileEdits& edits)
      : world_(world), terrain_(terrain), edits_(edits) {}

  bool _is_sand_cell(world_model::Cell c) const;
  // An empty cell the grain may enter. Below the deepest row generation fills lies the abyss: a grain never
  // falls into it, or it would fall (and broadcast, and grow the edit record) for ever.
  bool _is_empty_cell(world_model::Cell c) const;

  // Host: the grain in `c` wakes (queued; speed and progress kept when it has them).
  void _schedule_sand_settle_from(world_model::Cell c);
  // Host: one simulation step over at most `max_cells` queued cells, oldest first.
  void _tick_falling_sand(int max_cells = SAND_MAX_CELLS_PER_TICK);
  bool _move_sand_down_at(world_model::Cell c);
  void _land_sand_at(world_model::Cell c);

  // Host, after a tile change or erase was applied: the grains it wakes.
  void on_cell_set(world_model::Cell c);
  void on_cell_erased(world_model::Cell c);

  size_t queued() const { return queue_.size(); }
  // The speed of the grain in `c`, if it has one.
  std::optional<double> speed_at(world_model::Cell c) const;

 private:
  bool is_host() const;
  void enqueue(world_model::Cell c);

  eng::Node& world_;
  world_model::Terrain& terrain_;
  TileEdits& edits_;
  // `_sand_check`: a set that keeps the order cells were first put in.
  std::deque<world_model::Cell> queue_;
  world_model::CellSet queued_;
  // A falling grain's speed (cells a step) and the part of a cell it has gone since its last move.
  struct Grain {
    double speed = SAND_START_SPEED_CPS;
    double progress = 0;
  };
  std::unordered_map<world_model::Cell, Grain, eng::Vec2iHash> grains_;
};

}  // namespace game::interaction
