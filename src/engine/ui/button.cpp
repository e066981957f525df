// Button presses and drawing.
#include "engine/ui/button.hpp"

#include "engine/ui/label.hpp"
#include "engine/ui/theme.hpp"

namespace eng {

// Turns a left click or a touch into button_down, button_up and activate, with held_ pairing press
// and release and choosing the fill.
void Button::gui_input(InputEvent& ev) {
  const bool left = ev.kind == InputEvent::Kind::MouseButton && ev.button == MouseButton::Left;
  const bool touch = ev.kind == InputEvent::Kind::Touch;
  if (!left && !touch) return;
  ev.accept();
  if (disabled) {
    // Disabling the button in mid-press drops the hold, so the release that follows can't activate
    // it.
    held_ = false;
    return;
  }
  if (ev.pressed) {
    if (held_) return;
    held_ = true;
    button_down.emit();
    return;
  }
  if (!held_) return;
  held_ = false;
  auto alive = lifetime();
  button_up.emit();
  // A button_up listener may free the button, so the lifetime is checked before any member is
  // used.
  if (!alive.expired() && has_point(ev.position)) activate();
}

void Button::draw(DrawList& dl) {
  Rect2 box{{0, 0}, size};
  Color fill = disabled ? theme::BUTTON_DISABLED : held_ ? theme::BUTTON_DOWN : theme::BUTTON;
  dl.rect(box, fill);
  dl.rect_outline(box, has_focus() ? theme::FOCUS : theme::BORDER, theme::BORDER_WIDTH);
  if (!text.empty()) {
    const auto& f = font_or_default();
    dl.text(f, {0, centered_baseline(*f, font_size, size.y)}, text, font_size,
            disabled ? theme::TEXT_DISABLED : theme::TEXT, HAlign::Center, size.x);
  }
}

}  // namespace eng
