// Tells when a rectangle around its parent enters or leaves the current view: checked every frame on every
// machine, whatever the parent's own steps do. An object made already inside the view reports "entered" in
// its first frame.
#pragma once
#include "engine/core/signal.hpp"
#include "engine/render/entity2d.hpp"

namespace eng {

class ScreenNotifier : public Entity2D {
 public:
  explicit ScreenNotifier(std::string name = "OnScreen", Rect2 rect = {{-20, -20}, {40, 40}})
      : Entity2D(std::move(name)), rect(rect) {}
  Rect2 rect;  // in this node's frame
  Signal<> screen_entered, screen_exited;
  bool is_on_screen() const { return on_screen_; }

  void update(double dt) override;
  void exit_tree() override;

 private:
  bool on_screen_ = false;
};

}  // namespace eng
