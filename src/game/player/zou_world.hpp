// The world object's side of the life-saving item: the overlay on the HUD layer that a save plays on the
// saved player's machine, and the green burst of particles every peer sees.
#pragma once
#include "engine/core/types.hpp"
#include "engine/net/rpc_table.hpp"

namespace eng {
class ScreenLayer;
}

namespace game {

class PlayerWorld;

inline constexpr double ZOU_OVERLAY_SEC = 1.71;
inline constexpr const char* ZOU_OVERLAY_NAME = "ZoU";
inline constexpr const char* ZOU_BURST_NAME = "ZouBurst";
inline constexpr int ZOU_BURST_Z = 4096;  // above everything

// Adds the anchor and the hidden overlay ("ZoU") to `hud` and remembers it as the world's `zo_u`.
void build_zou_overlay(PlayerWorld& w, eng::ScreenLayer& hud);
// The overlay exists, is visible and its animation plays.
bool is_zou_anim_active(PlayerWorld& w);
// Shows the overlay on this machine, from its first frame, and hides it `duration` seconds later.
void rpc_play_zou_animation_local(PlayerWorld& w, bool restart = true, double duration = ZOU_OVERLAY_SEC);
// Host only: `cli_spawn_zou_particles` (pos) to every peer, the host included.
void srv_spawn_zou_particles(PlayerWorld& w, eng::Vec2 pos);
void cli_spawn_zou_particles(PlayerWorld& w, eng::Vec2 pos);
void bind_zou_world_rpcs(eng::RpcPart<PlayerWorld>& t);

}  // namespace game
