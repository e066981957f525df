// Registers the game's run-wide pieces on a fresh context and shows the first screen.
#pragma once

namespace eng {
class Context;
}

namespace game {

void boot(eng::Context& ctx);

}  // namespace game
