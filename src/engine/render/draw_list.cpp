// Recording of immediate drawing commands.
#include "engine/render/draw_list.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

// Each call fills one command and appends it, so the list keeps drawing order. The plain and
// rotated text calls pass through text_outlined, and rounded_rect ends as a polygon or a plain
// rectangle. Fields a call leaves alone keep the defaults of DrawCommand.
void DrawList::rect(Rect2 r, Color c) {
  DrawCommand d;
  d.kind = DrawCommand::Kind::Rect;
  d.rect = r;
  d.color = c;
  cmds_.push_back(std::move(d));
}

void DrawList::rect_outline(Rect2 r, Color c, float width) {
  DrawCommand d;
  d.kind = DrawCommand::Kind::RectOutline;
  d.rect = r;
  d.color = c;
  d.width = width;
  cmds_.push_back(std::move(d));
}

void DrawList::texture(std::shared_ptr<Texture> tex, Rect2 dst, std::optional<Rect2i> src, Color mod, bool flip_h,
                       bool flip_v, double angle, Vec2 pivot) {
  // A null texture records nothing, so Texture commands made here have one to draw.
  if (!tex) return;
  DrawCommand d;
  d.kind = DrawCommand::Kind::Texture;
  d.texture = std::move(tex);
  d.rect = dst;
  d.src = src;
  d.color = mod;
  d.flip_h = flip_h;
  d.flip_v = flip_v;
  d.angle = angle;
  d.pivot = pivot;
  cmds_.push_back(std::move(d));
}

void DrawList::text(std::shared_ptr<Font> font, Vec2 baseline, std::string utf8, int size, Color c, HAlign a,
                    double width) {
  text_outlined(std::move(font), baseline, std::move(utf8), size, c, 0, {}, a, width);
}

void DrawList::text_outlined(std::shared_ptr<Font> font, Vec2 baseline, std::string utf8, int size, Color fill,
                             int outline_px, Color outline, HAlign a, double width) {
  DrawCommand d;
  d.kind = DrawCommand::Kind::Text;
  d.font = std::move(font);
  // The rectangle carries no real box for text: its position is the baseline start and its width
  // the alignment box, where a negative width means there is none. The height stays 0.
  d.rect = Rect2{baseline, Vec2{width, 0}};
  d.text = std::move(utf8);
  d.size = size;
  d.color = fill;
  d.outline_px = outline_px;
  d.outline_color = outline;
  d.align = a;
  cmds_.push_back(std::move(d));
}

void DrawList::text_rotated(std::shared_ptr<Font> font, Vec2 baseline, std::string utf8, int size, Color c,
                            double angle, double scale) {
  text(std::move(font), baseline, std::move(utf8), size, c);
  // text appends exactly one command without any early return, so back() is the one just recorded.
  // A condition added there that skips the append would make these lines alter an earlier command.
  cmds_.back().angle = angle;
  cmds_.back().text_scale = scale;
}

void DrawList::line(Vec2 a, Vec2 b, Color c, float width) {
  DrawCommand d;
  d.kind = DrawCommand::Kind::Line;
  d.points = {a, b};
  d.color = c;
  d.width = width;
  cmds_.push_back(std::move(d));
}

void DrawList::polygon(std::vector<Vec2> pts, Color c, std::vector<Color> per_vertex) {
  DrawCommand d;
  d.kind = DrawCommand::Kind::Polygon;
  d.points = std::move(pts);
  d.color = c;
  d.colors = std::move(per_vertex);
  cmds_.push_back(std::move(d));
}

void DrawList::circle(Vec2 centre, double radius, Color c) {
  DrawCommand d;
  d.kind = DrawCommand::Kind::Circle;
  d.points = {centre};
  d.width = float(radius);
  d.color = c;
  cmds_.push_back(std::move(d));
}

void DrawList::rounded_rect(Rect2 r, double radius, Color c) {
  // A radius of 20 on a 100 by 30 rectangle becomes 15, which turns the short sides into half
  // circles.
  radius = std::clamp(radius, 0.0, std::min(r.size.x, r.size.y) / 2);
  if (radius <= 0) return rect(r, c);
  constexpr int STEPS = 6;  // segments of each quarter circle
  constexpr double HALF_PI = 1.57079632679489661923;
  // The arc centres lie one radius inside the corners: for that rectangle at the origin, lo is
  // (15, 15) and hi is (85, 15).
  const Vec2 lo = r.position + Vec2{radius, radius}, hi = r.position + r.size - Vec2{radius, radius};
  // Clockwise on screen from the top right corner's arc, each corner's circle centre and starting angle.
  const Vec2 centres[4] = {{hi.x, lo.y}, hi, {lo.x, hi.y}, lo};
  std::vector<Vec2> pts;
  // Both ends of each arc are included, giving 7 points a corner and 28 in all.
  pts.reserve(4 * (STEPS + 1));
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= STEPS; ++i) {
      // With y pointing down, corner 0 runs from −90° (its top) to 0° (its right), and each next
      // corner starts at the angle where the last one ended. The straight sides need no points of
      // their own: they join one arc's end to the next one's start.
      const double a = -HALF_PI + HALF_PI * (k + double(i) / STEPS);
      pts.push_back(centres[k] + Vec2{std::cos(a), std::sin(a)} * radius);
    }
  polygon(std::move(pts), c);
}

}  // namespace eng
