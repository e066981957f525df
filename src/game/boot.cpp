// Registers the game's run-wide pieces on a fresh context.
#include "game/boot.hpp"

#include <memory>

#include "engine/core/context.hpp"
#include "game/placeholder_screen.hpp"

namespace game {

void boot(eng::Context& ctx) { ctx.tree().change_screen_now(std::make_unique<PlaceholderScreen>()); }

}  // namespace game
