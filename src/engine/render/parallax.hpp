// A parallax backdrop: a screen layer whose child layers follow the camera, each at its own fraction of the
// camera's motion, repeating horizontally at a set width, each with its own scroll offset.
#pragma once
#include <string>

#include "engine/core/types.hpp"
#include "engine/render/screen_layer.hpp"

namespace eng {

// Drawn in screen pixels; its ParallaxLayer children place their entities.
class ParallaxBackdrop : public ScreenLayer {
 public:
  explicit ParallaxBackdrop(std::string name = "ParallaxBackdrop", int layer = -100)
      : ScreenLayer(std::move(name), layer, false) {}
};

class ParallaxLayer : public Node {
 public:
  explicit ParallaxLayer(std::string name = "ParallaxLayer") : Node(std::move(name)) {}
  Vec2 motion_scale{1, 1};   // 0: fixed on the screen; 1: moves with the world
  Vec2 motion_offset;
  double repeat_width = 0;   // > 0: the layer's entities are drawn again every this many pixels
  Vec2 scroll_offset;        // moved by its owner (an auto-scrolling band)
  bool snap_to_pixels = false;  // the placement is cut down to whole pixels (toward negative infinity)

  // Where the layer's origin lies on the screen for a view centred on the world point `view_centre`; with a
  // repeat width the horizontal part is brought into (−repeat_width, 0], then snapped when asked.
  Vec2 screen_offset(Vec2 view_centre) const;
};

}  // namespace eng
