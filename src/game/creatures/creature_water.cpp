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

int GroundGrid::column(double world_x) const {
  const double d = world_x - origin.x;
  return layer->local_to_column(scale.x != 0 ? d / scale.x : 0);
}

int GroundGrid::row(double world_y) const {
  const double d = world_y - origin.y;
  return layer->local_to_row(scale.y != 0 ? d / scale.y : 0);
}

// An empty cell's atlas coordinates are (-1, -1), never water's: one lookup tells both.
bool is_water_cell(const eng::TileLayer& layer, eng::Vec2i c) { return layer.cell_atlas(c) == world_model::T_WATER; }

double submerged_fraction(const GroundGrid& ground, eng::Vec2 origin, const WaterProbe& probe) {
  if (!ground.layer || probe.steps <= 0) return 0.0;
  // A cell's column follows from x alone and its row from y alone, so the three columns are found once and
  // each row's cell row once. The probe is smaller than a cell: a row in the cell row of the one before counts
  // as that one did, and a column repeated within a row is asked once.
  const double xs[3] = {origin.x - probe.half_width, origin.x, origin.x + probe.half_width};
  int cols[3];
  for (int j = 0; j < 3; ++j) cols[j] = ground.column(xs[j]);
  int counted = 0;
  std::optional<int> prev_row;
  bool prev_wet = false;
  for (int i = 0; i < probe.steps; ++i) {
    const double t = probe.steps == 1 ? 0.5 : double(i) / double(probe.steps - 1);
    const double y = origin.y + probe.top + (probe.bottom - probe.top) * t;
    const int row = ground.row(y);
    if (row != prev_row) {
      prev_row = row;
      prev_wet = is_water_cell(*ground.layer, {cols[0], row}) ||
                 (cols[1] != cols[0] && is_water_cell(*ground.layer, {cols[1], row})) ||
                 (cols[2] != cols[1] && cols[2] != cols[0] && is_water_cell(*ground.layer, {cols[2], row}));
    }
    if (prev_wet) ++counted;
  }
  return double(counted) / double(probe.steps);
}

namespace {

std::optional<double> scan(const GroundGrid& ground, eng::Vec2 origin, double start, double dir) {
  if (!ground.layer) return std::nullopt;
  // Samples half a block apart down one column: a sample in the row of the one before it (which was water) is
  // water too.
  const int column = ground.column(origin.x);
  std::optional<int> last_wet;
  for (double d = 0; d <= WATER_SCAN_RANGE_PX; d += WATER_SCAN_STEP_PX) {
    const double y = origin.y + dir * (start + d);
    const int row = ground.row(y);
    if (last_wet && *last_wet == row) continue;
    if (!is_water_cell(*ground.layer, {column, row})) return y - dir * WATER_SCAN_EDGE_PX;
    last_wet = row;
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
