// Screen switches between the lobby and the world screen. The lobby and the hosting facet declare them; they
// are defined here because only the assembly knows how the world screen is built.
#include <memory>

#include "engine/core/context.hpp"
#include "game/assembly/world_screen.hpp"
#include "game/hosting/lobby.hpp"
#include "game/hosting/lobby_transitions.hpp"
#include "game/hosting/world_hosting.hpp"

namespace game {

void open_world_screen(eng::Context& ctx) { ctx.tree().change_screen_now(make_world_screen(ctx)); }

// The world object reads its role from the network, so both ways open the same screen.
void lobby_open_world(eng::Context& ctx, bool) { open_world_screen(ctx); }

void lobby_open(eng::Context& ctx) { ctx.tree().change_screen_now(std::make_unique<Lobby>()); }

}  // namespace game
