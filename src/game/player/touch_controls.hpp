// The phone's touch controls on the world screen's HUD: the stick, and the button group "Buttonanchor" with
// the jump and place buttons, each holding the named action the keyboard drives; shown on phones only.
#pragma once
#include <string>

#include "engine/ui/widget.hpp"

namespace eng {
class ScreenLayer;
}

namespace game {

class PlayerWorld;

inline constexpr const char* BUTTON_ANCHOR_NAME = "Buttonanchor";

// A round button that holds its action exactly while one finger (or the mouse) presses it.
class TouchActionButton : public eng::Widget {
 public:
  static constexpr double DIAMETER_PX = 128;
  enum class Glyph { UpArrow, Block };

  TouchActionButton(std::string name, std::string action, Glyph glyph);
  std::string action;
  Glyph glyph;

  bool has_point(eng::Vec2 local) const override;
  void gui_input(eng::InputEvent& ev) override;
  void draw(eng::DrawList& d) override;
  void exit_tree() override;
  // Press and release of the button: the action follows.
  void _on_pressed();
  void _on_released();
  bool held() const { return pointer_ != NONE; }

 private:
  static constexpr int NONE = -1, MOUSE = -42;
  int pointer_ = NONE;
};

// The jump button presses "jump"; the place button "toggle_build", which switches build mode.
class JumpButton final : public TouchActionButton {
 public:
  JumpButton() : TouchActionButton("JumpButton", "jump", Glyph::UpArrow) {}
};
class PlaceButton final : public TouchActionButton {
 public:
  PlaceButton() : TouchActionButton("PlaceButton", "toggle_build", Glyph::Block) {}
};

// Adds the stick and the button group to `hud`, hidden, laid out at the view's bottom corners.
void build_touch_controls(eng::ScreenLayer& hud);
// The world's start: shows the stick and the button group on a phone, hides them on a desktop.
void show_touch_controls_for_platform(PlayerWorld& w);

}  // namespace game
