// A still picture in the tree: a texture or a region of it, centred or from its corner, mirrored.
#pragma once
#include <memory>
#include <optional>

#include "engine/render/entity2d.hpp"
#include "engine/render/texture.hpp"

namespace eng {

// The destination rectangle of a picture of `size` pixels in an entity's local frame.
inline Rect2 picture_rect(Vec2 size, bool centered, Vec2 offset) {
  Vec2 origin = centered ? size * -0.5 : Vec2{};
  return {origin + offset, size};
}

class Sprite : public Entity2D {
 public:
  explicit Sprite(std::string name = "Sprite", std::shared_ptr<Texture> tex = {})
      : Entity2D(std::move(name)), texture(std::move(tex)) {}
  std::shared_ptr<Texture> texture;
  bool centered = true;
  Vec2 offset;
  bool flip_h = false, flip_v = false;
  std::optional<Rect2i> region;  // part of the texture to show; the whole texture when empty

  Vec2 picture_size() const;
  Rect2 local_rect() const { return picture_rect(picture_size(), centered, offset); }
  void draw(DrawList& dl) override;
};

}  // namespace eng
