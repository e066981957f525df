// Which kind of drawing layer a node is drawn on.
#include "engine/render/screen_layer.hpp"

namespace eng {

bool on_screen_fixed_layer(const Node& n) {
  for (const Node* p = n.parent(); p; p = p->parent())
    if (const auto* layer = dynamic_cast<const ScreenLayer*>(p)) return !layer->follow_camera;
  return false;
}

}  // namespace eng
