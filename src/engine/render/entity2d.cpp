// Transform, z and visibility resolution up the tree.
#include "engine/render/entity2d.hpp"

#include "engine/render/screen_layer.hpp"

namespace eng {

namespace {
const Entity2D* parent_entity(const Node* n) {
  for (const Node* p = n->parent(); p; p = p->parent()) {
    if (p->is_screen_layer()) return nullptr;
    if (const Entity2D* e = p->as_entity2d()) return e;
  }
  return nullptr;
}
}  // namespace

Vec2 Entity2D::global_position() const {
  // One walk up the chain, then down from the top: each parent is visited once, whatever the depth.
  constexpr int MAX_CHAIN = 32;
  const Entity2D* chain[MAX_CHAIN];
  int n = 0;
  for (const Entity2D* e = this; e; e = parent_entity(e)) {
    if (n == MAX_CHAIN) return parent_entity(this)->global_position() + position * parent_entity(this)->global_scale();
    chain[n++] = e;
  }
  Vec2 gp = chain[n - 1]->position, gs = chain[n - 1]->scale;
  for (int i = n - 2; i >= 0; --i) {
    gp = gp + chain[i]->position * gs;
    gs = gs * chain[i]->scale;
  }
  return gp;
}

Vec2 Entity2D::global_scale() const {
  if (const Entity2D* p = parent_entity(this)) return p->global_scale() * scale;
  return scale;
}

void Entity2D::set_global_position(Vec2 g) {
  if (const Entity2D* p = parent_entity(this)) {
    Vec2 s = p->global_scale();
    Vec2 d = g - p->global_position();
    position = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0};
  } else {
    position = g;
  }
}

int Entity2D::absolute_z() const {
  if (!z_relative) return z_index;
  if (const Entity2D* p = parent_entity(this)) return p->absolute_z() + z_index;
  return z_index;
}

bool Entity2D::is_visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent()) {
    if (auto* e = dynamic_cast<const Entity2D*>(n); e && !e->visible) return false;
    if (auto* l = dynamic_cast<const ScreenLayer*>(n); l && !l->visible) return false;
  }
  return true;
}

Color Entity2D::modulate_in_tree() const {
  Color c = modulate * self_modulate;
  for (const Node* p = parent(); p; p = p->parent())
    if (auto* e = dynamic_cast<const Entity2D*>(p)) c = c * e->modulate;
  return c;
}

}  // namespace eng
