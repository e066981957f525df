// A timer node: one-shot or repeating, advanced by the per-frame step, ends with its parent.
#pragma once
#include "engine/core/signal.hpp"
#include "engine/scene/node.hpp"

namespace eng {

class Timer : public Node {
 public:
  explicit Timer(std::string name = "Timer", double wait_time = 1.0, bool one_shot = false, bool autostart = false)
      : Node(std::move(name)), wait_time(wait_time), one_shot(one_shot), autostart(autostart) {}

  double wait_time;
  bool one_shot;
  bool autostart;
  Signal<> timeout;

  void start(double sec = -1);
  void stop() { left_ = 0; running_ = false; }
  double time_left() const { return running_ ? left_ : 0; }
  bool is_stopped() const { return !running_; }

  void ready() override;
  void update(double dt) override;

 private:
  double left_ = 0;
  bool running_ = false;
};

}  // namespace eng
