// A vertical list of text items with one selected row.
#pragma once
#include <string>
#include <vector>

#include "engine/ui/widget.hpp"

namespace eng {

class PickList : public Widget {
 public:
  explicit PickList(std::string name = "PickList") : Widget(std::move(name)) { focusable = true; }
  void clear();
  int add_item(std::string text);
  int count() const { return int(items_.size()); }
  std::string item_text(int i) const;
  int selected() const { return selected_; }   // −1: none
  void select(int i);                            // by code: no signal
  void deselect() { selected_ = -1; }
  Signal<int> item_selected;                     // by the user: click, or Up and Down with focus

  double row_height();
  int first_visible() const { return scroll_; }
  int row_at(Vec2 local);  // −1 when no item is there
  void gui_input(InputEvent& ev) override;
  void draw(DrawList& dl) override;

 private:
  void pick(int i);
  void scroll_to(int i);
  std::vector<std::string> items_;
  int selected_ = -1;
  int scroll_ = 0;
};

}  // namespace eng
