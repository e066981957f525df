// A token bucket: how much of something (messages, bytes, effects) a source may spend, refilled over time.
#pragma once
#include <algorithm>

namespace eng {

struct RateBudget {
  double per_sec = 0;  // refill rate
  double burst = 0;    // the most that can be saved up; a fresh budget starts full
  double tokens = -1;  // −1 until first used
  double last_sec = 0;

  RateBudget() = default;
  RateBudget(double rate, double most) : per_sec(rate), burst(most) {}

  // Spends `cost` at time `now_sec` (seconds on any monotonic clock) if the budget holds it.
  bool take(double now_sec, double cost = 1.0) {
    if (tokens < 0) {
      tokens = burst;
      last_sec = now_sec;
    }
    if (now_sec > last_sec) {
      tokens = std::min(burst, tokens + (now_sec - last_sec) * per_sec);
      last_sec = now_sec;
    }
    if (tokens < cost) return false;
    tokens -= cost;
    return true;
  }
};

}  // namespace eng
