// The falling-sand step, the single move and the wakes after tile changes.
#include "game/interaction/falling_sand.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/interaction/tile_edits.hpp"

namespace game::interaction {

using namespace world_model;

namespace {
// A queue of awake cells drives the simulation, and a map beside it keeps each falling grain's
// speed and progress. Tile changes wake grains, the step takes a batch and moves them down through
// ordinary tile edits, and those edits wake the grains above in turn. Grains still in the air are
// queued again, while landed ones lose their motion.
Cell below(Cell c) { return {c.x, c.y + 1}; }
Cell above(Cell c) { return {c.x, c.y - 1}; }
}  // namespace

bool FallingSand::is_host() const { return world_.is_inside_tree() && world_.ctx().net().is_server(); }

bool FallingSand::_is_sand_cell(Cell c) const {
  const eng::TileLayer* g = terrain_.ground();
  if (!g || g->cell_source(c) != SRC) return false;
  const AtlasCoords ac = g->cell_atlas(c);
  return ac == T_MID_SAND ||
         std::find(T_SURFACE_VARIANTS_SAND.begin(), T_SURFACE_VARIANTS_SAND.end(), ac) != T_SURFACE_VARIANTS_SAND.end();
}

bool FallingSand::_is_empty_cell(Cell c) const {
  const eng::TileLayer* g = terrain_.ground();
  // A negative source means no tile. The depth limit follows the column's own surface: with a
  // surface at 10 and a fill depth of 50, row 59 may be entered and row 60 may not.
  if (!g || g->cell_source(c) >= 0) return false;
  const auto& surfaces = terrain_.state().last_surface_y_for_x;
  const auto it = surfaces.find(c.x);
  const int surface = it == surfaces.end() ? BASE_SURFACE_Y : it->second;
  return c.y < surface + FILL_DEPTH;
}

void FallingSand::enqueue(Cell c) {
  // The set and the queue hold the same cells, and the insert result keeps a cell from being
  // queued twice.
  if (queued_.insert(c).second) queue_.push_back(c);
}

void FallingSand::_schedule_sand_settle_from(Cell c) {
  enqueue(c);
  // Waking a grain that is already falling leaves its speed alone, as try_emplace does nothing
  // when the entry exists.
  grains_.try_emplace(c);
}

void FallingSand::_land_sand_at(Cell c) {
  // Only the motion is forgotten; the tile stays, and a later fall begins at the start speed.
  grains_.erase(c);
}

std::optional<double> FallingSand::speed_at(Cell c) const {
  const auto it = grains_.find(c);
  return it == grains_.end() ? std::nullopt : std::optional<double>(it->second.speed);
}

bool FallingSand::_move_sand_down_at(Cell c) {
  const Cell b = below(c);
  if (!_is_sand_cell(c) || !_is_empty_cell(b)) {
    _land_sand_at(c);
    return false;
  }
  // The tile's look has to be read before the erase removes it.
  const AtlasCoords ac = terrain_.ground()->cell_atlas(c);
  // Both run here at once: the layer and the record already show the move, and the erase wakes the grain above.
  edits_.broadcast_erase_cell(c);
  edits_.broadcast_set_cell(b, ac);
  const auto it = grains_.find(c);
  const Grain g = it == grains_.end() ? Grain{} : it->second;
  _land_sand_at(c);
  // Plain assignment is needed: setting the tile may already have woken this cell with a fresh
  // grain, which would slow the fall.
  grains_[b] = g;
  enqueue(b);
  enqueue(above(c));
  return true;
}

void FallingSand::_tick_falling_sand(int max_cells) {
  if (!is_host() || queue_.empty()) return;
  // What the moves below add to the queue waits for a later step.
  std::vector<Cell> taken;
  const size_t n = std::min(queue_.size(), size_t(std::max(0, max_cells)));
  taken.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    taken.push_back(queue_.front());
    // Leaving the set together with the queue lets a cell be queued again by moves in this same
    // step.
    queued_.erase(queue_.front());
    queue_.pop_front();
  }
  for (const Cell s : taken) {
    if (!_is_sand_cell(s)) {
      _land_sand_at(s);
      continue;
    }
    const auto it = grains_.find(s);
    const Grain g = it == grains_.end() ? Grain{} : it->second;
    const double speed = std::min(SAND_MAX_SPEED_CPS, g.speed + SAND_GRAVITY_CPS);
    // A new grain goes from speed 0.1 to 0.4 with progress 0.4. The next step gives 0.7 and 1.1,
    // so it drops one cell and carries 0.1 over.
    double progress = g.progress + speed;
    Cell c = s;
    int moves = 0;
    while (progress >= 1 && moves < SAND_MAX_STEPS_PER_TICK) {
      if (!_move_sand_down_at(c)) break;
      ++moves;
      c = below(c);
      progress -= 1;
      if (!_is_empty_cell(below(c))) break;
    }
    if (!_is_sand_cell(c)) continue;
    if (_is_empty_cell(below(c))) {
      // The move carried the old speed along, so the new values are stored here, also when the
      // grain has not yet gone a full cell.
      grains_[c] = {speed, progress};
      enqueue(c);
    } else {
      _land_sand_at(c);
    }
  }
}

void FallingSand::on_cell_set(Cell c) {
  if (!is_host()) return;
  if (_is_sand_cell(c) && _is_empty_cell(below(c))) _schedule_sand_settle_from(c);
  // The grain above is woken whatever was set; if it turns out to be supported, the next step
  // lands it.
  if (_is_sand_cell(above(c))) _schedule_sand_settle_from(above(c));
}

void FallingSand::on_cell_erased(Cell c) {
  if (!is_host()) return;
  if (_is_sand_cell(above(c))) _schedule_sand_settle_from(above(c));
}

}  // namespace game::interaction
