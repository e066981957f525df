// Shape gathering and registry membership of bodies and areas.
#include "engine/physics/collision_object.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/physics/physics_queries.hpp"

namespace eng {

namespace {
// Calls `f` with every enabled shape that is a direct child of `o`, in child order.
template <class F>
void for_each_shape(const CollisionObject& o, F&& f) {
  for (size_t i = 0; i < o.child_count(); ++i)
    if (const CollisionShape* s = o.child(i)->as_collision_shape(); s && !s->disabled) f(*s);
}

// The same shapes placed in the world. A direct child's global transform is the object's followed by its
// own, exactly as the child would work it out, so the object's is taken once (every motion asks for it).
template <class F>
void for_each_world_shape(const CollisionObject& o, F&& f) {
  std::optional<Entity2D::GlobalTransform> t;
  for_each_shape(o, [&](const CollisionShape& s) {
    if (!t) t = o.global_transform();
    f(s.world_shape(t->position + s.position * t->scale, t->scale * s.scale));
  });
}
}  // namespace

std::vector<const CollisionShape*> CollisionObject::shapes() const {
  std::vector<const CollisionShape*> out;
  for_each_shape(*this, [&](const CollisionShape& s) { out.push_back(&s); });
  return out;
}

std::vector<WorldShape> CollisionObject::world_shapes() const {
  std::vector<WorldShape> out;
  for_each_world_shape(*this, [&](const WorldShape& w) { out.push_back(w); });
  return out;
}

std::optional<Rect2> CollisionObject::world_box() const { return world_box_at(global_transform()); }

std::optional<Rect2> CollisionObject::world_box_at(const GlobalTransform& own) const {
  std::optional<Rect2> box;
  for_each_shape(*this, [&](const CollisionShape& s) {
    const Rect2 b = s.world_shape(own.position + s.position * own.scale, own.scale * s.scale).bounds();
    if (!box) {
      box = b;
      return;
    }
    Vec2 lo{std::min(box->position.x, b.position.x), std::min(box->position.y, b.position.y)};
    Vec2 hi{std::max(box->end().x, b.end().x), std::max(box->end().y, b.end().y)};
    box = Rect2(lo, hi - lo);
  });
  return box;
}

void CollisionObject::enter_tree() { ctx().physics().add_object(this); }
void CollisionObject::exit_tree() { ctx().physics().remove(this); }

}  // namespace eng
