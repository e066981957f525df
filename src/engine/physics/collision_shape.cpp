// Shape placement in world coordinates and the exact overlap tests the queries use.
#include "engine/physics/collision_shape.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Distance from `p` to the interval [lo, hi] along one axis.
double axis_gap(double p, double lo, double hi) { return std::max({lo - p, 0.0, p - hi}); }
// Distance between two intervals, zero when they touch or overlap: 0..4 and 10..12 give 6.
double interval_gap(double a0, double a1, double b0, double b1) { return std::max({b0 - a1, 0.0, a0 - b1}); }
}  // namespace

WorldShape CollisionShape::world_shape() const {
  const GlobalTransform t = global_transform();
  return world_shape(t.position, t.scale);
}

WorldShape CollisionShape::world_shape(Vec2 global_pos, Vec2 s) const {
  WorldShape w;
  // A mirrored owner has a negative scale; without the absolute value the extents and radii would
  // turn negative.
  Vec2 as{std::fabs(s.x), std::fabs(s.y)};
  w.centre = global_pos;
  if (auto* r = std::get_if<RectShape>(&shape)) {
    w.kind = WorldShape::Kind::Rect;
    w.half = r->half * as;
  } else if (auto* c = std::get_if<CircleShape>(&shape)) {
    w.kind = WorldShape::Kind::Circle;
    // An uneven scale cannot make an ellipse here, so the larger factor wins: r = 16 at scale (1,
    // 2) becomes 32.
    w.r = c->r * std::max(as.x, as.y);
    w.half = {w.r, w.r};
  } else if (auto* k = std::get_if<CapsuleShape>(&shape)) {
    w.kind = WorldShape::Kind::Capsule;
    w.r = k->r * as.x;
    // The height never drops below the two caps, which keeps seg_half from going negative. With r
    // = 16 and h = 64, scale (3, 1) gives a radius of 48, a height of 96 and a seg_half of 0: a
    // plain circle.
    double h = std::max(k->h * as.y, 2 * w.r);
    w.seg_half = h * 0.5 - w.r;
    w.half = {w.r, h * 0.5};
  }
  return w;
}

bool WorldShape::has_point(Vec2 p) const {
  switch (kind) {
    case Kind::Rect: return bounds().has_point(p);
    // The rim counts as inside here, while the circle and capsule distance tests below are strict,
    // so shapes that only touch do not meet.
    case Kind::Circle: return (p - centre).length_squared() <= r * r;
    case Kind::Capsule: {
      // Distance to a capsule is distance to its inner segment: dy is zero beside the segment and
      // grows only past its ends.
      double dy = axis_gap(p.y, centre.y - seg_half, centre.y + seg_half);
      double dx = p.x - centre.x;
      return dx * dx + dy * dy <= r * r;
    }
  }
  return false;
}

bool WorldShape::meets_circle(Vec2 c, double radius) const {
  switch (kind) {
    case Kind::Rect: {
      Rect2 b = bounds();
      double dx = axis_gap(c.x, b.position.x, b.end().x), dy = axis_gap(c.y, b.position.y, b.end().y);
      // Being strict, this is false for a zero radius even when the centre lies inside the
      // rectangle.
      return dx * dx + dy * dy < radius * radius;
    }
    case Kind::Circle: return (c - centre).length_squared() < (r + radius) * (r + radius);
    case Kind::Capsule: {
      double dy = axis_gap(c.y, centre.y - seg_half, centre.y + seg_half);
      double dx = c.x - centre.x;
      // Growing the capsule's radius by the circle's reduces the test to a point against the
      // segment.
      return dx * dx + dy * dy < (r + radius) * (r + radius);
    }
  }
  return false;
}

bool WorldShape::meets_rect(Rect2 rect) const {
  switch (kind) {
    case Kind::Rect: return bounds().intersects(rect);
    case Kind::Circle: {
      double dx = axis_gap(centre.x, rect.position.x, rect.end().x);
      double dy = axis_gap(centre.y, rect.position.y, rect.end().y);
      return dx * dx + dy * dy < r * r;
    }
    case Kind::Capsule: {
      // The inner segment is vertical, so the nearest points follow per axis.
      double dx = axis_gap(centre.x, rect.position.x, rect.end().x);
      double dy = interval_gap(centre.y - seg_half, centre.y + seg_half, rect.position.y, rect.end().y);
      return dx * dx + dy * dy < r * r;
    }
  }
  return false;
}

}  // namespace eng
