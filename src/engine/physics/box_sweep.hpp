// Swept and resting tests of one axis-aligned box against another: the geometry under slides and rays.
#pragma once
#include <optional>

#include "engine/core/types.hpp"

namespace eng {

inline constexpr double OVERLAP_EPS_PX = 1e-7;  // touching is not overlapping

struct BoxSweepHit {
  double t = 0;            // fraction of the motion at first contact, 0 … 1
  Vec2 normal;             // axis-aligned, out of the obstacle
  std::optional<Vec2> alt_normal;  // the other face when the contact is an exact corner
};

// Moving `a` by `motion` against `b`. None when they never meet within the motion, only graze, or
// already overlap at the start (so a body can always leave a box it was put into).
std::optional<BoxSweepHit> sweep_box(const Rect2& a, Vec2 motion, const Rect2& b);

// Interiors meet by more than the tolerance on both axes.
bool boxes_overlap(const Rect2& a, const Rect2& b);

// A segment from `from` by `delta` entering `b`; none when `from` lies inside `b` (half-open, like cells).
std::optional<BoxSweepHit> ray_box(Vec2 from, Vec2 delta, const Rect2& b);

}  // namespace eng
