// Opening the game's window: the options every windowed run shares, the player's environment settings and the
// game's boot, so the shipped game and the test driver start exactly the same way.
#pragma once
#include <memory>
#include <string>

#include "engine/app/app.hpp"
#include "engine/core/context.hpp"

namespace game {

// The assets folder and the first window size of every windowed run.
eng::ContextOptions window_context_options();

// Opens a window titled `title`, applies the player's settings from the environment (VORBLE_PLATFORM,
// VORBLE_PUBLIC_IP_ECHO_URL) and boots the game into its first screen. Nothing when no window could open.
std::unique_ptr<eng::App> open_game(std::string title, eng::ContextOptions opts);

}  // namespace game
