// A drawing layer: the world layer follows the camera; a fixed layer (the HUD) does not.
#pragma once
#include "engine/scene/node.hpp"

namespace eng {

class ScreenLayer : public Node {
 public:
  explicit ScreenLayer(std::string name = "Layer", int layer = 0, bool follow_camera = false)
      : Node(std::move(name)), layer(layer), follow_camera(follow_camera) {
    frame_kind_ = FrameKind::ScreenLayer;
  }
  bool is_screen_layer() const final { return true; }
  int layer;
  bool follow_camera;   // true: drawn through the current camera; false: screen pixels
  bool visible = true;
};

// Whether the nearest drawing layer above `n` is drawn in screen pixels rather than through the camera.
bool on_screen_fixed_layer(const Node& n);

}  // namespace eng
