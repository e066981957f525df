// A whole-layer tint: multiplies every draw of the layer it sits in, except entities marked unshaded.
#pragma once
#include "engine/scene/node.hpp"
#include "engine/core/types.hpp"

namespace eng {

class ViewTint : public Node {
 public:
  explicit ViewTint(std::string name = "ViewTint", Color c = {1, 1, 1, 1}) : Node(std::move(name)), color(c) {}
  Color color;
  bool enabled = true;
};

}  // namespace eng
