// The screen of one instance: its size, the current camera, screen/world conversions, and drawing the tree.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/core/types.hpp"
#include "engine/scene/node_ref.hpp"

namespace eng {

class Camera;
class Context;
class Renderer;
class SceneDrawer;

class Viewport {
 public:
  Viewport(Context& ctx, Vec2i size);
  ~Viewport();
  Viewport(const Viewport&) = delete;
  Viewport& operator=(const Viewport&) = delete;

  Vec2i size() const { return size_; }
  // Emits size_changed and notifies every node (ViewportResized) when the size really changes.
  void set_size(Vec2i s);
  Signal<> size_changed;
  Color clear_color{0, 0, 0, 1};

  Camera* current_camera() const;
  // The world point at the screen centre: the current camera's, else (0, 0).
  Vec2 view_center() const;
  Vec2 view_zoom() const;
  Vec2 world_to_screen(Vec2 world) const;
  Vec2 screen_to_world(Vec2 screen) const;
  Vec2 mouse_world() const;
  Rect2 view_rect() const;

  // Draws the whole tree through `r` (the Present phase).
  void present(Renderer& r);
  // Off: the Present phase skips the walk (headless instances whose draws nobody reads).
  void set_drawing_enabled(bool on) { drawing_ = on; }
  bool drawing_enabled() const { return drawing_; }

 private:
  friend class Camera;
  void camera_enabled(Camera* c);
  void camera_gone(Camera* c);

  Context& ctx_;
  Vec2i size_;
  std::vector<NodeRef<Camera>> cameras_;  // enabled order; the back is current
  std::unique_ptr<SceneDrawer> drawer_;
  bool drawing_ = true;
};

}  // namespace eng
