// The host's teleports of the developer console and their echo on the other peers.
#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/session/world_reach.hpp"

namespace game::hosting {

void Hosting::_server_dev_tp_coords(eng::PeerId target, eng::Vec2 pos) {
  if (!is_host() || !std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
  eng::Entity2D* p = live_player(target);
  if (!p) return;
  // A spot past the world's edge would put the player inside the gate's wall: it lands on this side.
  pos = terrain_._this_side_of_gate(pos);
  p->position = pos;
  ctx().net().rpc(w_, "rpc_force_position", int64_t(target), pos);
}

void Hosting::_server_dev_tp_to_player(eng::PeerId target, eng::PeerId destination) {
  if (!st().players.contains(target) || !st().players.contains(destination)) return;
  if (eng::Entity2D* d = live_player(destination)) _server_dev_tp_coords(target, d->position);
}

void Hosting::rpc_force_position(int64_t peer_id, eng::Vec2 pos) {
  if (!game::position_in_reach(pos)) return;
  if (eng::Entity2D* p = live_player(eng::PeerId(std::clamp<int64_t>(peer_id, 0, INT32_MAX)))) p->position = pos;
}

}  // namespace game::hosting
