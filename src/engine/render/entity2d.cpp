// Transform, z and visibility resolution up the tree.
#include "engine/render/entity2d.hpp"

#include "engine/render/screen_layer.hpp"

namespace eng {

namespace {
// The nearest 2D parent inside the same screen layer. Read from each node's kind field: bodies, rays and shapes
// walk this chain many times a step.
const Entity2D* parent_entity(const Node* n) {
  for (const Node* p = n->parent(); p; p = p->parent()) {
    const Node::FrameKind k = p->frame_kind();
    if (k == Node::FrameKind::ScreenLayer) return nullptr;
    if (k == Node::FrameKind::Entity) return static_cast<const Entity2D*>(p);
  }
  return nullptr;
}
}  // namespace

Entity2D::GlobalTransform Entity2D::global_transform() const {
  // One walk up the chain, then down from the top: each parent is visited once, whatever the depth.
  constexpr int MAX_CHAIN = 32;
  const Entity2D* chain[MAX_CHAIN];
  int n = 0;
  for (const Entity2D* e = this; e; e = parent_entity(e)) {
    if (n == MAX_CHAIN) {
      const GlobalTransform up = parent_entity(this)->global_transform();
      return {up.position + position * up.scale, up.scale * scale};
    }
    chain[n++] = e;
  }
  Vec2 gp = chain[n - 1]->position, gs = chain[n - 1]->scale;
  for (int i = n - 2; i >= 0; --i) {
    gp = gp + chain[i]->position * gs;
    gs = gs * chain[i]->scale;
  }
  return {gp, gs};
}

Vec2 Entity2D::global_position() const { return global_transform().position; }

Vec2 Entity2D::global_scale() const { return global_transform().scale; }

void Entity2D::set_global_position(Vec2 g) { set_global_position_in(parent_transform(), g); }

std::optional<Entity2D::GlobalTransform> Entity2D::parent_transform() const {
  if (const Entity2D* p = parent_entity(this)) return p->global_transform();
  return std::nullopt;
}

void Entity2D::set_global_position_in(const std::optional<GlobalTransform>& parent, Vec2 g) {
  if (!parent) {
    position = g;
    return;
  }
  const Vec2 s = parent->scale;
  const Vec2 d = g - parent->position;
  position = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0};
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
