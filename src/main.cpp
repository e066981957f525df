// Starts vorble: a window, the game's boot, and the main loop until the window is closed.
#include "game/assembly/launch.hpp"

int main() {
  auto app = game::open_game("vorble", game::window_context_options());
  return app ? app->run() : 1;
}
