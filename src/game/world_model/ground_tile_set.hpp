// The world's one tile set: the procedural (or packaged) 8 x 8 atlas with the game's collision table.
#pragma once
#include <memory>

#include "engine/render/texture.hpp"
#include "engine/tiles/tile_set.hpp"

namespace eng {
class Assets;
}

namespace world_model {

// Builds the tile set over the atlas picture (none yet: the world gives it one when it starts); every tile gets
// the game's alternatives and collision flags.
std::shared_ptr<eng::TileSet> make_ground_tile_set(std::shared_ptr<eng::Texture> atlas = nullptr);

}  // namespace world_model
