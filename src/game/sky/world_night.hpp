// The world's own night test: the sky's night flag, or the host's record of the cycle when no sky exists.
#pragma once

namespace game {
class World;

bool world_is_night_now(const World& w);

}  // namespace game
