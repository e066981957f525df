// The world's own night test: the sky's night flag, or the host's record of the cycle when no sky exists.
#pragma once

namespace eng {
class Node;
}

namespace game {

// `in_tree`: any node of the running scene (the sky is looked up by role); `epoch_server_sec` and `cycle_sec`:
// the day clock the world keeps.
bool world_is_night_now(const eng::Node& in_tree, double epoch_server_sec, double cycle_sec);

}  // namespace game
