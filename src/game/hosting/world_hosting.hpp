// The world object's hosting facet: the start-up order on the host and on a joiner, the world's
// seeds, identity, day clock and sky state, the autosave, leaving, and the peers' players
// (numbers, spawning, the join burst, respawning, disconnects). Also the entry points the lobby
// calls to host, join and leave a world.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/record.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/types.hpp"
#include "engine/net/net_types.hpp"
#include "engine/net/rpc_table.hpp"
#include "game/hosting/hosting_state.hpp"
#include "game/sky/day_night_clock.hpp"

namespace eng {
class Context;
class Entity2D;
class Node;
class Rng;
}  // namespace eng

namespace world_model {
class Terrain;
}

namespace game {

class PlayerWorld;

// --- Entry points for the lobby -------------------------------------------------------------------

// Makes this machine the host on `port` (nothing else is tried) and shows the world screen at once,
// which starts the world named by GameSession. Err::Ok or the network's error, with nothing changed.
eng::Err start_hosting(eng::Context& ctx, uint16_t port, int max_clients = eng::DEFAULT_MAX_CLIENTS);
// Joins a host; the world screen is shown in the frame the connection succeeds, before any of the
// host's messages is handled. A failed attempt calls `on_failed` (the lobby's status text).
eng::Err join_world(eng::Context& ctx, std::string_view address, int port, std::function<void()> on_failed = {});
// Shows the world screen now (on the host after create_server, on a joiner once connected). Defined by the
// world's assembly, which alone knows how the screen is built.
void open_world_screen(eng::Context& ctx);
// The world screen's leave control: saves as the machine's role asks, closes the network, shows the lobby.
void leave_to_lobby(eng::Context& ctx);

// --- The facet ------------------------------------------------------------------------------------

namespace hosting {

// Where other subsystems plug into start-up, the join burst and player objects. An empty hook does
// nothing (or the stated default).
struct HostingHooks {
  // Makes the player object under the world. Empty: make_player.
  std::function<eng::Entity2D*(eng::PeerId pid, int kind, eng::Vec2 pos)> make_player;
  // `cli_snap_teleport_to` on a player object. Empty: the Player's own.
  std::function<void(eng::Entity2D&, eng::Vec2)> snap_teleport;
  // Sends `cli_respawn_at` (pos, 10, 10, keep_inventory) on the player object to its owner (runs at
  // once for the host's own player). Empty: the owner's copy is teleported there.
  std::function<void(eng::Entity2D&, eng::Vec2 pos, bool keep_inventory)> respawn_at;
  // `_health_hunger_sat_exh_apply` on the host's copy of a player.
  std::function<void(eng::Entity2D&, const eng::Record& stats)> apply_stats;
  // `srv_world_ready`: every dropped item and every bug to that peer.
  std::function<void(eng::PeerId)> world_ready_answer;
  // The dropped items the world files hold, and the loaded ones recorded again (under fresh ids).
  std::function<std::vector<PickupRecord>()> pickup_records;
  std::function<void(const std::vector<PickupRecord>&)> restore_pickups;
  // Join burst steps 7 and 8: the bug and fish resets.
  std::function<void()> join_resets;
  // Join burst step 9: the summit's apex to that peer when known.
  std::function<void(eng::PeerId)> send_summit_apex;
  // The host's start: restore the apex from the metadata and send it to all.
  std::function<void()> restore_summit_apex;
  // The host's start: the enemy manager's timer, and its one run at the end of the first frame.
  std::function<void()> ensure_evil_mgr_timer;
  std::function<void()> reconcile_evil_dovvin;
  // Disconnect step 1.
  std::function<void(eng::PeerId)> clear_bug_viewers_for_peer;
  // The host's answers to a joiner's chunk messages (the diff, bugs and fish of a chunk).
  std::function<void(eng::PeerId, world_model::ChunkCoord)> chunk_loaded, chunk_unloaded, chunk_diff, chunk_bugs,
      chunk_fishes;
  // The world files' bugs: the live records a save writes; the load's drop of every record before it spawns the
  // saved ones (`_spawn_bug_at_world`), and the reconcile after. Empty: the plain records table.
  std::function<std::vector<BugRecord>()> bug_records;
  std::function<void()> drop_bug_records;
  std::function<void(eng::Vec2 pos, bool is_cave)> spawn_bug_at_world;
  std::function<void()> broadcast_bug_reconcile;
  // Leave: the items held outside the slots (the inventory's carry, the oven's slots) go back into them, what
  // does not fit dropped at the player; this machine asks for no more pickups.
  std::function<void()> keep_held_for_leaving;
  // Leave with the host's answer not come: the drops it may never have had go back into the slots, so the
  // player file keeps them.
  std::function<void()> keep_unanswered_for_leaving;
};

class Hosting {
 public:
  // `world`: the world object (its children, its lifetime, the node its calls travel on); `players`: where
  // player objects are made; `terrain`: the seeds and the edit record; `rng`: fresh seeds for a new world.
  Hosting(eng::Entity2D& world, PlayerWorld& players, world_model::Terrain& terrain, eng::Rng& rng);

