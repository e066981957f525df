// A line of text in a box; it lets the pointer through by default.
#pragma once
#include <string>

#include "engine/ui/theme.hpp"
#include "engine/ui/widget.hpp"

namespace eng {

class Label : public Widget {
 public:
  explicit Label(std::string name = "Label", std::string text = {}) : Widget(std::move(name)), text(std::move(text)) {
    mouse_filter = MouseFilter::Ignore;
  }
  std::string text;
  Color color = theme::TEXT;
  HAlign align = HAlign::Left;
  int outline_px = 0;
  Color outline_color{0, 0, 0, 1};
  void draw(DrawList& dl) override;
};

// The baseline that centres one line of `font` at `size` vertically in a box of height `h`.
double centered_baseline(const Font& font, int size, double h);

}  // namespace eng
