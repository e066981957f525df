// The screen shown at start until the lobby exists: the title over a sky and a few landscape shapes.
#pragma once
#include "engine/scene/node.hpp"

namespace game {

class PlaceholderScreen : public eng::Node {
 public:
  PlaceholderScreen();
};

}  // namespace game
