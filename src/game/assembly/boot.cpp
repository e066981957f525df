// Registers the game's run-wide pieces on a fresh context and opens the first screen.
#include "game/assembly/boot.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "game/hosting/lobby.hpp"
#include "game/hosting/lobby_transitions.hpp"
#include "game/assembly/input_defaults.hpp"
#include "game/creatures/creature_art.hpp"
#include "game/player/character_art.hpp"
#include "game/player/player_sounds.hpp"
#include "game/player/stats_hud.hpp"

namespace game {

void boot(eng::Context& ctx) {
  install_default_input_map(ctx.input());
  register_character_art(ctx.assets().catalog());
  register_hud_art(ctx.assets().catalog());
  register_player_sound_assets(ctx.assets().catalog());
  creatures::register_creature_assets(ctx.assets().catalog());
  Lobby::register_assets(ctx);
  lobby_open(ctx);
}

}  // namespace game
