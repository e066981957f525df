// A ray fixed to an object (a creature's front and floor rays): refreshed every fixed step or on demand.
#pragma once
#include <optional>

#include "engine/physics/physics_queries.hpp"
#include "engine/render/entity2d.hpp"

namespace eng {

class RayProbe : public Entity2D {
 public:
  explicit RayProbe(std::string name = "Ray") : Entity2D(std::move(name)) {}
  Vec2 target{0, 50};  // the ray's end, in this node's frame
  uint32_t mask = 1;
  bool hit_bodies = true, hit_areas = false;
  bool exclude_parent = true;
  bool hit_objects = true;  // false: tile cells only
  bool enabled = true;

  void force_update();
  bool is_colliding() const { return hit_.has_value(); }
  Vec2 hit_point() const { return hit_ ? hit_->position : Vec2{}; }
  Vec2 hit_normal() const { return hit_ ? hit_->normal : Vec2{}; }
  Node* collider() const { return hit_ ? hit_->collider : nullptr; }
  Vec2i hit_cell() const { return hit_ ? hit_->cell : NO_CELL; }

  void fixed_update(double dt) override;

 private:
  std::optional<PhysicsContact> hit_;
};

}  // namespace eng
