// A push button: down and up as the pointer presses and lets go, `pressed` when let go over it.
#pragma once
#include <string>

#include "engine/ui/widget.hpp"

namespace eng {

class Button : public Widget {
 public:
  explicit Button(std::string name = "Button", std::string text = {}) : Widget(std::move(name)), text(std::move(text)) {}
  std::string text;
  bool disabled = false;   // still takes the pointer, but does nothing
  Signal<> pressed, button_down, button_up;

  bool is_held() const { return held_; }
  void gui_input(InputEvent& ev) override;
  void draw(DrawList& dl) override;

 protected:
  // A completed press; a check box toggles here.
  virtual void activate() { pressed.emit(); }

 private:
  bool held_ = false;
};

}  // namespace eng
