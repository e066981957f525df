// The dig sound of a block broken (or placed) by the host: sent to every player within hearing, each machine
// playing one sound of the material's dig list once at the block.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/net/net_types.hpp"
#include "game/world_model/tiles.hpp"

namespace eng {
class Entity2D;
}
namespace world_model {
class WorldAssets;
}

namespace game::interaction {

inline constexpr double DIG_HEARING_RADIUS_PX = 1200.0;

// Of the players (peer, position), the peers within `radius` of `pos`, in the order given.
std::vector<eng::PeerId> peers_within_hearing(const std::vector<std::pair<eng::PeerId, eng::Vec2>>& players,
                                              eng::Vec2 pos, double radius = DIG_HEARING_RADIUS_PX);

// `_play_dig_material_at`: one sound of the material's dig list that loads, at `pos`, 0 dB, through the world's
// `_play_sfx_at`. A material name that is not one of the six, or a position that is
// not finite, plays nothing: both arrive from the network.
void _play_dig_material_at(eng::Entity2D& world, world_model::WorldAssets& assets, const std::string& material,
                           eng::Vec2 pos);

}  // namespace game::interaction
