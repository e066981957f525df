// Sprite drawing.
#include "engine/render/sprite.hpp"

namespace eng {

// Sizes the picture from the region when one is set, else the whole texture; without a texture,
// draw adds nothing.
Vec2 Sprite::picture_size() const {
  if (region) return region->size.to_vec2();
  return texture ? Vec2{double(texture->width()), double(texture->height())} : Vec2{};
}

void Sprite::draw(DrawList& dl) {
  if (!texture) return;
  dl.texture(texture, local_rect(), region, Color{}, flip_h, flip_v);
}

}  // namespace eng
