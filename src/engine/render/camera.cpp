// Camera enabling order and smoothing.
#include "engine/render/camera.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/render/viewport.hpp"

namespace eng {

// Cameras report to the viewport when enabled or disabled inside the tree; outside it only the
// flag is stored, and enter_tree reports it later. update moves the smoothed centre, which
// screen_center and so view_rect use while smoothing is on.
void Camera::set_enabled(bool on) {
  enabled_ = on;
  if (!is_inside_tree()) return;
  if (on)
    ctx().viewport().camera_enabled(this);
  else
    ctx().viewport().camera_gone(this);
}

bool Camera::is_current() const { return is_inside_tree() && ctx().viewport().current_camera() == this; }

void Camera::enter_tree() {
  if (enabled_) ctx().viewport().camera_enabled(this);
}

void Camera::exit_tree() {
  if (Context* c = ctx_ptr()) c->viewport().camera_gone(this);
}

Vec2 Camera::screen_center() const {
  if (smoothing && smoothed_) return *smoothed_;
  return global_position();
}

void Camera::reset_smoothing() { smoothed_ = global_position(); }

void Camera::update(double dt) {
  Vec2 target = global_position();
  // The first update, or one with smoothing off, snaps to the target, so later smoothing starts
  // from there.
  if (!smoothing || !smoothed_) {
    smoothed_ = target;
    return;
  }
  // At speed 5, a dt of 0.1 covers half the remaining distance; the clamp prevents overshoot from
  // 0.2 up.
  double t = std::clamp(smoothing_speed * dt, 0.0, 1.0);
  *smoothed_ += (target - *smoothed_) * t;
}

Rect2 Camera::view_rect(Vec2i vs) const {
  Vec2 half{vs.x * 0.5 / (zoom.x != 0 ? zoom.x : 1), vs.y * 0.5 / (zoom.y != 0 ? zoom.y : 1)};
  return {screen_center() - half, half * 2.0};
}

Rect2 Camera::view_rect() const {
  return view_rect(is_inside_tree() ? ctx().viewport().size() : Vec2i{1280, 720});
}

}  // namespace eng
