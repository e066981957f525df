// Check box toggling and drawing.
#include "engine/ui/check_box.hpp"

#include <algorithm>

#include "engine/ui/label.hpp"
#include "engine/ui/theme.hpp"

namespace eng {

// Keeps the checked state and its signals together: code changes it quietly unless it asks for
// notice, while a completed press flips it and emits toggled, then pressed.
void CheckBox::set_checked(bool on, bool notify) {
  if (checked == on) return;
  checked = on;
  if (notify) toggled.emit(checked);
}

void CheckBox::activate() {
  checked = !checked;
  auto alive = lifetime();
  toggled.emit(checked);
  // pressed is a member, so it must not be touched if a toggled listener freed the box.
  if (!alive.expired()) pressed.emit();
}

void CheckBox::draw(DrawList& dl) {
  // At height 30 the side is 20 and the square starts at y 5.
  double side = std::max(0.0, std::min(size.y, 20.0));
  Rect2 box{{0, (size.y - side) * 0.5}, {side, side}};
  dl.rect(box, disabled ? theme::BUTTON_DISABLED : theme::FIELD);
  dl.rect_outline(box, has_focus() ? theme::FOCUS : theme::BORDER, theme::BORDER_WIDTH);
  if (checked) dl.rect(box.grown(-side * 0.25), theme::CHECK);
  if (!text.empty()) {
    const auto& f = font_or_default();
    dl.text(f, {side + 2 * theme::PADDING, centered_baseline(*f, font_size, size.y)}, text, font_size,
            disabled ? theme::TEXT_DISABLED : theme::TEXT);
  }
}

}  // namespace eng
