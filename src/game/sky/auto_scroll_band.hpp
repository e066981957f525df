// The auto-scrolling band: one parallax layer whose mountain picture is laid over the whole view, its top-left
// corner anchored, reaching a set distance past the view's bottom edge, and which scrolls sideways on its own.
#pragma once
#include "engine/render/parallax.hpp"
#include "engine/render/sprite.hpp"

namespace game {

class AutoScrollBand final : public eng::ParallaxLayer {
 public:
  // Named "parallax", with its child sprite "Mountain" showing `texture_path` unless given another picture.
  explicit AutoScrollBand(const char* texture_path = nullptr);

  eng::Vec2 auto_speed{200, 0};  // pixels per second, times the layer's motion fraction
  double bottom_offset_px = 200;
  double bleed_px = 2;
  // snap_to_pixels (the layer's own setting) starts on: the band is drawn on whole pixels.

  eng::Sprite* mountain() const;
  // The view size and zoom of the last layout.
  eng::Vec2 last_view_size() const { return last_view_; }
  eng::Vec2 last_zoom() const { return last_zoom_; }

  void ready() override;
  void update(double dt) override;
  void _layout_band();

 private:
  eng::Vec2 view_zoom() const;

  const char* texture_path_;
  bool on_fixed_layer_ = false;
  eng::Vec2 last_view_{0, 0}, last_zoom_{1, 1};
};

}  // namespace game
