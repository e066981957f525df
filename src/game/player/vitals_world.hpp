// The world object's side of the vital statistics: the HUD layer the local player draws on, the death screen
// and the modal lock, the white gas of a death, and what the host does for respawns and statistics.
#pragma once
#include "engine/core/record.hpp"
#include "engine/core/types.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/scene/node_ref.hpp"

namespace eng {
class Context;
class Entity2D;
class ScreenLayer;
class Timer;
}  // namespace eng

namespace game {

class PlayerWorld;
class Player;
class DeathScreen;

struct VitalsWorldState {
  bool _ui_modal_open = false;       // the modal lock: mouse play and this machine's movement input are off
  eng::NodeRef<eng::Node> hud;       // the world screen's fixed HUD layer
  eng::NodeRef<eng::Node> death_ui;  // the death screen on that layer
  eng::NodeRef<eng::Node> zo_u;      // the life-saving overlay on that layer, hidden until a save plays it
  eng::NodeRef<eng::Timer> _zou_timer;  // hides the overlay; none while it is hidden
};

// The host's respawn of a player object: `cli_respawn_at` (pos, 10, 10, keep_inventory) to its owner (at once
// for the host's own player). Anything but a player object is left alone.
void send_respawn_to_owner(eng::Entity2D& body, eng::Vec2 pos, bool keep_inventory);
// `_health_hunger_sat_exh_apply` on the host's copy of a player object.
void apply_reported_stats(eng::Entity2D& body, const eng::Record& stats);
// Builds the statistics rows and the death screen on `hud` and remembers the layer for the players.
void attach_vitals_hud(PlayerWorld& w, eng::ScreenLayer& hud);
DeathScreen* death_screen_of(PlayerWorld& w);
// This machine's own player object (role "player", owned here); else the only one when exactly one exists.
Player* local_player(eng::Context& ctx);
Player* player_by_peer(PlayerWorld& w, eng::PeerId pid);

void show_death_screen(PlayerWorld& w);
void ui_lock(PlayerWorld& w, bool on);
void set_local_input_locked(PlayerWorld& w, bool locked);
// The world screen's respawn control: asks for a respawn without the inventory; the screen stays as it is.
void on_world_respawn_pressed(PlayerWorld& w);
// Asks the host for a respawn (`srv_request_respawn`; a direct call on the host).
void request_respawn(PlayerWorld& w, bool keep_inventory);

// World remote calls of this facet.
void srv_spawn_white_gas(PlayerWorld& w, eng::Vec2 pos);
void cli_spawn_white_gas(PlayerWorld& w, eng::Vec2 pos);
void bind_vitals_world_rpcs(eng::RpcPart<PlayerWorld>& t);

}  // namespace game
