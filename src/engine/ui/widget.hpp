// The base of screen controls: a rectangle that takes pointer and key events, and keyboard focus.
#pragma once
#include <memory>

#include "engine/core/signal.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/render/font.hpp"

namespace eng {

class Widget : public Entity2D {
 public:
  using Entity2D::Entity2D;

  // The widget's box: its top-left corner is `position` (in the parent's frame), `size` its extent.
  Vec2 size;
  Rect2 rect() const { return {position, size}; }
  void set_rect(Rect2 r) {
    position = r.position;
    size = r.size;
  }

  // Stop: takes pointer events over it; Pass: sees them, then hands them to its parent widgets;
  // Ignore: invisible to the pointer, events go to what is below.
  enum class MouseFilter { Stop, Pass, Ignore } mouse_filter = MouseFilter::Stop;

  bool focusable = false;
  void grab_focus();
  void release_focus();
  bool has_focus() const;
  // The pointer is a pointing hand while over is true (see gui_point_hand).
  void point_hand(bool over);

  // `local` is in this widget's frame (origin at its top-left corner). Override for shaped hit areas.
  virtual bool has_point(Vec2 local) const { return Rect2{{0, 0}, size}.has_point(local); }
  // Pointer positions arrive in the widget's frame. Take an event with ev.accept().
  virtual void gui_input(InputEvent& ev) { (void)ev; }
  virtual void focus_changed(bool focused) { (void)focused; }
  // Emitted before gui_input with the same (local) event.
  Signal<InputEvent&> gui_input_signal;

  // A point of the widget's layer (screen pixels on a fixed layer) in this widget's frame.
  Vec2 to_local(Vec2 layer_point) const;

  std::shared_ptr<Font> font;  // null: fixed metrics
  int font_size = 16;

 protected:
  const std::shared_ptr<Font>& font_or_default();

 private:
  std::shared_ptr<Font> fallback_;
};

}  // namespace eng
