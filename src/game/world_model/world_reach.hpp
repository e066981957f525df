// The world's reach: the cells and positions a world can hold. What a peer sends or a file holds beyond it
// is hostile or damaged, and is refused (cells, chunks) or clamped (positions) before it is used.
#pragma once
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/types.hpp"
#include "game/world_model/tiles.hpp"

namespace world_model {

// Cells with |x| and |y| below this. Far beyond any place a player walks to (a quarter of a million chunks
// either side), and far inside the int range, so cell and chunk arithmetic never overflows.
inline constexpr int WORLD_REACH_CELLS = 1 << 24;
inline constexpr double WORLD_REACH_PX = double(WORLD_REACH_CELLS) * CELL_SIZE_PX;
inline constexpr int WORLD_REACH_CHUNKS = WORLD_REACH_CELLS / CHUNK_SIZE;

constexpr bool cell_in_reach(Cell c) {
  return c.x > -WORLD_REACH_CELLS && c.x < WORLD_REACH_CELLS && c.y > -WORLD_REACH_CELLS && c.y < WORLD_REACH_CELLS;
}

constexpr bool chunk_in_reach(ChunkCoord cc) {
  return cc.x > -WORLD_REACH_CHUNKS && cc.x < WORLD_REACH_CHUNKS && cc.y == 0;
}

inline bool position_in_reach(eng::Vec2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < WORLD_REACH_PX && std::abs(p.y) < WORLD_REACH_PX;
}

// A finite position moved to the nearest point within reach; nothing for a non-finite one.
inline std::optional<eng::Vec2> clamp_to_reach(eng::Vec2 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  // Just inside the bound, so the clamped point's cell is within reach as well.
  constexpr double LIMIT = WORLD_REACH_PX - CELL_SIZE_PX;
  return eng::Vec2{std::clamp(p.x, -LIMIT, LIMIT), std::clamp(p.y, -LIMIT, LIMIT)};
}

}  // namespace world_model
