// The drawing backend: turns draw commands placed on screen into pixels (SDL) or into a record (headless).
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/image.hpp"

namespace eng {

// Local drawing coordinates to screen pixels: screen = origin + local × scale (no rotation).
struct DrawTransform {
  Vec2 origin;
  Vec2 scale{1, 1};
  Vec2 apply(Vec2 p) const { return origin + p * scale; }
};

// Where a command lands on screen, for records and culling: the text box for text, the bounds for shapes.
Rect2 screen_bounds(const DrawCommand& cmd, const DrawTransform& xf, const Font& measure);
// The left edge of a text line after alignment, in local coordinates.
double aligned_text_x(const DrawCommand& cmd, double text_width);

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void begin_frame(Color clear) = 0;
  // `tint` multiplies the command's colour (modulate in the tree times the view tint); layer and z are for records.
  virtual void draw(const DrawCommand& cmd, const DrawTransform& xf, Color tint, int layer, int z) = 0;
  virtual void end_frame() = 0;
  // Shows the finished frame; the app calls it after the frame so a capture can read the back buffer first.
  virtual void present() {}
  virtual Vec2i output_size() const = 0;
  // The pixels of the frame drawn since begin_frame; call it before present(), which may discard them.
  // Empty when the backend has no pixels.
  virtual Image capture() = 0;
};

// One recorded draw: what tests assert on.
struct DrawRecord {
  int layer = 0;
  int z = 0;
  DrawCommand::Kind kind = DrawCommand::Kind::Rect;
  Rect2 rect;    // screen pixels
  Color color;   // after tint
  std::string text;
  std::shared_ptr<Texture> texture;  // Texture: the picture drawn and the region of it
  std::optional<Rect2i> src;
};

// Headless: draws nothing and keeps the commands of the last finished frame.
class NullRenderer final : public Renderer {
 public:
  explicit NullRenderer(Vec2i size = {1280, 720}) : size_(size) {}
  void begin_frame(Color clear) override;
  void draw(const DrawCommand& cmd, const DrawTransform& xf, Color tint, int layer, int z) override;
  void end_frame() override;
  Vec2i output_size() const override { return size_; }
  void set_output_size(Vec2i s) { size_ = s; }
  Image capture() override { return {}; }

  const std::vector<DrawRecord>& last_frame() const { return last_; }
  Color last_clear_color() const { return last_clear_; }
  uint64_t frames_drawn() const { return frames_; }
  // Records with this text (a convenience for tests of labels).
  std::vector<DrawRecord> find_text(const std::string& text) const;

 private:
  Vec2i size_;
  std::vector<DrawRecord> current_, last_;
  Color clear_, last_clear_;
  uint64_t frames_ = 0;
  MetricFont metric_;
};

}  // namespace eng