  HostingHooks hooks;
  // Emitted on every machine when its own player object has been made.
  eng::Signal<eng::Entity2D*> local_player_ready;
  HostingState& st();
  const HostingState& st() const;

  static void register_rpcs(eng::RpcPart<Hosting>& t);

  // Called by the world object's start, in its order; see World::ready.
  void connect_peer_events();
  void host_branch();                // seeds and files, day phase, own player, numbers
  void connect_lost_host();
  void _register_local_character_choice();

  bool is_host() const;
  // True while this world object belongs to the screen being shown (not one being replaced).
  bool is_current() const;
  eng::PeerId my_id() const;

  // --- Start-up, identity, clock and sky ---
  static int set_character(std::string_view name);  // unknown: 0
  void _try_bind_target();
  void _server_init_world_from_session();
  void _broadcast_world_identity(const std::string& world_id, const std::string& world_name);
  void _broadcast_time_and_sky();
  void _server_load_dn_and_broadcast();
  void _server_save_dn_phase();
  static eng::Vec2 sky_wind_for(int64_t appearance_seed);
  void show_saving_feedback();
  // Applies this machine's player file for the world and tells the player when it could not be read.
  void apply_player_file(const std::string& world_id);
  void _start_autosave(const std::string& world_name);
  std::string _meta_path() const;
  eng::Record _read_meta() const;
  void _write_meta(const eng::Record& meta);
  void _client_apply_player_save_now(const std::string& world_id);
  double mono_now() const;

  // Saves: the world's files, the player file and the phase, as the role asks.
  // `wait` false: returns before the chunk files are on disk (the autosave).
  void save_world(bool wait = true);
  // Host: every change that moves an item between a player and the world (a pickup, a drop, a broken block's
  // drops, a placement, a box's put, take, swap or close) calls this. One save of every changed file follows
  // within about a second, written off the frame; the calls made before it starts share it.
  void request_world_save_soon();
  void save_for_leaving();       // leaving step 1
  // Leave: true when this machine may close its link at once. A joiner first asks the host to answer, so
  // every item request it sent before (drops, box takes, pickups) is answered before the link closes;
  // after at most LEAVE_WAIT_SEC it leaves anyway, keeping what is unanswered.
  bool begin_leave();
  void srv_leaving();
  void cli_leave_ready();
  void _finish_leave(bool answered);
  void on_window_close();        // saves on the host only
  void _go_lobby_on_server_gone();
  // The world's tables as the world files hold them, and back.
  WorldRecords records_for_save() const;
  void take_loaded_records(const WorldRecords& r);

