// The prize wheel's label placement.
#include "game/items/wheel_label.hpp"

#include <algorithm>
#include <cmath>

namespace game::items {

WheelLabel wheel_label(eng::Vec2 centre, double radius, int n, int i, double rotation, eng::Vec2 text_size,
                       double ascent) {
  constexpr double PI = 3.14159265358979323846;
  n = std::max(1, n);
  const double mid = rotation + (i + 0.5) * 2 * PI / n;
  WheelLabel out;
  out.angle = mid + PI;  // reading toward the centre
  // The text runs from the outer point to the hub's edge, which grows a little with the number of slices.
  const double room = LABEL_OUTER * radius - radius * (0.1 + 0.2 * n / 36.0);
  out.scale = text_size.x > 0 ? std::clamp(room / text_size.x, LABEL_MIN_SCALE, LABEL_MAX_SCALE) : LABEL_MAX_SCALE;
  const eng::Vec2 along{std::cos(out.angle), std::sin(out.angle)};
  const eng::Vec2 across{-along.y, along.x};  // the text's own downward direction
  // The baseline sits below the text's middle by the ascent less half the height, scaled with the text.
  const double drop = (ascent - text_size.y / 2) * out.scale;
  out.baseline = centre + eng::Vec2{std::cos(mid), std::sin(mid)} * (LABEL_OUTER * radius) + across * drop;
  return out;
}

}  // namespace game::items
