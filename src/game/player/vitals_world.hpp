// The world object's side of the vital statistics: the HUD layer the local player draws on, the death screen
// and the modal lock, the white gas of a death, and the hosting facet's hooks for respawns and statistics.
#pragma once
#include "engine/core/types.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/scene/node_ref.hpp"

namespace eng {
class Context;
class ScreenLayer;
class Timer;
}  // namespace eng

namespace game {

class World;
class Player;
class DeathScreen;

struct VitalsWorldState {
  bool _ui_modal_open = false;       // the modal lock: mouse play and this machine's movement input are off
  eng::NodeRef<eng::Node> hud;       // the world screen's fixed HUD layer
  eng::NodeRef<eng::Node> death_ui;  // the death screen on that layer
  eng::NodeRef<eng::Node> zo_u;      // the life-saving overlay on that layer, hidden until a save plays it
  eng::NodeRef<eng::Timer> _zou_timer;  // hides the overlay; none while it is hidden
};

// Fills the hosting facet's hooks: the respawn call to the owner and the statistics on the host's copy.
void wire_vitals_hosting_hooks(World& w);
// Builds the statistics rows and the death screen on `hud` and remembers the layer for the players.
void attach_vitals_hud(World& w, eng::ScreenLayer& hud);
DeathScreen* death_screen_of(World& w);
// This machine's own player object (role "player", owned here); else the only one when exactly one exists.
Player* local_player(eng::Context& ctx);
Player* player_by_peer(World& w, eng::PeerId pid);

void show_death_screen(World& w);
void ui_lock(World& w, bool on);
void set_local_input_locked(World& w, bool locked);
// The world screen's respawn control: asks for a respawn without the inventory; the screen stays as it is.
void on_world_respawn_pressed(World& w);
// Asks the host for a respawn (`srv_request_respawn`; a direct call on the host).
void request_respawn(World& w, bool keep_inventory);

// World remote calls of this facet.
void srv_spawn_white_gas(World& w, eng::Vec2 pos);
void cli_spawn_white_gas(World& w, eng::Vec2 pos);
void bind_vitals_world_rpcs(eng::RpcTable<World>& t);

}  // namespace game
