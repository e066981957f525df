// How often one peer may ask the host for something: what a player playing can cause or need, with room to
// spare (a rate allows a second's worth at once). Past it the host drops the request, so a flood costs
// nobody anything, except that a request that moved the asker's items is answered as refused.
#pragma once

namespace game {

// Relayed effects. Steps, jumps, landings, hits and pickups of one player.
inline constexpr double RELAYED_SFX_PER_SEC = 20;
// Death and respawn effects (the puff, the fade, the reset, the loops stopped): a few per life.
inline constexpr double RELAYED_DEATH_FX_PER_SEC = 4;

// Requests that act in the world. Breaks and placements: the fastest tool on the softest block, a held button.
inline constexpr double CELL_REQUESTS_PER_SEC = 20;
// Lighting a fuse, setting off a crystal, charging an anchor, opening a box: clicks.
inline constexpr double CLICK_REQUESTS_PER_SEC = 10;
// Putting, taking and swapping box slots: shift-moving every slot of a box or of the inventory at once.
inline constexpr double BOX_MOVES_PER_SEC = 64;
// Closing a box panel (each close saves the world).
inline constexpr double BOX_COMMITS_PER_SEC = 2;
// Asking for pickups: walking into a dropped stack asks for every unit of it at once.
inline constexpr double PICKUP_REQUESTS_PER_SEC = 128;
// Drops: a console give of 999 into a full hotbar drops sixteen stacks at once.
inline constexpr double DROP_REQUESTS_PER_SEC = 24;
// Pearls: at most four fly at once.
inline constexpr double PEARL_THROWS_PER_SEC = 4;
// Hits on players, bugs and fish: clicks, whatever the attack's pace.
inline constexpr double HIT_REQUESTS_PER_SEC = 10;
// Reports of a bug coming into or out of view: a crowd crossing the screen.
inline constexpr double BUG_VIEW_REPORTS_PER_SEC = 60;
// Start-up and life: the character, the statistics, a respawn, the world's ready word, the sky's epoch.
inline constexpr double LIFE_REQUESTS_PER_SEC = 2;

}  // namespace game
