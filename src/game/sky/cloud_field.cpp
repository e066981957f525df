// The drifting clouds.
#include "game/sky/cloud_field.hpp"

#include <string>
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "game/sky/chunk_clouds.hpp"

namespace game {

namespace {
// Keeps a fixed set of cloud sprites moving between a parked pool and an active list. ready()
// makes them all, scatters some around the view and starts a chain of timers, each of which spawns
// one cloud to the right and arms the next. update() moves the active clouds and parks those that
// leave the allowed area, so no sprite is created after ready(). The speeds run parallel to the
// active list, and both must be added to and erased from together.
void park(eng::Sprite* s) {
  s->visible = false;
  s->set_update_enabled(false);
}
}  // namespace

void CloudField::ready() {
  for (int i = 0; i < pool_size; ++i) {
    // A name of its own: a shared one made the tree warn in the log for every sprite of the pool.
    auto* s = make_child<eng::Sprite>("Cloud" + std::to_string(i), ctx().assets().texture(sky::CLOUD_TEXTURE_PATHS[0]));
    s->modulate.a = float(base_alpha);
    park(s);
    pool_.push_back(s);
  }
  const double cx = visible_rect().center().x;
  const double half = initial_scatter_span_x / 2;
  // With the default pool of 48 this uses 28 sprites and leaves 20 for the timer.
  for (int i = 0; i < std::min(pool_size, INITIAL_SCATTER); ++i) _spawn_into(cx - half, cx + half);
  _arm_spawn_timer();
}

eng::Rect2 CloudField::visible_rect() const {
  if (eng::Camera* cam = ctx().viewport().current_camera()) return cam->view_rect();
  const eng::Vec2 view = ctx().viewport().size().to_vec2();
  return {global_position() - view * 0.5, view};
}

double CloudField::speed_of(const eng::Sprite* s) const {
  for (size_t i = 0; i < active_.size(); ++i)
    if (active_[i] == s) return speeds_[i];
  return 0;
}

double CloudField::_find_fair_x(double xl, double xr) {
  eng::Rng& rng = ctx().rng();
  // Scores are distances and so at least 0; starting at -1 lets the first candidate replace `xl`.
  double best = xl, best_score = -1;
  for (int k = 0; k < std::max(1, max_spawn_attempts); ++k) {
    const double x = rng.randf_range(xl, xr);
    // With no active clouds the score stays infinite and the first draw is accepted.
    double score = std::numeric_limits<double>::infinity();
    for (const eng::Sprite* s : active_) score = std::min(score, std::abs(s->position.x - x));
    if (score >= min_x_gap_px) return x;
    if (score > best_score) best = x, best_score = score;
  }
  // For a gap of 1400, if every draw falls short and the best scores are 300, 900 and 600, the x
  // that scored 900 is returned.
  return best;
}

void CloudField::_spawn_into(double xl, double xr) {
  // With every sprite in use the spawn is skipped, but the timer chain goes on.
  if (pool_.empty()) return;
  eng::Rng& rng = ctx().rng();
  eng::Sprite* s = pool_.back();
  pool_.pop_back();
  const auto tex = size_t(rng.randi_range(0, int64_t(sky::CLOUD_TEXTURE_PATHS.size()) - 1));
  s->texture = ctx().assets().texture(sky::CLOUD_TEXTURE_PATHS[tex]);
  const double sc = rng.randf_range(scale_min, scale_max);
  s->scale = {sc, sc};
  s->modulate.a = float(base_alpha);
  // Bigger clouds drift faster, as if nearer.
  const double span = scale_max - scale_min;
  // The factor runs from 0.7 to 1.2: with scales 0.7 to 1.4, a scale of 1.05 gives 0.95. Equal
  // scale limits would divide by zero, so they give 0.7.
  const double factor = 0.7 + 0.5 * (span != 0 ? (sc - scale_min) / span : 0.0);
  const double speed = rng.randf_range(speed_min, speed_max) * factor;
  // Must come before the sprite joins active_, or its old position would count as a neighbour.
  const double x = _find_fair_x(xl, xr);
  s->position = {x, rng.randf_range(y_min, y_max)};
  s->visible = true;
  s->set_update_enabled(true);
  active_.push_back(s);
  speeds_.push_back(speed);
}

void CloudField::_arm_spawn_timer() {
  auto timer = tree().create_timer(ctx().rng().randf_range(min_spawn_s, max_spawn_s));
  // The connection dies with the field, which ends the chain.
  timer->timeout.connect(
      [this] {
        const double right = visible_rect().end().x;
        _spawn_into(right + 0.1 * spawn_horizon_x, right + spawn_horizon_x);
        _arm_spawn_timer();
      },
      lifetime());
}

void CloudField::update(double dt) {
  if (active_.empty()) return;
  const eng::Rect2 r = visible_rect();
  // Reaches past the farthest timed spawn, so a new cloud is not parked at once: by default spawns
  // lie 2000 to 20000 beyond the right edge and the limit is 22000.
  const double margin = spawn_horizon_x + 0.1 * spawn_horizon_x;
  const double left = r.position.x - margin, right = r.end().x + margin;
  const double top = y_min - KILL_MARGIN_Y, bottom = y_max + KILL_MARGIN_Y;
  for (size_t i = 0; i < active_.size();) {
    eng::Sprite* s = active_[i];
    s->position.x += speeds_[i] * dt;
    const eng::Vec2 p = s->position;
    if (p.x < left || p.x > right || p.y < top || p.y > bottom) {
      park(s);
      pool_.push_back(s);
      // The next cloud slides into index i, so i advances only when nothing was erased.
      active_.erase(active_.begin() + long(i));
      speeds_.erase(speeds_.begin() + long(i));
    } else {
      ++i;
    }
  }
}

}  // namespace game
