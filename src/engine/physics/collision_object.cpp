// Shape gathering and registry membership of bodies and areas.
#include "engine/physics/collision_object.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/physics/physics_queries.hpp"

namespace eng {

std::vector<const CollisionShape*> CollisionObject::shapes() const {
  std::vector<const CollisionShape*> out;
  for (size_t i = 0; i < child_count(); ++i)
    if (auto* s = dynamic_cast<const CollisionShape*>(child(i)); s && !s->disabled) out.push_back(s);
  return out;
}

std::vector<WorldShape> CollisionObject::world_shapes() const {
  std::vector<WorldShape> out;
  for (const CollisionShape* s : shapes()) out.push_back(s->world_shape());
  return out;
}

std::optional<Rect2> CollisionObject::world_box() const {
  std::optional<Rect2> box;
  for (const CollisionShape* s : shapes()) {
    Rect2 b = s->world_shape().bounds();
    if (!box) {
      box = b;
      continue;
    }
    Vec2 lo{std::min(box->position.x, b.position.x), std::min(box->position.y, b.position.y)};
    Vec2 hi{std::max(box->end().x, b.end().x), std::max(box->end().y, b.end().y)};
    box = Rect2(lo, hi - lo);
  }
  return box;
}

void CollisionObject::enter_tree() { ctx().physics().add_object(this); }
void CollisionObject::exit_tree() { ctx().physics().remove(this); }

}  // namespace eng
