// Collision shapes: a rectangle, circle or upright capsule placed as a child of a body or area.
#pragma once
#include <optional>
#include <variant>

#include "engine/render/entity2d.hpp"

namespace eng {

struct RectShape {
  Vec2 half{16, 16};  // half extents
};
struct CircleShape {
  double r = 16;
};
// An upright capsule: `h` is the whole height, caps included (never less than 2r).
struct CapsuleShape {
  double r = 16, h = 64;
};
using ShapeDef = std::variant<RectShape, CircleShape, CapsuleShape>;

// A shape resolved into world coordinates (the coordinates of the owner's screen layer).
struct WorldShape {
  enum class Kind { Rect, Circle, Capsule } kind = Kind::Rect;
  Vec2 centre;
  Vec2 half;          // Rect: half extents; every kind: half extents of the bounding box
  double r = 0;       // Circle, Capsule
  double seg_half = 0;  // Capsule: half length of the inner vertical segment

  Rect2 bounds() const { return {centre - half, half * 2.0}; }
  bool has_point(Vec2 p) const;
  bool meets_circle(Vec2 c, double radius) const;
  bool meets_rect(Rect2 r) const;
};

// Rotation is never used; position and scale place the shape in its owner's frame.
class CollisionShape : public Entity2D {
 public:
  explicit CollisionShape(std::string name = "Shape", ShapeDef def = RectShape{})
      : Entity2D(std::move(name)), shape(def) {}
  ShapeDef shape;
  bool disabled = false;
  const CollisionShape* as_collision_shape() const final { return this; }

  WorldShape world_shape() const;
  // The same, placed at the given global position and scale (an owner that knows them passes its own).
  WorldShape world_shape(Vec2 global_pos, Vec2 global_scale) const;
};

}  // namespace eng
