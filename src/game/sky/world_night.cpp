// The world's own night test.
#include "game/sky/world_night.hpp"

#include <cmath>

#include "engine/core/context.hpp"
#include "engine/scene/scene_tree.hpp"
#include "game/sky/sky.hpp"

namespace game {

// Takes the flag of the first sky found under either role, else derives the phase from the
// monotonic clock.
bool world_is_night_now(const eng::Node& w, double epoch_server_sec, double cycle_sec) {
  for (const char* role : {"daynight", "sky_cycle"})
    if (auto* sky = w.tree().first_in_role_as<Sky>(role)) return sky->is_night_now;
  const double elapsed = w.ctx().clock().monotonic_sec() - epoch_server_sec;
  double r = std::fmod(elapsed, cycle_sec);
  // A zero cycle makes fmod return NaN, which counts as day.
  if (!std::isfinite(r)) return false;
  // An epoch still ahead leaves a negative remainder: -100 of 600 becomes 500, night.
  if (r < 0) r += cycle_sec;
  return r / cycle_sec >= 0.5;
}

}  // namespace game
