// The drifting clouds: a pool of sprites spawned far ahead of the view that drift slowly left and
// return to the pool once far out of view. Each machine runs its own; nothing is shared.
#pragma once
#include <vector>

#include "engine/render/sprite.hpp"

namespace game {

class CloudField final : public eng::Entity2D {
 public:
  CloudField() : eng::Entity2D("clouds") {}

  int pool_size = 48;
  double initial_scatter_span_x = 80000.0;
  double spawn_horizon_x = 20000.0;
  double min_x_gap_px = 1400.0;
  int max_spawn_attempts = 16;
  double y_min = 2000.0, y_max = 2500.0;
  double min_spawn_s = 5.0, max_spawn_s = 15.0;
  double speed_min = -40.0, speed_max = -15.0;
  double scale_min = 0.7, scale_max = 1.4;
  double base_alpha = 0.92;

  static constexpr int INITIAL_SCATTER = 28;
  static constexpr double KILL_MARGIN_Y = 800.0;

  void ready() override;
  void update(double dt) override;

  // The world rectangle the field follows: the current camera's view, else the view's size around the field.
  eng::Rect2 visible_rect() const;
  // Up to max_spawn_attempts draws in [xl, xr]; the first at least min_x_gap_px from every active cloud,
  // else the one farthest from its nearest active cloud.
  double _find_fair_x(double xl, double xr);
  void _spawn_into(double xl, double xr);

  size_t active_count() const { return active_.size(); }
  size_t pooled_count() const { return pool_.size(); }
  const std::vector<eng::Sprite*>& active() const { return active_; }
  double speed_of(const eng::Sprite* s) const;

 private:
  void _arm_spawn_timer();

  std::vector<eng::Sprite*> pool_, active_;
  std::vector<double> speeds_;  // by active index
};

}  // namespace game
