// Which peer this machine is, as the player objects see it: the network layer registers a PeerIdentity
// service; without one the machine plays alone as the host (peer 1).
#pragma once
#include <functional>
#include <optional>

#include "engine/scene/node.hpp"

namespace eng {
class Context;
}

namespace game {

struct PeerIdentity {
  // This machine's peer id, or none while its network peer is disconnected.
  std::function<std::optional<eng::PeerId>()> local_peer;
};

std::optional<eng::PeerId> local_peer_id(eng::Context& ctx);
// True when `n` is owned by this machine's peer (false while disconnected).
bool is_locally_owned(eng::Context& ctx, const eng::Node& n);

}  // namespace game
