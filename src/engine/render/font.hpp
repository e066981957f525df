// A font by name; measuring is backend-specific (SDL_ttf in a window, fixed metrics when headless).
#pragma once
#include <string>
#include <string_view>

#include "engine/core/types.hpp"

namespace eng {

class Font {
 public:
  virtual ~Font() = default;
  virtual Vec2 string_size(std::string_view utf8, int size) const = 0;
  virtual double ascent(int size) const = 0;
  virtual double height(int size) const = 0;
  virtual const std::string& name() const = 0;
};

// Fixed metrics: advance 0.55 × size per code point, ascent 0.8 × size. Layout tests do not depend
// on installed fonts.
class MetricFont final : public Font {
 public:
  explicit MetricFont(std::string name = "metric") : name_(std::move(name)) {}
  Vec2 string_size(std::string_view utf8, int size) const override;
  double ascent(int size) const override { return 0.8 * size; }
  double height(int size) const override { return 1.2 * size; }
  const std::string& name() const override { return name_; }

 private:
  std::string name_;
};

inline Vec2 MetricFont::string_size(std::string_view utf8, int size) const {
  size_t cps = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++cps;
  return {0.55 * size * double(cps), 1.2 * size};
}

}  // namespace eng
