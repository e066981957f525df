// Image pixel access.
#include "engine/render/image.hpp"

namespace eng {

namespace {
// Pixels are kept as 32-bit words with red in the lowest byte, and pack and unpack convert them at
// the edge of get and set. Those two check bounds, so blend and fill_rect may reach past the
// image, while sub_image copies words directly under its own check.
uint32_t pack(Color c) {
  return uint32_t(c.r8()) | (uint32_t(c.g8()) << 8) | (uint32_t(c.b8()) << 16) | (uint32_t(c.a8()) << 24);
}
Color unpack(uint32_t v) {
  return Color::rgb8(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff), int(v >> 24));
}
}  // namespace

// px_ is sized from w_ and h_, so they must stay declared before it; negative sizes become 0.
Image::Image(int w, int h, Color fill) : w_(w > 0 ? w : 0), h_(h > 0 ? h : 0), px_(size_t(w_) * size_t(h_), pack(fill)) {}

Color Image::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {0, 0, 0, 0};
  return unpack(px_[size_t(y) * size_t(w_) + size_t(x)]);
}

void Image::set(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  px_[size_t(y) * size_t(w_) + size_t(x)] = pack(c);
}

void Image::blend(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  Color d = get(x, y);
  float a = c.a + d.a * (1 - c.a);
  // Two fully transparent colours would make mix divide by zero.
  if (a <= 0) {
    set(x, y, {0, 0, 0, 0});
    return;
  }
  // Half-transparent white over opaque black gives a = 1 and channels of 0.5.
  auto mix = [&](float s, float dd) { return (s * c.a + dd * d.a * (1 - c.a)) / a; };
  set(x, y, {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), a});
}

void Image::fill_rect(int x, int y, int w, int h, Color c) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) set(xx, yy, c);
}

Image Image::sub_image(int x, int y, int w, int h) const {
  // Starts out transparent, so parts outside the source stay that way.
  Image out(w, h);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx)
      if (x + xx >= 0 && y + yy >= 0 && x + xx < w_ && y + yy < h_)
        out.px_[size_t(yy) * size_t(w) + size_t(xx)] = px_[size_t(y + yy) * size_t(w_) + size_t(x + xx)];
  return out;
}

}  // namespace eng
