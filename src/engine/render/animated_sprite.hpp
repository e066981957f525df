// A sprite that plays named animations from an animation set, advanced by the per-frame step.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/signal.hpp"
#include "engine/render/animation_set.hpp"
#include "engine/render/entity2d.hpp"

namespace eng {

class AnimatedSprite : public Entity2D {
 public:
  explicit AnimatedSprite(std::string name = "AnimatedSprite", std::shared_ptr<AnimationSet> set = {})
      : Entity2D(std::move(name)), frames(std::move(set)) {}

  std::shared_ptr<AnimationSet> frames;  // may be null: draws nothing, plays nothing
  int frame = 0;
  double speed_scale = 1;                // negative plays the other way
  bool centered = true;
  Vec2 offset;
  bool flip_h = false, flip_v = false;
  bool autoplay = false;                 // plays `animation()` on ready
  double rotation = 0;                   // radians, clockwise on screen, about the sprite's origin

  // An empty name keeps the current animation. Switching animation starts it from its first frame
  // (its last when backwards); the same one resumes, or restarts once a one-shot has finished.
  void play(std::string_view name = {}, bool backwards = false);
  void play_backwards(std::string_view name = {}) { play(name, true); }
  void stop();   // stops and rewinds to frame 0
  void pause() { playing_ = false; }
  bool is_playing() const { return playing_; }
  const std::string& animation() const { return anim_; }
  void set_animation(std::string name);  // selects without playing; frame back to 0
  int frame_count() const;
  const Animation* current() const;

  // Fires when a non-looping animation reaches its end; never for looping ones.
  Signal<> animation_finished;

  void ready() override;
  void update(double dt) override;
  void draw(DrawList& dl) override;

 private:
  std::string anim_ = "default";
  bool playing_ = false;
  bool backwards_ = false;
  bool at_end_ = false;
  double progress_ = 0;  // fraction of the current frame already shown
};

}  // namespace eng
