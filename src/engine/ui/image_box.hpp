// A picture stretched over the widget's box.
#pragma once
#include <memory>

#include "engine/render/texture.hpp"
#include "engine/ui/widget.hpp"

namespace eng {

// Draws a texture over the widget's box, or nothing without a texture.
class ImageBox : public Widget {
 public:
  explicit ImageBox(std::string name = "ImageBox", std::shared_ptr<Texture> tex = {})
      : Widget(std::move(name)), texture(std::move(tex)) {
    // Lets a press the picture doesn't take go on to its parents.
    mouse_filter = MouseFilter::Pass;
  }
  std::shared_ptr<Texture> texture;
  void draw(DrawList& dl) override {
    if (!texture) return;
    // A size of 100 by 0 uses the texture's size for both sides.
    Vec2 s = size.x > 0 && size.y > 0 ? size : Vec2{double(texture->width()), double(texture->height())};
    dl.texture(texture, Rect2{{0, 0}, s});
  }
};

}  // namespace eng
