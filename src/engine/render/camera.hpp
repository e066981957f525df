// The view onto the world layer: centre, zoom and optional smoothing; the last camera enabled is the current one.
#pragma once
#include <optional>

#include "engine/render/entity2d.hpp"

namespace eng {

class Camera : public Entity2D {
 public:
  explicit Camera(std::string name = "Camera") : Entity2D(std::move(name)) {}
  Vec2 zoom{1, 1};              // > 1 magnifies; 0.5 shows twice as far
  bool smoothing = false;
  double smoothing_speed = 5;   // per second, toward the target

  // Enabling makes this the current camera (the latest enabled one wins); disabling hands back to the previous.
  void set_enabled(bool on);
  bool enabled() const { return enabled_; }
  bool is_current() const;

  // The world point shown at the centre of the screen (lags the position while smoothing).
  Vec2 screen_center() const;
  void reset_smoothing();
  // The world rectangle on screen for a viewport of this size.
  Rect2 view_rect(Vec2i viewport_size) const;
  Rect2 view_rect() const;  // for the context's viewport

  void enter_tree() override;
  void exit_tree() override;
  void update(double dt) override;

 private:
  bool enabled_ = false;
  std::optional<Vec2> smoothed_;
};

}  // namespace eng
