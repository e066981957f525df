// The world screen: the HUD layer (player number, saving indicator, leave control, hotbar) and the world object.
#pragma once
#include <memory>
#include <string>

#include "engine/render/entity2d.hpp"

namespace eng {
class Context;
class Node;
}  // namespace eng

namespace game {

inline constexpr int HUD_LAYER = 10;
inline constexpr int SKY_LAYER = -10;  // behind the world, which draws on layer 0

// "Player %d" with this machine's player number; empty while the number is 0.
class PlayerNumberLabel final : public eng::Entity2D {
 public:
  PlayerNumberLabel() : eng::Entity2D("PlayerLabel") {}
  int number = 0;
  std::string text() const;
  void draw(eng::DrawList& d) override;
};

// A small floppy-like sign in the corner while the world is being saved.
class SavingIndicator final : public eng::Entity2D {
 public:
  SavingIndicator() : eng::Entity2D("SavingIndicator") { visible = false; }
  void draw(eng::DrawList& d) override;
};

// The screen the lobby switches to; its world object starts as the session and the network say.
std::unique_ptr<eng::Node> make_world_screen(eng::Context& ctx);

}  // namespace game
