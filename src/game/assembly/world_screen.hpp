// The world screen: the HUD layer (player number, saving indicator, leave control, hotbar, statistics, death
// screen), the sky, the drifting clouds and the world object.
#pragma once
#include <memory>

#include "game/hosting/world_hud.hpp"

namespace eng {
class Context;
class Node;
}  // namespace eng

namespace game {

// The screen the lobby switches to; its world object starts as the session and the network say.
std::unique_ptr<eng::Node> make_world_screen(eng::Context& ctx);

}  // namespace game
