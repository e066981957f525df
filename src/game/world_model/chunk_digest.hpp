// A fingerprint of the tiles in a rectangle, for comparing generated terrain between runs.
#pragma once
#include <cstdint>

#include "engine/core/types.hpp"

namespace eng {
class TileLayer;
}

namespace world_model {

// 64-bit FNV-1a over the rectangle's corners and then, column by column from the left and top
// to bottom in each, every cell's source, atlas x, atlas y and alternative (an empty cell: 0xFF
// four times).
uint64_t cells_digest(const eng::TileLayer& layer, eng::Rect2i rect);

}  // namespace world_model
