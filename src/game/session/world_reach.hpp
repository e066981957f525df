// The world's reach: the cells, chunks and positions a world can hold. What a peer sends or a file holds
// beyond it is hostile or damaged, and is refused (cells, chunks) or clamped (positions) before it is used.
// Kept here, below every subsystem, so that save files and messages alike are checked against one bound.
#pragma once
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/types.hpp"

namespace game {

// Cells with |x| and |y| below this: far beyond any place a player walks to (a quarter of a million chunks
// either side), and far inside the int range, so that cell and chunk arithmetic never overflows.
inline constexpr int WORLD_REACH_CELLS = 1 << 24;
inline constexpr int WORLD_REACH_CHUNKS = 1 << 18;  // WORLD_REACH_CELLS over the chunk width (checked where both meet)
// Positions in pixels with |x| and |y| below this. Any cell size of 64 pixels or more puts every position in
// reach inside a cell in reach.
inline constexpr double WORLD_REACH_PX = double(1 << 30);
// Where a clamped position lands: just inside the bound.
inline constexpr double WORLD_EDGE_PX = WORLD_REACH_PX - 1.0;

constexpr bool cell_in_reach(eng::Vec2i c) {
  return c.x > -WORLD_REACH_CELLS && c.x < WORLD_REACH_CELLS && c.y > -WORLD_REACH_CELLS && c.y < WORLD_REACH_CELLS;
}

// Chunks are (cx, 0).
constexpr bool chunk_in_reach(eng::Vec2i cc) {
  return cc.x > -WORLD_REACH_CHUNKS && cc.x < WORLD_REACH_CHUNKS && cc.y == 0;
}

inline bool position_in_reach(eng::Vec2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < WORLD_REACH_PX && std::abs(p.y) < WORLD_REACH_PX;
}

// A finite position moved to the nearest point within reach; nothing for a non-finite one.
inline std::optional<eng::Vec2> clamp_to_reach(eng::Vec2 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  return eng::Vec2{std::clamp(p.x, -WORLD_EDGE_PX, WORLD_EDGE_PX), std::clamp(p.y, -WORLD_EDGE_PX, WORLD_EDGE_PX)};
}

}  // namespace game
