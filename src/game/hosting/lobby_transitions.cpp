// Screen switches between the lobby and the world screen.
#include "game/hosting/lobby_transitions.hpp"

#include <memory>

#include "engine/core/context.hpp"
#include "game/hosting/lobby.hpp"
#include "game/hosting/world_hosting.hpp"

namespace game {

// The world object reads its role from the network, so both ways open the same screen.
void lobby_open_world(eng::Context& ctx, bool) { open_world_screen(ctx); }

void lobby_open(eng::Context& ctx) { ctx.tree().change_screen_now(std::make_unique<Lobby>()); }

}  // namespace game
