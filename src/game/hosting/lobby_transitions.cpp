// Screen switches between the lobby and the world screen.
#include "game/hosting/lobby_transitions.hpp"

#include <memory>

#include "engine/core/context.hpp"
#include "game/hosting/lobby.hpp"
#include "game/placeholder_screen.hpp"

namespace game {

void lobby_open_world(eng::Context& ctx, bool as_host) {
  ctx.tree().change_screen_now(std::make_unique<PlaceholderScreen>(as_host));
}

void lobby_open(eng::Context& ctx) { ctx.tree().change_screen_now(std::make_unique<Lobby>()); }

}  // namespace game
