// The recording renderer, and the screen geometry both backends share.
#include <algorithm>
#include <cmath>

#include "engine/render/renderer.hpp"

namespace eng {

// Screen geometry comes first: text is aligned, then screen_bounds reduces a command to the box it
// covers on screen. The renderer stores that box with the tinted colour for each draw between
// begin_frame and end_frame. end_frame publishes the finished frame, which find_text searches, so
// draws of a frame still in progress are not found.
double aligned_text_x(const DrawCommand& cmd, double text_width) {
  double x = cmd.rect.position.x;
  double box = cmd.rect.size.x;
  switch (cmd.align) {
    case HAlign::Left: return x;
    // Text 40 wide in a box of 100 at x = 10 starts at 40; without a box it is centred on x itself
    // and starts at −10.
    case HAlign::Center: return box >= 0 ? x + (box - text_width) * 0.5 : x - text_width * 0.5;
    case HAlign::Right: return box >= 0 ? x + box - text_width : x - text_width;
  }
  return x;
}

Rect2 screen_bounds(const DrawCommand& cmd, const DrawTransform& xf, const Font& measure) {
  using K = DrawCommand::Kind;
  auto from_local = [&](Rect2 r) {
    Vec2 a = xf.apply(r.position), b = xf.apply(r.end());
    // The corners are sorted again because the transform may reverse them, as a negative scale
    // does; the size thus never comes out negative.
    Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    return Rect2{lo, hi - lo};
  };
  switch (cmd.kind) {
    case K::Rect:
    case K::RectOutline:
    case K::Texture: return from_local(cmd.rect);
    case K::Text: {
      Vec2 sz = measure.string_size(cmd.text, cmd.size);
      double x = aligned_text_x(cmd, sz.x);
      // Text is placed by its baseline, so the top lies one ascent higher: with MetricFont at size
      // 16 and a baseline at y = 100, the box runs from 87.2 to 106.4.
      double top = cmd.rect.position.y - measure.ascent(cmd.size);
      if (cmd.angle == 0 && cmd.text_scale == 1) return from_local(Rect2{x, top, sz.x, measure.height(cmd.size)});
      // Turned and scaled about the baseline's left end: the box around the four turned corners.
      const Vec2 o = cmd.rect.position;
      const double c = std::cos(cmd.angle), s = std::sin(cmd.angle), k = cmd.text_scale;
      // Extreme starting values that the first corner replaces.
      Vec2 lo{1e300, 1e300}, hi{-1e300, -1e300};
      for (Vec2 corner : {Vec2{x, top}, Vec2{x + sz.x, top}, Vec2{x, top + measure.height(cmd.size)},
                          Vec2{x + sz.x, top + measure.height(cmd.size)}}) {
        const Vec2 d = (corner - o) * k;
        // The turn happens in local coordinates, before the transform. At a quarter turn, d = (10,
        // 0) becomes (0, 10), which points down and so is clockwise on screen.
        const Vec2 p = xf.apply(o + Vec2{d.x * c - d.y * s, d.x * s + d.y * c});
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
      return Rect2{lo, hi - lo};
    }
    case K::Circle: {
      if (cmd.points.empty()) return {};
      double r = cmd.width;
      Vec2 c = cmd.points[0];
      return from_local(Rect2{c.x - r, c.y - r, 2 * r, 2 * r});
    }
    case K::Line:
    case K::Polygon: {
      // points[0] seeds the box below, so an empty list must leave first.
      if (cmd.points.empty()) return {};
      Vec2 lo = cmd.points[0], hi = cmd.points[0];
      for (Vec2 p : cmd.points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
      return from_local(Rect2{lo, hi - lo});
    }
  }
  return {};
}

void NullRenderer::begin_frame(Color clear) {
  current_.clear();  // keeps its capacity: a steady scene allocates only for texts
  clear_ = clear;
}

void NullRenderer::draw(const DrawCommand& cmd, const DrawTransform& xf, Color tint, int layer, int z) {
  DrawRecord r;
  r.layer = layer;
  r.z = z;
  r.kind = cmd.kind;
  // Commands without a font still need one to pass on, and text without a font is measured with
  // the fixed metrics.
  r.rect = screen_bounds(cmd, xf, cmd.font ? *cmd.font : static_cast<const Font&>(metric_));
  r.color = cmd.color * tint;
  if (cmd.kind == DrawCommand::Kind::Text) r.text = cmd.text;
  if (cmd.kind == DrawCommand::Kind::Texture) {
    r.texture = cmd.texture;
    r.src = cmd.src;
  }
  current_.push_back(std::move(r));
}

void NullRenderer::end_frame() {
  // Swapping reuses both buffers, so current_ now holds the older frame's records until
  // begin_frame clears it.
  std::swap(current_, last_);
  last_clear_ = clear_;
  ++frames_;
}

std::vector<DrawRecord> NullRenderer::find_text(const std::string& text) const {
  std::vector<DrawRecord> out;
  for (const auto& r : last_)
    if (r.kind == DrawCommand::Kind::Text && r.text == text) out.push_back(r);
  return out;
}

}  // namespace eng