  void cli_set_world_seeds(int64_t world_seed, int64_t appearance_seed);
  void cli_set_world_identity(const std::string& world_id, const std::string& world_name);
  void cli_set_world_id(const std::string& world_id);
  void cli_set_daynight_cycle(double cycle_len_sec, double epoch_server_sec, double server_now_sec);
  void cli_set_sky_state(eng::Vec2 wind, double epoch_server_sec, double server_now_sec);
  void srv_world_ready();
  void srv_client_chunk_loaded(eng::Vec2i cc);
  void srv_client_chunk_unloaded(eng::Vec2i cc);
  void srv_request_chunk_diff(eng::Vec2i cc);
  void srv_request_bugs_for_chunk(eng::Vec2i cc);
  void srv_request_fishes_for_chunk(eng::Vec2i cc);

  // --- Peers and players ---
  static eng::Vec2 _spawn_point_for_index(int64_t i);
  eng::Vec2 _saved_or_default_spawn_for(eng::PeerId pid, int64_t default_index) const;
  void _server_assign_number(eng::PeerId pid, int explicit_number = -1);
  void _server_spawn_player(eng::PeerId pid, int kind, eng::Vec2 pos);
  void _server_set_player_position_if_spawned(eng::PeerId pid, eng::Vec2 pos);
  void _server_apply_stats_if_spawned(eng::PeerId pid);
  void _server_respawn_player(eng::PeerId pid, bool keep_inventory);
  void _on_peer_connected(eng::PeerId pid);
  void _on_peer_disconnected(eng::PeerId pid);
  eng::Entity2D* live_player(eng::PeerId pid) const;
  // An owner's reported position, within the bound of its movement; else the owner is put back.
  void _take_reported_position(eng::Entity2D& p, eng::Vec2 v);
  bool _in_desired_spawn_window(eng::PeerId pid) const;

  void rpc_spawn_player(int64_t peer_id, int64_t kind, eng::Vec2 pos);
  void rpc_despawn_player(int64_t peer_id);
  void cli_set_local_player_number(int64_t n);
  void cli_set_peer_number(int64_t peer_id, int64_t n);
  void cli_force_player_pos(int64_t peer_id, eng::Vec2 pos);
  void srv_register_character_kind(int64_t kind);
  void srv_set_desired_spawn(eng::Vec2 pos);
  void srv_set_desired_stats(int64_t h, int64_t hu, double sat, double exh);
  void srv_request_respawn(bool keep_inventory);

  // --- Teleports of the developer console ---
  // Host: moves the peer's live player here and sends `rpc_force_position` to the other peers.
  void _server_dev_tp_coords(eng::PeerId target, eng::Vec2 pos);
  // Host: to the destination's current position when both are listed and the destination is live.
  void _server_dev_tp_to_player(eng::PeerId target, eng::PeerId destination);
  // Velocity and fall tracking are kept, so a fall after the teleport counts from where it starts.
  void rpc_force_position(int64_t peer_id, eng::Vec2 pos);

 private:
  // The acting peer of an `srv_` call: the sender, or the host for a direct call.
  eng::PeerId actor() const;
  // To one peer; a message to this machine itself runs here at once.
  template <class... A>
  void send_to(eng::PeerId pid, std::string_view op, const A&... args);
  eng::Context& ctx() const;
  void add_replicator(eng::Entity2D& player);

  eng::Entity2D& w_;
  PlayerWorld& players_;
  world_model::Terrain& terrain_;
  eng::Rng& rng_;
  HostingState st_;
};

// The world object as the lobby's entry points find it among the objects in role "world".
class HostedWorld {
 public:
  virtual ~HostedWorld() = default;
  // The hosting facet of a world object that runs a world; null for a bare one (tests of one subsystem).
  virtual Hosting* running_hosting() = 0;
};

// The hosting facet of the world screen being shown, if any.
Hosting* current_hosting(eng::Context& ctx);

}  // namespace hosting
}  // namespace game
