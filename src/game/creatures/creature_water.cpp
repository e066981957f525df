// Water probes over the tile layer.
#include "game/creatures/creature_water.hpp"

#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/tiles.hpp"

namespace game::creatures {

GroundGrid::GroundGrid(const eng::TileLayer* l) : layer(l) {
  if (!l) return;
  origin = l->global_position();
  scale = l->global_scale();
}

eng::Vec2i GroundGrid::cell(eng::Vec2 world) const {
  const eng::Vec2 d = world - origin;
  return layer->local_to_cell({scale.x != 0 ? d.x / scale.x : 0, scale.y != 0 ? d.y / scale.y : 0});
}

bool is_water_at(const GroundGrid& ground, eng::Vec2 world_pos) {
  if (!ground.layer) return false;
  const eng::Vec2i c = ground.cell(world_pos);
  return ground.layer->cell_source(c) >= 0 && ground.layer->cell_atlas(c) == world_model::T_WATER;
}

double submerged_fraction(const GroundGrid& ground, eng::Vec2 origin, const WaterProbe& probe) {
  if (!ground.layer || probe.steps <= 0) return 0.0;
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

std::optional<double> scan(const GroundGrid& ground, eng::Vec2 origin, double start, double dir) {
  if (!ground.layer) return std::nullopt;
  for (double d = 0; d <= WATER_SCAN_RANGE_PX; d += WATER_SCAN_STEP_PX) {
    const double y = origin.y + dir * (start + d);
    if (!is_water_at(ground, {origin.x, y})) return y - dir * WATER_SCAN_EDGE_PX;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> water_surface_above(const GroundGrid& ground, eng::Vec2 origin, double start) {
  return scan(ground, origin, start, -1.0);
}

std::optional<double> water_bottom_below(const GroundGrid& ground, eng::Vec2 origin, double start) {
  return scan(ground, origin, start, 1.0);
}

}  // namespace game::creatures
