// What a creature measures of the water around it, from the world's tile layer: how much of its probe is
// submerged, and where the water's surface above and its bottom below lie.
#pragma once
#include <optional>

#include "engine/core/types.hpp"

namespace eng {
class TileLayer;
}

namespace game::creatures {

// The tile layer with its transform taken once (a step asks it for many cells).
struct GroundGrid {
  const eng::TileLayer* layer = nullptr;
  eng::Vec2 origin;
  eng::Vec2 scale{1, 1};
  explicit GroundGrid(const eng::TileLayer* l = nullptr);
  eng::Vec2i cell(eng::Vec2 world) const;
  // One axis of `cell`: the column of a world x, the row of a world y.
  int column(double world_x) const;
  int row(double world_y) const;
};

// Sample rows evenly spaced from `top` to `bottom` below the origin; a row counts when any of three points on
// it (half_width left, centre, half_width right) lies in water.
struct WaterProbe {
  double half_width;
  double top, bottom;
  int steps;
};

inline constexpr double WATER_SCAN_STEP_PX = 37.0;   // half a block
inline constexpr double WATER_SCAN_RANGE_PX = 740.0;  // ten blocks
inline constexpr double WATER_SCAN_EDGE_PX = 18.5;    // from a dry sample back to the water's edge

// Whether the layer holds water at the cell.
bool is_water_cell(const eng::TileLayer& layer, eng::Vec2i c);
// 0 … 1; 0 without a tile layer.
double submerged_fraction(const GroundGrid& ground, eng::Vec2 origin, const WaterProbe& probe);
// From `start` px above the origin upward: the first dry sample's y + 18.5; none when every sample is water.
std::optional<double> water_surface_above(const GroundGrid& ground, eng::Vec2 origin, double start);
// From `start` px below the origin downward: the first dry sample's y − 18.5; none when every sample is water.
std::optional<double> water_bottom_below(const GroundGrid& ground, eng::Vec2 origin, double start);

}  // namespace game::creatures
