// Screen size, camera choice and the conversions between screen and world.
#include "engine/render/viewport.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/scene_drawer.hpp"

namespace eng {

// Keeps the enabled cameras in order and converts between world and screen through the latest one
// that is enabled and in the tree. Without one, the view centres on the origin at zoom 1. The
// camera is looked up on each conversion, so no cached view can go stale.
Viewport::Viewport(Context& ctx, Vec2i size) : ctx_(ctx), size_(size), drawer_(std::make_unique<SceneDrawer>()) {}
Viewport::~Viewport() = default;

void Viewport::set_size(Vec2i s) {
  if (s == size_ || s.x <= 0 || s.y <= 0) return;
  size_ = s;
  ctx_.tree().notify_all(Notification::ViewportResized);
  size_changed.emit();
}

Camera* Viewport::current_camera() const {
  for (auto it = cameras_.rbegin(); it != cameras_.rend(); ++it)
    if (Camera* c = it->get(); c && c->enabled() && c->is_inside_tree()) return c;
  return nullptr;
}

void Viewport::camera_enabled(Camera* c) {
  // Removing it first avoids a duplicate entry and moves a camera enabled again to the back, where
  // it is current.
  camera_gone(c);
  cameras_.push_back(c->ref_as<Camera>());
}

void Viewport::camera_gone(Camera* c) {
  std::erase_if(cameras_, [&](const NodeRef<Camera>& r) { return !r || r.get() == c; });
}

Vec2 Viewport::view_center() const {
  Camera* c = current_camera();
  return c ? c->screen_center() : Vec2{};
}

Vec2 Viewport::view_zoom() const {
  Camera* c = current_camera();
  if (!c) return {1, 1};
  // A zero zoom counts as 1 on that axis, because screen_to_world divides by it.
  return {c->zoom.x != 0 ? c->zoom.x : 1, c->zoom.y != 0 ? c->zoom.y : 1};
}

// With an 800x600 screen, centre (100, 0) and zoom 2, world (110, 0) lands at (420, 300).
Vec2 Viewport::world_to_screen(Vec2 w) const { return (w - view_center()) * view_zoom() + size_.to_vec2() * 0.5; }

Vec2 Viewport::screen_to_world(Vec2 s) const {
  Vec2 z = view_zoom();
  Vec2 d = s - size_.to_vec2() * 0.5;
  return view_center() + Vec2{d.x / z.x, d.y / z.y};
}

Vec2 Viewport::mouse_world() const { return screen_to_world(ctx_.input().mouse_position()); }

Rect2 Viewport::view_rect() const {
  Vec2 a = screen_to_world({0, 0}), b = screen_to_world(size_.to_vec2());
  return {a, b - a};
}

void Viewport::present(Renderer& r) {
  if (drawing_) drawer_->draw(ctx_.tree().root(), r, *this);
}

}  // namespace eng
