// Timer node stepping.
#include "engine/scene/timer.hpp"

namespace eng {

void Timer::start(double sec) {
  if (sec > 0) wait_time = sec;
  left_ = wait_time;
  running_ = true;
}

void Timer::ready() {
  if (autostart) start();
}

void Timer::update(double dt) {
  if (!running_) return;
  left_ -= dt;
  if (left_ > 0) return;
  if (one_shot) {
    running_ = false;
    left_ = 0;
  } else {
    // Keep the remainder so a repeating timer does not drift; at most one expiry per frame.
    left_ += wait_time;
    if (left_ <= 0) left_ = wait_time;
  }
  timeout.emit();
}

}  // namespace eng
