// Registers the game's run-wide pieces on a fresh context.
#include "game/boot.hpp"

#include <memory>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "game/input_defaults.hpp"
#include "game/placeholder_screen.hpp"
#include "game/player/character_art.hpp"
#include "game/player/stats_hud.hpp"

namespace game {

// Prepares a fresh context: the default input map and the character and HUD art are registered
// first, so they are already in place when the placeholder screen becomes current.
void boot(eng::Context& ctx) {
  install_default_input_map(ctx.input());
  register_character_art(ctx.assets().catalog());
  register_hud_art(ctx.assets().catalog());
  ctx.tree().change_screen_now(std::make_unique<PlaceholderScreen>());
}

}  // namespace game
