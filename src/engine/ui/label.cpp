// Label drawing.
#include "engine/ui/label.hpp"

namespace eng {

// Places one line of text in a box; with no height, the baseline is simply the ascent.
double centered_baseline(const Font& font, int size, double h) {
  if (h <= 0) return font.ascent(size);
  // Box height 40, font height 20 and ascent 15 give 25.
  return (h - font.height(size)) * 0.5 + font.ascent(size);
}

void Label::draw(DrawList& dl) {
  if (text.empty()) return;
  const auto& f = font_or_default();
  Vec2 base{0, centered_baseline(*f, font_size, size.y)};
  // -1 stands for no width.
  double width = size.x > 0 ? size.x : -1;
  dl.text_outlined(f, base, text, font_size, color, outline_px, outline_color, align, width);
}

}  // namespace eng
