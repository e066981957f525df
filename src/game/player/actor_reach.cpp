#include "game/player/actor_reach.hpp"

#include <cmath>

#include "engine/core/context.hpp"
#include "game/player/player.hpp"
#include "game/world_model/tiles.hpp"

namespace game {

double cells_reach_px(int cells) { return (double(cells) + 0.5) * world_model::CELL_SIZE_PX; }

ActorInReach actor_in_reach(const LivePlayerLookup& live_player, eng::PeerId asker, eng::Vec2 point,
                            double reach_px) {
  eng::Entity2D* p = live_player ? live_player(asker) : nullptr;
  if (!p) return {nullptr, ActorRefusal::NotListed};
  auto* player = dynamic_cast<Player*>(p);
  // A dead player's copy stays in the table until it respawns; it acts on nothing meanwhile.
  if (player && player->is_dead()) return {nullptr, ActorRefusal::Dead};
  const eng::Vec2 d = point - p->global_position();
  if (!std::isfinite(d.x) || !std::isfinite(d.y)) return {nullptr, ActorRefusal::TooFar};
  if (std::fabs(d.x) <= reach_px && std::fabs(d.y) <= reach_px) return {p, ActorRefusal::None};
  // The lag: the request may have left the asker's machine while the host still saw it a little earlier.
  const eng::Vec2 local = point - (p->global_position() - p->position);
  if (player && player->is_inside_tree() &&
      player->move_bound.was_within(local, reach_px, player->ctx().clock().monotonic_sec()))
    return {p, ActorRefusal::None};
  return {nullptr, ActorRefusal::TooFar};
}

}  // namespace game
