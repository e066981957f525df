// The plants' numbers: chances, spacings and trunk heights of every tree, cactus and bush.
#pragma once

namespace world_model {

// Rows decrease upward, so tops are merged with std::min; the value must stay above any real row
// so that one written cell replaces it.
inline constexpr int NO_PLANT_ROW = 1000000;  // a plants result when nothing was written

inline constexpr double TREE_BASE_PROB = 0.18;
inline constexpr int TREE_MIN_SPACING = 20, TREE_TRUNK_MIN = 3, TREE_TRUNK_MAX = 4;
inline constexpr double SNOWY_TREE_BASE_PROB = 0.24;
inline constexpr int SNOWY_TREE_MIN_SPACING = 16, SNOWY_TREE_TRUNK_MIN = 5, SNOWY_TREE_TRUNK_MAX = 8;
inline constexpr double EVIL_TREE_BASE_PROB = 0.44;
inline constexpr int EVIL_TREE_MIN_SPACING = 8, EVIL_TREE_TRUNK_MIN = 5, EVIL_TREE_TRUNK_MAX = 9;
inline constexpr double EVIL_TREE_CLUSTER_CHANCE = 0.33;
// The offset must stay positive: the spawner checks only the chunk's right end before it indexes
// the surface rows with it.
inline constexpr int EVIL_TREE_CLUSTER_MIN_DX = 2, EVIL_TREE_CLUSTER_MAX_DX = 5;
// Cactus and desert bush share one roll per column: below 0.22 is a cactus, from 0.22 to below
// 0.40 a bush, anything higher nothing.
inline constexpr double CACTUS_BASE_PROB = 0.22;
inline constexpr int CACTUS_MIN_SPACING = 9, CACTUS_TRUNK_MIN = 2, CACTUS_TRUNK_MAX = 5;
inline constexpr double BUSH_BASE_PROB = 0.18;
inline constexpr int BUSH_MIN_SPACING = 7, BUSH_TRUNK_MIN = 1, BUSH_TRUNK_MAX = 2;
inline constexpr double VORBLE_PLAIN_BUSH_BASE_PROB = 0.18;
inline constexpr int VORBLE_PLAIN_BUSH_MIN_SPACING = 7, VORBLE_PLAIN_BUSH_TRUNK_MIN = 1,
                     VORBLE_PLAIN_BUSH_TRUNK_MAX = 2;
inline constexpr double BERRY_LEAF_CHANCE = 0.45;
inline constexpr double VORBLE_BUSH_BASE_PROB = 0.14;
inline constexpr int VORBLE_BUSH_MIN_SPACING = 7, VORBLE_BUSH_TRUNK_MIN = 1, VORBLE_BUSH_TRUNK_MAX = 2;
inline constexpr int TREE_STEEP_REJECT = 2;
inline constexpr int SLOPE_REJECT = 2;
// Tested only on cells at the full canopy radius, so the inner crown has no random gaps.
inline constexpr double CANOPY_BORDER_DROP = 0.35;

}  // namespace world_model
