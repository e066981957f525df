// A node with a 2D transform that can draw: position, scale, z order, visibility, modulate.
#pragma once
#include <optional>

#include "engine/core/types.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/scene/node.hpp"

namespace eng {

class Entity2D : public Node {
 public:
  explicit Entity2D(std::string name = "Node") : Node(std::move(name)) { frame_kind_ = FrameKind::Entity; }
  const Entity2D* as_entity2d() const final { return this; }
  Vec2 position;
  Vec2 scale{1, 1};
  int z_index = 0;
  bool z_relative = true;   // false: z_index is absolute
  bool visible = true;
  Color modulate{1, 1, 1, 1};       // applies to children too
  Color self_modulate{1, 1, 1, 1};  // this object only
  bool unshaded = false;            // ignores the view tint

  // Position in the coordinates of the nearest ScreenLayer (or the root): parents' positions and scales applied.
  Vec2 global_position() const;
  Vec2 global_scale() const;
  // Both in one walk up the tree, the very values of the two above.
  struct GlobalTransform {
    Vec2 position, scale;
  };
  GlobalTransform global_transform() const;
  // The nearest 2D parent's global transform; none at the top of a frame of coordinates. While that parent
  // stays where it is, this object's own transform follows from it exactly, without another walk: a body's
  // slide moves the body many times and its parent never.
  std::optional<GlobalTransform> parent_transform() const;
  GlobalTransform global_transform_in(const std::optional<GlobalTransform>& parent) const {
    if (!parent) return {position, scale};
    return {parent->position + position * parent->scale, parent->scale * scale};
  }
  void set_global_position_in(const std::optional<GlobalTransform>& parent, Vec2 g);
  void set_global_position(Vec2 p);
  int absolute_z() const;
  bool is_visible_in_tree() const;
  Color modulate_in_tree() const;

  // Drawing in local coordinates (origin = position, before scale). Called every frame it is visible.
  virtual void draw(DrawList&) {}
};

}  // namespace eng
