// A stand-in for the world screen until it exists: a landscape, a line saying how this machine joined, and a
// control that leaves to the lobby.
#pragma once
#include "engine/scene/node.hpp"

namespace game {

class PlaceholderScreen : public eng::Node {
 public:
  explicit PlaceholderScreen(bool as_host = true);
  void ready() override;

 private:
  bool as_host_;
};

}  // namespace game
