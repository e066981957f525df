// A packaged sound played once at a position.
#include "game/interaction/world_sound.hpp"

#include <cmath>

#include "game/world_model/sfx_at.hpp"
#include "game/world_model/world_assets.hpp"

namespace game::interaction {

void play_sound_at(eng::Entity2D& world, world_model::WorldAssets& assets, std::string_view path, eng::Vec2 pos,
                   double vol_db) {
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
  world_model::_play_sfx_at(world, assets._get_res(path).sound, path, pos, vol_db);
}

}  // namespace game::interaction
