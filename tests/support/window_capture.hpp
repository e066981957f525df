// Helpers of the window smoke tests over a real world screen: frames with a capture, a key press, and how many
// colours a region of a capture holds.
#pragma once
#include <cstdint>
#include <unordered_set>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/render/image.hpp"
#include "engine/render/renderer.hpp"

namespace testsupport {

inline eng::Image frames_then_capture(eng::Context& ctx, int n) {
  eng::Image shot;
  for (int i = 0; i < n; ++i) {
    ctx.frame(1.0 / 60);
    if (i == n - 1) shot = ctx.renderer().capture();
    ctx.renderer().present();
  }
  return shot;
}

inline void press(eng::Context& ctx, int32_t key) {
  eng::InputEvent ev;
  ev.kind = eng::InputEvent::Kind::Key;
  ev.keycode = key;
  ev.pressed = true;
  ctx.input().inject(ev);
  ctx.frame(1.0 / 60);
  ev.pressed = false;
  ctx.input().inject(ev);
}

inline size_t colours_in(const eng::Image& img, eng::Rect2 r) {
  std::unordered_set<uint32_t> seen;
  for (int y = int(r.position.y); y < int(r.position.y + r.size.y); ++y)
    for (int x = int(r.position.x); x < int(r.position.x + r.size.x); ++x) {
      const eng::Color c = img.get(x, y);
      seen.insert(uint32_t(c.r * 255) << 16 | uint32_t(c.g * 255) << 8 | uint32_t(c.b * 255));
    }
  return seen.size();
}

}  // namespace testsupport
