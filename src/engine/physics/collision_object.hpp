// What bodies and areas share: collision layer and mask, their shape children, and membership in the
// context's physics registry.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/physics/collision_shape.hpp"
#include "engine/render/entity2d.hpp"

namespace eng {

inline constexpr uint32_t TERRAIN_MASK = 1u;        // bit 0
inline constexpr uint32_t HURTBOX_MASK = 1u << 7;   // bit 7

class CollisionObject : public Entity2D {
 public:
  enum class Kind { Body, Area };
  CollisionObject(std::string name, Kind kind) : Entity2D(std::move(name)), kind_(kind) {}
  Kind kind() const { return kind_; }

  uint32_t collision_layer = 1;
  uint32_t collision_mask = 1;

  // The enabled shapes that are direct children, in child order.
  std::vector<const CollisionShape*> shapes() const;
  std::vector<WorldShape> world_shapes() const;
  // The axis-aligned box around every enabled shape; none without one. Every motion asks for it: it
  // allocates nothing.
  std::optional<Rect2> world_box() const;
  // The same with this object's global transform already taken.
  std::optional<Rect2> world_box_at(const GlobalTransform& own) const;

  // Subclasses that override these call them: they keep the object visible to physics.
  void enter_tree() override;
  void exit_tree() override;

 private:
  Kind kind_;
};

}  // namespace eng
