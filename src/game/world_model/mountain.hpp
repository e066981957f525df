// The sizes of Vorble Mountain's shape: how its columns are reshaped and capped.
#pragma once

namespace world_model {

inline constexpr int SEAL_DEPTH = 8;
inline constexpr int MOUNTAIN_SEAM_LOCK = 24;
inline constexpr int MOUNTAIN_SEAM_MAX = 96;
inline constexpr int PULL_UP_CLEAR_ROWS = 6;
inline constexpr double VORBLE_MTN_SNOW_FRAC = 0.22;
inline constexpr double VORBLE_MTN_DARK_FRAC = 0.45;
inline constexpr int VORBLE_MTN_SNOW_THICK = 5;
inline constexpr int VORBLE_MTN_DARK_THICK = 7;
inline constexpr int VORBLE_MTN_VORBLE_THICK = 4;

// The cap a mountain column gets: its item and how many cells from the surface down.
struct MountainCap {
  int item;
  int cells;
};
// By the column's unrounded profile share h (0 at the band's ends, 1 in its middle).
MountainCap mountain_cap_for_share(double h);

}  // namespace world_model
