// The one seam between the lobby and the world screen: every switch either way goes through these two calls.
// Until the world screen exists, lobby_open_world shows a stand-in (game/placeholder_screen.hpp); pointing it at
// the real world screen is a change to lobby_transitions.cpp alone.
#pragma once

namespace eng {
class Context;
}

namespace game {

// Switches to the world screen at once: as the host (the lobby has made this machine a server) or as a joiner
// (its connection has just succeeded). The lobby is freed at the end of the frame.
void lobby_open_world(eng::Context& ctx, bool as_host);
// Shows a fresh lobby at once, which starts again from GameSession.
void lobby_open(eng::Context& ctx);

}  // namespace game
