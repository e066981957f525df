// The world's fixed clouds: one or two per generated chunk, placed by the chunk's seed so every peer agrees.
#pragma once
#include <array>
#include <utility>

#include "game/world_model/tiles.hpp"

namespace world_model {
class Terrain;
class WorldAssets;
}  // namespace world_model

namespace game::sky {

inline constexpr int CLOUDS_PER_CHUNK_MIN = 1;
inline constexpr int CLOUDS_PER_CHUNK_MAX = 3;
inline constexpr int MAX_CLOUDS_PER_CHUNK = 2;
inline constexpr double CLOUD_MIN_SEPARATION = 500.0;
inline constexpr double CLOUD_X_PADDING = 64.0;
inline constexpr double CLOUD_Y_MIN = 2000.0, CLOUD_Y_MAX = 2800.0;
inline constexpr double CLOUD_ALPHA = 0.6;
inline constexpr double CLOUD_SCALE_MIN = 0.9, CLOUD_SCALE_MAX = 1.3;
inline constexpr int CLOUD_X_TRIES = 12;
inline constexpr int CLOUD_LIGHT_MASK = 2;
inline constexpr std::array<const char*, 3> CLOUD_TEXTURE_PATHS = {"cloud1.png", "cloud2.png", "cloud3.png"};

// World x of the centre of the chunk's first column and of the next chunk's first column.
std::pair<double, double> chunk_world_x_bounds(const world_model::Terrain& terrain, world_model::ChunkCoord cc);

// Adds the chunk's clouds under the world's clouds layer and lists them in the terrain's chunk_clouds; their
// pictures come through the world's asset cache.
void spawn_clouds_for_chunk(world_model::Terrain& terrain, world_model::ChunkCoord cc,
                            world_model::WorldAssets& assets);

}  // namespace game::sky
