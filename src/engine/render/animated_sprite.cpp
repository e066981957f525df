// Frame stepping and drawing of animated sprites.
#include "engine/render/animated_sprite.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/sprite.hpp"

namespace eng {

namespace {
// Playback looks its animation up by name on each use, so a name may be selected before the set
// holds it. update turns elapsed time into whole frame steps and keeps the remainder in progress_.
// play, stop and set_animation reset that remainder and the at_end_ mark, which play reads to tell
// a finished one-shot from a paused animation.
constexpr int MAX_FRAMES_PER_UPDATE = 1000;  // a huge dt or fps cannot spin here
}

const Animation* AnimatedSprite::current() const { return frames ? frames->get(anim_) : nullptr; }

int AnimatedSprite::frame_count() const {
  const Animation* a = current();
  return a ? int(a->frames.size()) : 0;
}

void AnimatedSprite::set_animation(std::string name) {
  if (name == anim_) return;
  anim_ = std::move(name);
  frame = 0;
  progress_ = 0;
  at_end_ = false;
}

void AnimatedSprite::play(std::string_view name, bool backwards) {
  if (!name.empty() && name != anim_) {
    anim_ = std::string(name);
    // anim_ must already hold the new name here, because frame_count measures the animation it
    // selects.
    frame = backwards ? std::max(0, frame_count() - 1) : 0;
    progress_ = 0;
    at_end_ = false;
  } else if (at_end_ || backwards != backwards_) {
    const Animation* a = current();
    if (at_end_ && a && !a->loop) frame = backwards ? std::max(0, frame_count() - 1) : 0;
    progress_ = 0;
    at_end_ = false;
  }
  // Stored last, since the branches above compare the old direction with the new one.
  backwards_ = backwards;
  playing_ = current() != nullptr;
}

void AnimatedSprite::stop() {
  playing_ = false;
  frame = 0;
  progress_ = 0;
  at_end_ = false;
}

void AnimatedSprite::ready() {
  if (autoplay) play();
}

void AnimatedSprite::update(double dt) {
  if (!playing_) return;
  const Animation* a = current();
  const int n = frame_count();
  if (!a || n == 0) {
    playing_ = false;
    return;
  }
  // frame is public and the set can change between updates, so the index is brought into range
  // before stepping.
  frame = std::clamp(frame, 0, n - 1);
  double rate = a->fps * speed_scale;
  if (rate == 0 || dt <= 0) return;
  // Two reversals cancel out: a negative speed_scale played backwards steps forward.
  const int dir = (rate > 0) != backwards_ ? 1 : -1;
  // At 10 fps, a dt of 0.25 adds 2.5: two frames are stepped and 0.5 waits for the next update.
  progress_ += dt * std::fabs(rate);
  for (int guard = 0; progress_ >= 1.0 && guard < MAX_FRAMES_PER_UPDATE; ++guard) {
    progress_ -= 1.0;
    int next = frame + dir;
    if (next >= 0 && next < n) {
      frame = next;
      continue;
    }
    if (a->loop) {
      frame = dir > 0 ? 0 : n - 1;
      continue;
    }
    // State settles before the signal, and nothing is touched after it, so a handler can call play
    // and have it last.
    playing_ = false;
    at_end_ = true;
    progress_ = 0;
    animation_finished.emit();
    return;
  }
  // Reached with whole frames left only when the guard ran out; the backlog is dropped.
  if (progress_ >= 1.0) progress_ = 0;
}

void AnimatedSprite::draw(DrawList& dl) {
  const Animation* a = current();
  if (!a || a->frames.empty()) return;
  const auto& tex = a->frames[size_t(std::clamp(frame, 0, int(a->frames.size()) - 1))];
  if (!tex) return;
  Rect2 dst = picture_rect({double(tex->width()), double(tex->height())}, centered, offset);
  dl.texture(tex, dst, std::nullopt, Color{}, flip_h, flip_v, rotation);
}

}  // namespace eng
