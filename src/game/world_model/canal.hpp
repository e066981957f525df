// The water body between the desert and Vorbleland: its constants and the soft tiles it floods.
#pragma once
#include <array>
#include <span>
#include <vector>

#include "engine/core/rng.hpp"

#include "game/world_model/plants.hpp"
#include "game/world_model/tiles.hpp"

namespace world_model {

inline constexpr int CANAL_DEPTH_MIN = 8, CANAL_DEPTH_MAX = 14;  // rows from the surface to the raw bed
inline constexpr int CANAL_SMOOTH_RADIUS = 2;                    // the bed is a mean of 5 raw beds
inline constexpr int CANAL_CLEAR_HEIGHT = 6;                     // rows above the bed always flooded
inline constexpr int CANAL_CEILING_SHAVE = 2;                    // and two more above those
// The raw bed keeps at least this many rows below the chunk's top and above its last row.
inline constexpr int CANAL_BED_TOP_MARGIN = 3, CANAL_BED_BOTTOM_MARGIN = 5;
inline constexpr double CANAL_SIDE_SAND_PROB = 0.65;
inline constexpr int CANAL_LINES_MIN = 1, CANAL_LINES_MAX = 3;
inline constexpr int CANAL_LINE_LEN_MIN = 6, CANAL_LINE_LEN_MAX = 14;
inline constexpr int CANAL_LINE_START_MAX = 58;  // line starts lie at columns 1 … 58 of the chunk
inline constexpr double CANAL_BED_STONE_PROB = 0.22, CANAL_FIXED_ROW_STONE_PROB = 0.12;
// Below the last row of the chunk rectangle, the row of the vegetation step's decoration.
inline constexpr int CANAL_FIXED_ROW_LIFT = 2;

// Canal cacti share the desert cactus's numbers, scaled per decoration.
namespace canal {
using world_model::CACTUS_BASE_PROB;
using world_model::CACTUS_MIN_SPACING;
using world_model::CACTUS_TRUNK_MAX;
using world_model::CACTUS_TRUNK_MIN;
inline constexpr double BED_CACTUS_PROB = 0.9 * CACTUS_BASE_PROB;         // 0.198
inline constexpr double FIXED_ROW_CACTUS_PROB = 0.75 * CACTUS_BASE_PROB;  // 0.165
}  // namespace canal

// Soil, grass, leaves, logs and cacti: what the flood turns to water above the bed; stone,
// ores, cave wall and water stay standing in it.
inline constexpr std::array<AtlasCoords, 26> CANAL_SOFT_TILES{{
    T_MID, T_MID_SAND, T_MID_DARK, T_DEEP,
    T_SURFACE_VARIANTS[0], T_SURFACE_VARIANTS[1], T_SURFACE_VARIANTS[2], T_SURFACE_VARIANTS[3], T_SURFACE_VARIANTS[4],
    T_SURFACE_VARIANTS_SNOW[0], T_SURFACE_VARIANTS_SNOW[1], T_SURFACE_VARIANTS_SNOW[2], T_SURFACE_VARIANTS_SNOW[3],
    T_SURFACE_VARIANTS_DARK[0], T_SURFACE_VARIANTS_DARK[1], T_SURFACE_VARIANTS_DARK[2], T_SURFACE_VARIANTS_DARK[3],
    T_SURFACE_VARIANTS_SAND[0], T_SURFACE_VARIANTS_SAND[1], T_SURFACE_VARIANTS_SAND[2], T_SURFACE_VARIANTS_SAND[3],
    T_LEAVES, T_DARK_LEAVES, T_LOG, T_DARK_LOG, T_CACTUS,
}};

bool canal_soft_tile(AtlasCoords ac);
// The first draws of the canal pass: surface + depth per column, kept within the chunk
// rectangle's rows top + 3 … last - 5.
std::vector<int> canal_raw_beds(std::span<const int> surface, int top, int last, eng::Rng& rng);
// Each bed is the mean of the raw beds within the smoothing radius, the chunk's edge columns
// standing in for those beyond it; halves round away from zero.
std::vector<int> canal_smooth_beds(std::span<const int> raw);

}  // namespace world_model
