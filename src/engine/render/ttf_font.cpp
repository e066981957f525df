// Measuring text with SDL_ttf.
#include "engine/render/ttf_font.hpp"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <string>

namespace eng {

namespace {
// Measures text through face(), which opens each clamped size once and caches it; when that gives
// null, the answers come from MetricFont or fixed ratios of the size.
constexpr int MIN_FONT_PX = 1;
constexpr int MAX_FONT_PX = 512;  // a hostile or mistaken size never asks the rasteriser for a huge face
}  // namespace

std::shared_ptr<TtfFont> TtfFont::open(const std::filesystem::path& file, std::string name) {
  if (name.empty()) name = file.filename().string();
  auto f = std::shared_ptr<TtfFont>(new TtfFont(file, std::move(name)));
  // Opening size 16 tests that the file is a usable font, and that face stays cached.
  if (!f->ttf_.ok() || !f->face(16)) return nullptr;
  return f;
}

TtfFont::~TtfFont() {
  for (auto& [size, face] : faces_)
    if (face) TTF_CloseFont(face);
}

_TTF_Font* TtfFont::face(int size) const {
  size = std::clamp(size, MIN_FONT_PX, MAX_FONT_PX);
  auto it = faces_.find(size);
  if (it != faces_.end()) return it->second;
  TTF_Font* f = ttf_.ok() ? TTF_OpenFont(file_.string().c_str(), size) : nullptr;
  // A failed open is cached as null too, so that size is not tried again.
  faces_[size] = f;
  return f;
}

Vec2 TtfFont::string_size(std::string_view utf8, int size) const {
  TTF_Font* f = face(size);
  if (!f) return MetricFont().string_size(utf8, size);
  int w = 0, h = 0;
  std::string s(utf8);
  if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return MetricFont().string_size(utf8, size);
  // The face's own height replaces the measured h, so it depends on the size and not on the
  // string.
  return {double(w), double(TTF_FontHeight(f))};
}

double TtfFont::ascent(int size) const {
  TTF_Font* f = face(size);
  return f ? double(TTF_FontAscent(f)) : 0.8 * size;
}

double TtfFont::height(int size) const {
  TTF_Font* f = face(size);
  return f ? double(TTF_FontHeight(f)) : 1.2 * size;
}

}  // namespace eng
