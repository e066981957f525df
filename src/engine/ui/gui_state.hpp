// Per-instance widget state: the focus, the widgets holding a pressed pointer and the widget that made the
// pointer a pointing hand.
#pragma once
#include <vector>

#include "engine/scene/node.hpp"

namespace eng {

class Widget;

class GuiState : public Node {
 public:
  GuiState() : Node("GuiState") {}
  NodeRef<Widget> focus;
  // A widget that took a press keeps that pointer's motion and release until the release.
  struct Capture {
    bool touch = false;
    int index = 0;
    NodeRef<Widget> widget;
  };
  std::vector<Capture> captures;
  NodeRef<Widget> hand;
};

}  // namespace eng
