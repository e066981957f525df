// A button that flips a checked state on each press.
#pragma once
#include "engine/ui/button.hpp"

namespace eng {

class CheckBox : public Button {
 public:
  explicit CheckBox(std::string name = "CheckBox", std::string text = {}) : Button(std::move(name), std::move(text)) {}
  bool checked = false;
  Signal<bool> toggled;
  // Sets the state; `notify` also emits toggled when it changes.
  void set_checked(bool on, bool notify = false);
  void draw(DrawList& dl) override;

 protected:
  void activate() override;
};

}  // namespace eng
