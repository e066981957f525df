// Registers the game's run-wide pieces on a fresh context.
#include "game/boot.hpp"

#include "engine/core/context.hpp"
#include "game/hosting/lobby.hpp"
#include "game/hosting/lobby_transitions.hpp"

namespace game {

void boot(eng::Context& ctx) {
  Lobby::register_assets(ctx);
  lobby_open(ctx);
}

}  // namespace game
