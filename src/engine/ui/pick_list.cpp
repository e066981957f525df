// Pick list selection, scrolling and drawing.
#include "engine/ui/pick_list.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/theme.hpp"

namespace eng {

// Keeps the items, the selected row and the first visible row. Clicks, touches and the Up and Down
// keys go through pick, which selects, scrolls the row into view and emits; the wheel only
// scrolls. row_at and draw use the same top offset and row height, so a click on a drawn row finds
// its item.
void PickList::clear() {
  items_.clear();
  selected_ = -1;
  scroll_ = 0;
}

int PickList::add_item(std::string text) {
  items_.push_back(std::move(text));
  return count() - 1;
}

std::string PickList::item_text(int i) const { return i >= 0 && i < count() ? items_[size_t(i)] : std::string{}; }

void PickList::select(int i) {
  // An index out of range leaves the selection as it was.
  if (i < 0 || i >= count()) return;
  selected_ = i;
  scroll_to(i);
}

double PickList::row_height() { return font_or_default()->height(font_size) + theme::PADDING; }

void PickList::scroll_to(int i) {
  // At least one row, so a box too small for any still scrolls to the item.
  int rows = std::max(1, int(std::floor((size.y - theme::PADDING) / row_height())));
  if (i < scroll_) scroll_ = i;
  // With 4 rows and scroll_ 0, item 6 gives 3, which makes it the last visible row.
  if (i >= scroll_ + rows) scroll_ = i - rows + 1;
}

int PickList::row_at(Vec2 local) {
  if (!Rect2{{0, 0}, size}.has_point(local)) return -1;
  double y = local.y - theme::PADDING * 0.5;
  if (y < 0) return -1;
  int i = scroll_ + int(std::floor(y / row_height()));
  return i < count() ? i : -1;
}

void PickList::pick(int i) {
  select(i);
  // Emitted even if the row was already selected, as when Up is pressed on the first one.
  item_selected.emit(i);
}

void PickList::gui_input(InputEvent& ev) {
  switch (ev.kind) {
    case InputEvent::Kind::MouseButton: {
      if (!ev.pressed) return;
      if (ev.button == MouseButton::WheelUp || ev.button == MouseButton::WheelDown) {
        // Scrolling may go on until the last item is the top row.
        int max_scroll = std::max(0, count() - 1);
        scroll_ = std::clamp(scroll_ + (ev.button == MouseButton::WheelDown ? 1 : -1), 0, max_scroll);
        ev.accept();
        return;
      }
      if (ev.button != MouseButton::Left) return;
      ev.accept();
      if (int i = row_at(ev.position); i >= 0) pick(i);
      return;
    }
    case InputEvent::Kind::Touch:
      if (!ev.pressed) return;
      ev.accept();
      if (int i = row_at(ev.position); i >= 0) pick(i);
      return;
    case InputEvent::Kind::Key:
      if (!ev.pressed || count() == 0) return;
      if (ev.keycode == SDLK_UP) {
        // With nothing selected, -1 leads to item 0 for Up and Down alike.
        pick(std::max(0, selected_ - 1));
        ev.accept();
      } else if (ev.keycode == SDLK_DOWN) {
        pick(std::min(count() - 1, selected_ + 1));
        ev.accept();
      }
      return;
    default: return;
  }
}

void PickList::draw(DrawList& dl) {
  Rect2 box{{0, 0}, size};
  dl.rect(box, theme::FIELD);
  dl.rect_outline(box, has_focus() ? theme::FOCUS : theme::BORDER, theme::BORDER_WIDTH);
  const auto& f = font_or_default();
  const double rh = row_height();
  double y = theme::PADDING * 0.5;
  // Rows that don't fit whole are left out; the half pixel forgives rounding.
  for (int i = scroll_; i < count() && y + rh <= size.y + 0.5; ++i, y += rh) {
    if (i == selected_) dl.rect(Rect2{1, y, size.x - 2, rh}, theme::SELECTION);
    dl.text(f, {theme::PADDING, y + theme::PADDING * 0.5 + f->ascent(font_size)}, items_[size_t(i)], font_size,
            theme::TEXT);
  }
}

}  // namespace eng
