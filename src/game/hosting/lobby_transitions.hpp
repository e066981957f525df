// The one seam between the lobby and the world screen: every switch either way goes through these two calls,
// defined by the world's assembly.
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
