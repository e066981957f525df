// Immediate drawing: a list of commands in one object's local frame, recorded by the null
// renderer and executed by the SDL one.
#pragma once
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/render/font.hpp"
#include "engine/render/texture.hpp"

namespace eng {

enum class HAlign { Left, Center, Right };

struct DrawCommand {
  enum class Kind { Rect, RectOutline, Texture, Text, Line, Polygon, Circle } kind = Kind::Rect;
  Rect2 rect;                          // Rect, RectOutline, Texture (destination), Text (baseline origin, width)
  Color color;                         // fill or modulate
  float width = 1;                     // outline and line width
  std::shared_ptr<Texture> texture;    // Texture
  std::optional<Rect2i> src;           // Texture region
  bool flip_h = false, flip_v = false; // Texture
  double angle = 0;                    // Texture: radians, clockwise on screen, about `pivot`; Text: about its baseline's left end
  Vec2 pivot;                          // Texture: local coordinates
  double text_scale = 1;               // Text: the whole line scaled about its baseline's left end
  std::shared_ptr<Font> font;          // Text
  std::string text;                    // Text
  int size = 16;                       // Text
  int outline_px = 0;                  // Text: 0 = plain
  Color outline_color{0, 0, 0, 1};     // Text
  HAlign align = HAlign::Left;         // Text
  std::vector<Vec2> points;            // Line (2), Polygon (n), Circle (centre; radius in width)
  std::vector<Color> colors;           // Polygon per-vertex colours (empty: `color`)
};

class DrawList {
 public:
  void rect(Rect2 r, Color c);
  void rect_outline(Rect2 r, Color c, float width = 1);
  void texture(std::shared_ptr<Texture> tex, Rect2 dst, std::optional<Rect2i> src = {}, Color mod = {},
               bool flip_h = false, bool flip_v = false, double angle = 0, Vec2 pivot = {});
  // `baseline` is the left end of the text's baseline; with a width ≥ 0 the alignment is inside [x, x + width].
  void text(std::shared_ptr<Font> font, Vec2 baseline, std::string utf8, int size, Color c, HAlign a = HAlign::Left,
            double width = -1);
  void text_outlined(std::shared_ptr<Font> font, Vec2 baseline, std::string utf8, int size, Color fill,
                     int outline_px, Color outline, HAlign a = HAlign::Left, double width = -1);
  // A line of text turned by `angle` (radians, clockwise on screen) and scaled by `scale`, both about the left end
  // of its baseline, `baseline`.
  void text_rotated(std::shared_ptr<Font> font, Vec2 baseline, std::string utf8, int size, Color c, double angle,
                    double scale = 1);
  void line(Vec2 a, Vec2 b, Color c, float width = 1);
  void polygon(std::vector<Vec2> pts, Color c, std::vector<Color> per_vertex = {});
  // A filled rectangle whose corners are quarter circles of `radius` (at most half the shorter side), as a polygon.
  void rounded_rect(Rect2 r, double radius, Color c);
  void circle(Vec2 centre, double radius, Color c);

  const std::vector<DrawCommand>& commands() const { return cmds_; }
  void clear() { cmds_.clear(); }
  // Gives back room beyond about twice the commands held now.
  void trim() {
    if (cmds_.capacity() > 2 * cmds_.size() + 8) cmds_.shrink_to_fit();
  }
  bool empty() const { return cmds_.empty(); }

 private:
  std::vector<DrawCommand> cmds_;
};

}  // namespace eng
