// This machine's peer id through the context's PeerIdentity service.
#include "game/player/peer_identity.hpp"

#include "engine/core/context.hpp"

namespace game {

std::optional<eng::PeerId> local_peer_id(eng::Context& ctx) {
  const PeerIdentity* id = ctx.service<PeerIdentity>();
  if (!id || !id->local_peer) return eng::SERVER_PEER;
  return id->local_peer();
}

bool is_locally_owned(eng::Context& ctx, const eng::Node& n) {
  std::optional<eng::PeerId> me = local_peer_id(ctx);
  return me && *me == n.owner_peer();
}

}  // namespace game
