// Water probes over the tile layer.
#include "game/creatures/creature_water.hpp"

#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/tiles.hpp"

namespace game::creatures {

bool is_water_at(const eng::TileLayer* ground, eng::Vec2 world_pos) {
  if (!ground) return false;
  const eng::Vec2i c = ground->world_to_cell(world_pos);
  return ground->cell_source(c) >= 0 && ground->cell_atlas(c) == world_model::T_WATER;
}

double submerged_fraction(const eng::TileLayer* ground, eng::Vec2 origin, const WaterProbe& probe) {
  if (!ground || probe.steps <= 0) return 0.0;
  int counted = 0;
  for (int i = 0; i < probe.steps; ++i) {
    const double t = probe.steps == 1 ? 0.5 : double(i) / double(probe.steps - 1);
    const double y = origin.y + probe.top + (probe.bottom - probe.top) * t;
    for (double dx : {-probe.half_width, 0.0, probe.half_width})
      if (is_water_at(ground, {origin.x + dx, y})) {
        ++counted;
        break;
      }
  }
  return double(counted) / double(probe.steps);
}

namespace {

std::optional<double> scan(const eng::TileLayer* ground, eng::Vec2 origin, double start, double dir) {
  if (!ground) return std::nullopt;
  for (double d = 0; d <= WATER_SCAN_RANGE_PX; d += WATER_SCAN_STEP_PX) {
    const double y = origin.y + dir * (start + d);
    if (!is_water_at(ground, {origin.x, y})) return y - dir * WATER_SCAN_EDGE_PX;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> water_surface_above(const eng::TileLayer* ground, eng::Vec2 origin, double start) {
  return scan(ground, origin, start, -1.0);
}

std::optional<double> water_bottom_below(const eng::TileLayer* ground, eng::Vec2 origin, double start) {
  return scan(ground, origin, start, 1.0);
}

}  // namespace game::creatures
