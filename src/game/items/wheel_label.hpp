// Where a slice of the prize wheel writes its prize: from near the rim toward the centre along the slice's middle,
// turned with it, centred across that middle line and shrunk to leave the hub clear.
#pragma once
#include "engine/core/types.hpp"

namespace game::items {

inline constexpr double LABEL_OUTER = 0.98;  // of the radius: where the text starts
inline constexpr double LABEL_MIN_SCALE = 0.15, LABEL_MAX_SCALE = 1.0;

struct WheelLabel {
  eng::Vec2 baseline;  // the left end of the text's baseline
  double angle = 0;    // radians, clockwise on screen
  double scale = 1;
};

// Slice `i` of `n` on a wheel at `centre` turned by `rotation`, for a text of `text_size` (unscaled) whose baseline
// lies `ascent` below its top.
WheelLabel wheel_label(eng::Vec2 centre, double radius, int n, int i, double rotation, eng::Vec2 text_size,
                       double ascent);

}  // namespace game::items
