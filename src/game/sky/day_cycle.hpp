// The day and night cycle's arithmetic: where a clock stands in the cycle, the day alpha and the lights it sets.
#pragma once

namespace game::sky {

inline constexpr double DEFAULT_CYCLE_SEC = 600.0;
inline constexpr double DEFAULT_TRANSITION_SEC = 30.0;
inline constexpr double MIN_CYCLE_SEC = 0.1;
inline constexpr double NIGHT_TINT = 148.0 / 255.0;

struct DayPoint {
  double t = 0;      // seconds into the cycle, 0 … length
  double alpha = 1;  // 1 by day, 0 by night, linear through dusk and dawn
  bool is_night = false;
};

// `now` and `epoch` on the same clock; an epoch later than now still lands inside the cycle.
DayPoint day_point(double now, double epoch, double length, double transition);

// The grey of the whole-view tint for a day alpha: NIGHT_TINT at night, 1 by day.
double tint_value(double day_alpha);

// The space sky's alpha for a height progress: smoothstep between start and end, times max.
double space_alpha(double progress, double start, double end, double max_alpha);

}  // namespace game::sky
