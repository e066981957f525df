// Widget focus and coordinates.
#include "engine/ui/widget.hpp"

#include "engine/ui/gui_dispatch.hpp"
#include "engine/scene/scene_tree.hpp"

namespace eng {

void Widget::grab_focus() {
  if (SceneTree* t = tree_ptr()) gui_set_focus(*t, this);
}

void Widget::release_focus() {
  // The has_focus test keeps a widget from clearing focus that another widget holds.
  if (SceneTree* t = tree_ptr(); t && has_focus()) gui_set_focus(*t, nullptr);
}

void Widget::point_hand(bool over) {
  if (SceneTree* t = tree_ptr()) gui_point_hand(*t, *this, over);
}

bool Widget::has_focus() const {
  SceneTree* t = tree_ptr();
  return t && gui_focused(*t) == this;
}

Vec2 Widget::to_local(Vec2 p) const {
  Vec2 g = global_position(), s = global_scale();
  Vec2 d = p - g;
  // With global position (100, 50), scale (2, 2) and p (140, 70), d is (40, 20) and the result
  // (20, 10). A zero scale gives 0 on its axis instead of a division by zero.
  return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0};
}

const std::shared_ptr<Font>& Widget::font_or_default() {
  if (font) return font;
  if (!fallback_) fallback_ = std::make_shared<MetricFont>();
  return fallback_;
}

}  // namespace eng
