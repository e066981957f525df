// The host's one question before a player's request acts in the world: is the asker a listed player, alive,
// and within the action's reach of the position the host accepted for it, or of where it stood a moment ago
// (the lag between its states and its requests)?
#pragma once
#include <functional>
#include <limits>

#include "engine/core/types.hpp"
#include "engine/net/net_types.hpp"
#include "engine/render/entity2d.hpp"

namespace game {

class Player;

// The peer's player while it is listed and not freed, as the host sees it.
using LivePlayerLookup = std::function<eng::Entity2D*(eng::PeerId)>;

enum class ActorRefusal { None, NotListed, Dead, TooFar };

struct ActorInReach {
  eng::Entity2D* player = nullptr;  // set only when the request may act
  ActorRefusal refusal = ActorRefusal::NotListed;
  explicit operator bool() const { return player != nullptr; }
};

// An action that may aim anywhere (a throw): only a listed, living asker is asked for.
inline constexpr double ANY_REACH_PX = std::numeric_limits<double>::infinity();

// The reach of an action on cells: the asker's cell and the target's are at most `cells` apart.
double cells_reach_px(int cells);

// Within `reach_px` along each axis of `point`, from the asker's accepted position.
ActorInReach actor_in_reach(const LivePlayerLookup& live_player, eng::PeerId asker, eng::Vec2 point,
                            double reach_px);

}  // namespace game
