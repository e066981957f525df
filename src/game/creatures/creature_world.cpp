// The player searches that bugs and fish share.
#include "game/creatures/creature_world.hpp"

#include <algorithm>
#include <cmath>

namespace game::creatures {

const PlayerView* nearest_player(const std::vector<PlayerView>& players, eng::Vec2 from) {
  const PlayerView* best = nullptr;
  double best_d = 0;
  for (const PlayerView& p : players) {
    const double d = (p.pos - from).length_squared();
    if (!best || d < best_d) {
      best = &p;
      best_d = d;
    }
  }
  return best;
}

const PlayerView* nearest_touched_player(const std::vector<PlayerView>& players, eng::Vec2 centre, double radius) {
  const PlayerView* best = nullptr;
  double best_d = 0;
  for (const PlayerView& p : players) {
    bool met = false;
    for (const eng::WorldShape& s : p.hurtbox) {
      // Most players are far off along x: a shape whose box lies more than the reach away cannot meet the
      // circle (the pixel of slack keeps the exact test the judge of every near case).
      if (std::abs(centre.x - s.centre.x) > s.half.x + radius + 1) continue;
      if (s.meets_circle(centre, radius)) {
        met = true;
        break;
      }
    }
    if (!met) continue;
    const double d = (p.pos - centre).length_squared();
    if (!best || d < best_d) {
      best = &p;
      best_d = d;
    }
  }
  return best;
}

double move_toward(double v, double target, double step) {
  if (std::abs(target - v) <= step) return target;
  return v + (target > v ? step : -step);
}

}  // namespace game::creatures
