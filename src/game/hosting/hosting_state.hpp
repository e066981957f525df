// What the world object keeps about peers, players and the session's clock and sky on one machine.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/record.hpp"
#include "engine/core/types.hpp"
#include "engine/net/net_types.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "game/player/movement_bound.hpp"
#include "game/session/world_save.hpp"
#include "game/world_model/terrain.hpp"
#include "game/world_model/tiles.hpp"

namespace game::hosting {

inline constexpr eng::PeerId SERVER_ID = 1;
inline constexpr int DEFAULT_KIND = 0;
inline constexpr double DAYNIGHT_CYCLE_SEC = 600.0;
inline constexpr eng::Vec2 SKY_WIND_DEFAULT{8.0, 0.0};
inline constexpr double AUTOSAVE_SEC = 30.0;
// A change that moves an item reaches the world's files this soon: the joiner's player file follows its own
// change within a fraction of a second, and a host that dies between the two must not leave an item in both.
inline constexpr double WORLD_SAVE_SOON_SEC = 0.5;
// While the background writer still has the last save's files, the next save waits this long and looks again.
inline constexpr double WORLD_SAVE_RETRY_SEC = 0.05;
inline constexpr double SAVING_FEEDBACK_SEC = 2.0;
// A joiner's Leave waits at most this long for the host to answer every item request sent before it.
inline constexpr double LEAVE_WAIT_SEC = 3.0;
inline constexpr double JOIN_FALLBACK_SEC = 2.0;
// A joiner's desired spawn (its saved position) is taken this long after its welcome, and not later.
inline constexpr double DESIRED_SPAWN_WINDOW_SEC = 5.0;
inline constexpr int PLAYER_Z_LAYER = 3;
inline constexpr int PICKUPS_Z_LAYER = 4;
// A joiner builds the chunks within r of every player, the host's and its own included; the host keeps at
// most this many of its reports (lost unload reports leave stale ones).
inline constexpr size_t MAX_REPORTED_CHUNKS_PER_PEER =
    size_t(2 * world_model::ACTIVE_RADIUS_CHUNKS + 1) * size_t(eng::DEFAULT_MAX_CLIENTS + 1);
// Each of a joiner's chunk reports and requests, per second, saved up to one second's worth: a joiner
// arriving in a full world whose players stand apart sends one of each for every chunk it can hold at once.
inline constexpr double CHUNK_REQUESTS_PER_SEC = double(MAX_REPORTED_CHUNKS_PER_PEER);

// Peer id → player object, in the order of spawning (the host first).
class PlayerTable {
 public:
  eng::Entity2D* get(eng::PeerId pid) const;
  bool contains(eng::PeerId pid) const { return find(pid) != entries_.end(); }
  void put(eng::PeerId pid, eng::Entity2D* player);
  void erase(eng::PeerId pid);
  const std::vector<std::pair<eng::PeerId, eng::NodeRef<eng::Entity2D>>>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }

 private:
  using Entries = std::vector<std::pair<eng::PeerId, eng::NodeRef<eng::Entity2D>>>;
  Entries::const_iterator find(eng::PeerId pid) const;
  Entries entries_;
};

struct HostingState {
  PlayerTable players;
  std::map<eng::PeerId, int> kinds;
  eng::NodeRef<eng::Entity2D> local_player;
  std::map<eng::PeerId, int> player_numbers;  // host only
  int next_player_number = 2;                 // host only; only grows
  int my_player_number = 0;
  std::map<eng::PeerId, eng::Vec2> _desired_spawn_by_peer;     // host only; never removed
  std::map<eng::PeerId, eng::Record> _desired_stats_by_peer;   // host only; never removed
  // Host only: joiners whose one desired spawn (from their player file) has not arrived yet, with the time
  // of their welcome.
  std::map<eng::PeerId, double> _desired_spawn_window;
  // Host only: joiners already sent the world's dropped items and bugs, once per join.
  std::set<eng::PeerId> _world_ready_answered;
  // Host only: how often an owner's state was beyond its movement and the owner was put back.
  int put_backs = 0;
  // Host only: the chunks each joiner reports holding.
  std::map<eng::PeerId, std::unordered_set<world_model::ChunkCoord, eng::Vec2iHash>> _peer_loaded_chunks;

  eng::NodeRef<eng::Entity2D> _target;

  // Host only: joiners that pressed Leave; the host grants them no more pickups.
  std::set<eng::PeerId> _leaving_peers;
  // This machine's Leave: begun (waiting for the host's answer), and done.
  bool _leaving = false, _left = false;
  double _leave_started = 0.0;

  double _dn_epoch_server_sec = 0.0;
  eng::Vec2 _sky_wind = SKY_WIND_DEFAULT;
  double _sky_epoch_sec = 0.0;

  // The host's tables that the world files hold besides the terrain's edit record (dropped items,
  // bugs, cakes, boxes); their subsystems fill them.
  WorldRecords records;
};

}  // namespace game::hosting
