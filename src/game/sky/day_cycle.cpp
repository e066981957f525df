// The day and night cycle's arithmetic.
#include "game/sky/day_cycle.hpp"

#include <algorithm>
#include <cmath>

namespace game::sky {

// Turns clock times and progress values into light levels without keeping state; the cycle opens
// in full day, fades out just before its half and fades back in just before its end.
DayPoint day_point(double now, double epoch, double length, double transition) {
  DayPoint p;
  double t = std::fmod(now - epoch, length);
  // A zero length makes fmod return NaN, which counts as the cycle's start.
  if (!std::isfinite(t)) t = 0;
  if (t < 0) t += length;
  if (t >= length) t = 0;  // a negative remainder that rounds up to the length
  p.t = t;
  const double half = length / 2;
  const double fade = std::min(transition, half);
  if (fade <= 0) {
    p.alpha = t < half ? 1 : 0;
  } else if (t < half - fade) {
    p.alpha = 1;
  } else if (t < half) {
    // With length 600 and transition 30, t = 285 gives 1 - 15/30 = 0.5.
    p.alpha = 1 - (t - (half - fade)) / fade;
  } else if (t < length - fade) {
    p.alpha = 0;
  } else {
    p.alpha = (t - (length - fade)) / fade;
  }
  p.is_night = t >= half;
  return p;
}

double tint_value(double day_alpha) {
  const double a = std::clamp(day_alpha, 0.0, 1.0);
  return NIGHT_TINT + (1 - NIGHT_TINT) * a;
}

double space_alpha(double progress, double start, double end, double max_alpha) {
  // The floor avoids dividing by zero when start equals end.
  double k = std::clamp((progress - start) / std::max(end - start, 0.0001), 0.0, 1.0);
  k = k * k * (3 - 2 * k);
  return std::clamp(k * max_alpha, 0.0, 1.0);
}

}  // namespace game::sky
