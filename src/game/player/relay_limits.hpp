// How often one peer may ask the host to relay a player's effects to every machine: what a player playing
// can cause, with room to spare. Past it the host drops the request, so a flood costs nobody anything.
#pragma once

namespace game {

// Steps, jumps, landings, hits and pickups of one player.
inline constexpr double RELAYED_SFX_PER_SEC = 20;
// Death and respawn effects (the puff, the fade, the reset, the loops stopped): a few per life.
inline constexpr double RELAYED_DEATH_FX_PER_SEC = 4;

}  // namespace game
