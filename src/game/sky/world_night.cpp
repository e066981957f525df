// The world's own night test.
#include "game/sky/world_night.hpp"

#include <cmath>

#include "engine/core/context.hpp"
#include "engine/scene/scene_tree.hpp"
#include "game/sky/sky.hpp"
#include "game/world.hpp"

namespace game {

bool world_is_night_now(const World& w) {
  for (const char* role : {"daynight", "sky_cycle"})
    if (auto* sky = w.tree().first_in_role_as<Sky>(role)) return sky->is_night_now;
  const double elapsed = w.ctx().clock().monotonic_sec() - w.st.hosting._dn_epoch_server_sec;
  double r = std::fmod(elapsed, hosting::DAYNIGHT_CYCLE_SEC);
  if (!std::isfinite(r)) return false;
  if (r < 0) r += hosting::DAYNIGHT_CYCLE_SEC;
  return r / hosting::DAYNIGHT_CYCLE_SEC >= 0.5;
}

}  // namespace game
