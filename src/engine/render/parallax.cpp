// The parallax layer's placement on the screen.
#include "engine/render/parallax.hpp"

#include <cmath>

namespace eng {

Vec2 ParallaxLayer::screen_offset(Vec2 view_centre) const {
  Vec2 o = motion_offset + scroll_offset - view_centre * motion_scale;
  if (repeat_width > 0) {
    o.x = std::fmod(o.x, repeat_width);
    if (o.x > 0) o.x -= repeat_width;
  }
  if (snap_to_pixels) o = {std::floor(o.x), std::floor(o.y)};
  return o;
}

}  // namespace eng
