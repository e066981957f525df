// A packaged sound by path, played once at a position through the world's one-shot sound.
#pragma once
#include <string_view>

#include "engine/core/types.hpp"

namespace eng {
class Entity2D;
}
namespace world_model {
class WorldAssets;
}

namespace game::interaction {

// The sound at `path` through the world's asset cache, at `pos` and `vol_db`; nothing for a sound that does
// not load or a position that is not finite.
void play_sound_at(eng::Entity2D& world, world_model::WorldAssets& assets, std::string_view path, eng::Vec2 pos,
                   double vol_db = 0.0);

}  // namespace game::interaction
