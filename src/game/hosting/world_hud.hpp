// The world screen's HUD pieces the hosting facet drives: the player number label and the saving indicator,
// and the screen's layers.
#pragma once
#include <string>

#include "engine/render/entity2d.hpp"

namespace game {

inline constexpr int HUD_LAYER = 10;
inline constexpr int SKY_LAYER = -10;  // behind the world, which draws on layer 0
inline constexpr double HUD_MARGIN = 16;  // px from the view's edges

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

}  // namespace game
