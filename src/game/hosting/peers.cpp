// The host's player lifecycle: numbers, the join burst, first spawns and the fallback, desired
// spawns and statistics, respawns and disconnects; and every machine's player table.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/net/replicator.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/timer.hpp"
#include "engine/ui/label.hpp"
#include "game/session/game_session.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/hosting/world_hud.hpp"
#include "game/player/player.hpp"
#include "game/player/player_world.hpp"
#include "game/world_model/terrain.hpp"
#include "game/session/world_reach.hpp"

namespace game::hosting {

namespace {

// Carries each player through a hosted world, from connection through spawn and respawn to
// removal. When a peer connects, the host sends it the world's identity and the players present,
// numbers it and starts a fallback timer. The peer's character registration normally triggers its
// spawn; the timer spawns a default kind if none has come. Desired positions and statistics are
// stored by peer and applied both on arrival and at spawn, so either may come first. The host-side
// methods return at once on other machines, and all of them share the tables in st().
std::string fallback_timer_name(eng::PeerId pid) { return "JoinFallback_" + std::to_string(pid); }


// Tries the hook first, then the player's own teleport, and sets the bare position only for an
// entity that is no Player.
void snap_to(const HostingHooks& hooks, eng::Entity2D& p, eng::Vec2 pos) {
  if (hooks.snap_teleport) hooks.snap_teleport(p, pos);
  else if (auto* player = dynamic_cast<Player*>(&p)) player->cli_snap_teleport_to(pos);
  else p.position = pos;
}

}  // namespace

// --- PlayerTable ----------------------------------------------------------------------------------

PlayerTable::Entries::const_iterator PlayerTable::find(eng::PeerId pid) const {
  return std::find_if(entries_.begin(), entries_.end(), [pid](const auto& e) { return e.first == pid; });
}

// Null means either that the peer has no entry or that the node behind its entry is gone, so
// callers must check even for a known peer.
eng::Entity2D* PlayerTable::get(eng::PeerId pid) const {
  auto it = find(pid);
  return it == entries_.end() ? nullptr : it->second.get();
}

void PlayerTable::put(eng::PeerId pid, eng::Entity2D* player) {
  // Keeps one entry per peer: a second put replaces the first, and the entry moves to the end of
  // the order.
  erase(pid);
  entries_.emplace_back(pid, player->ref_as<eng::Entity2D>());
}

void PlayerTable::erase(eng::PeerId pid) {
  std::erase_if(entries_, [pid](const auto& e) { return e.first == pid; });
}

// --- Helpers --------------------------------------------------------------------------------------

template <class... A>
void Hosting::send_to(eng::PeerId pid, std::string_view op, const A&... args) {
  ctx().net().rpc_to(pid, w_, op, args...);
}

// Stricter than the table's get(): a node already queued for freeing can still be found there, but
// must not be moved or given statistics any more.
eng::Entity2D* Hosting::live_player(eng::PeerId pid) const {
  eng::Entity2D* p = st().players.get(pid);
  return p && !p->is_queued_for_free() ? p : nullptr;
}

void Hosting::add_replicator(eng::Entity2D& player) {
  auto* rep = player.make_child<eng::Replicator>("Replicator");
  rep->interval = PLAYER_REPLICATION_INTERVAL;
  // Copied from the player at this moment, so the player's owner has to be set before this method
  // is called.
  rep->set_owner_peer(player.owner_peer());
  // The callbacks hold a node reference instead of a pointer, so one that runs after the player is
  // gone finds null and does nothing harmful.
  eng::NodeRef<eng::Entity2D> ref = player.ref_as<eng::Entity2D>();
  rep->field<eng::Vec2>(
      "position", [ref] { return ref.get() ? ref.get()->position : eng::Vec2{}; },
      [this, ref](const eng::Vec2& v) {
        if (eng::Entity2D* p = ref.get(); p && game::position_in_reach(v)) _take_reported_position(*p, v);
      });
}

// The window opens when the peer connects. It ends after DESIRED_SPAWN_WINDOW_SEC, at the peer's
// first desired-spawn call or when it leaves; a peer without an entry counts as outside.
bool Hosting::_in_desired_spawn_window(eng::PeerId pid) const {
  auto it = st()._desired_spawn_window.find(pid);
  return it != st()._desired_spawn_window.end() && mono_now() - it->second <= DESIRED_SPAWN_WINDOW_SEC;
}

void Hosting::_take_reported_position(eng::Entity2D& p, eng::Vec2 v) {
  auto* player = dynamic_cast<Player*>(&p);
  if (!is_host() || !player) {
    p.position = v;  // a joiner shows the host's relay as it comes
    return;
  }
  const eng::PeerId owner = p.owner_peer();
  // In the join window the owner may still stand where its file put it, until its desired spawn arrives.
  const bool lenient = _in_desired_spawn_window(owner);
  // The report is judged against the host's own position, which changes only on Take. Ignore drops
  // the report silently, while PutBack also sends the host's position to the owner so that both
  // agree again.
  switch (player->move_bound.judge(v, p.position, mono_now(), ctx().net().replication_seq(), lenient)) {
    case game::MoveVerdict::Take: p.position = v; return;
    case game::MoveVerdict::Ignore: return;
    case game::MoveVerdict::PutBack:
      ++st().put_backs;
      ctx().log().trace("[SRV] put back pid=" + std::to_string(owner));
      send_to(owner, "cli_force_player_pos", int64_t(owner), p.position);
      return;
  }
}

// Spots lie in a row 60 apart: index 0 is x = 200 and index 3 is x = 380, all at the same height.
eng::Vec2 Hosting::_spawn_point_for_index(int64_t i) { return {200.0 + 60.0 * double(i), 2800.0}; }

eng::Vec2 Hosting::_saved_or_default_spawn_for(eng::PeerId pid, int64_t default_index) const {
  auto it = st()._desired_spawn_by_peer.find(pid);
  return it != st()._desired_spawn_by_peer.end() ? it->second : _spawn_point_for_index(default_index);
}

// --- Host operations ------------------------------------------------------------------------------

void Hosting::_server_assign_number(eng::PeerId pid, int explicit_number) {
  if (!is_host()) return;
  // An explicit number leaves the counter alone; zero or less means the next free one. The counter
  // is not turned back when a player leaves, so a number it gave out is not handed out again by
  // it.
  const int n = explicit_number > 0 ? explicit_number : st().next_player_number++;
  st().player_numbers[pid] = n;
  send_to(pid, "cli_set_local_player_number", int64_t(n));
  ctx().net().rpc(w_, "cli_set_peer_number", int64_t(pid), int64_t(n));
}

void Hosting::_server_spawn_player(eng::PeerId pid, int kind, eng::Vec2 pos) {
  if (!is_host()) return;
  st().kinds[pid] = kind;
  ctx().net().rpc(w_, "rpc_spawn_player", int64_t(pid), int64_t(kind), pos);
  // rpc_spawn_player ignores a peer that already has a player, so the position is sent on its own
  // as well; otherwise such a player would stay where it was.
  _server_set_player_position_if_spawned(pid, pos);
  _server_apply_stats_if_spawned(pid);
}

// Doing nothing without a player is fine for a desired spawn: srv_set_desired_spawn stores it
// first, and the later spawn picks it up.
void Hosting::_server_set_player_position_if_spawned(eng::PeerId pid, eng::Vec2 pos) {
  eng::Entity2D* p = live_player(pid);
  if (!p) return;
  snap_to(hooks, *p, pos);
  ctx().net().rpc(w_, "cli_force_player_pos", int64_t(pid), pos);
}

void Hosting::_server_apply_stats_if_spawned(eng::PeerId pid) {
  eng::Entity2D* p = live_player(pid);
  auto it = st()._desired_stats_by_peer.find(pid);
  if (p && it != st()._desired_stats_by_peer.end() && hooks.apply_stats) hooks.apply_stats(*p, it->second);
}

void Hosting::_server_respawn_player(eng::PeerId pid, bool keep_inventory) {
  auto it = st().player_numbers.find(pid);
  const int64_t n = it == st().player_numbers.end() ? 1 : it->second;
  // Player numbers start at 1 and spots at 0, so number 1 returns to x = 200 and number 4 to x =
  // 380. A peer with no number is treated as number 1.
  const eng::Vec2 pos = _spawn_point_for_index(std::clamp<int64_t>(n - 1, 0, 999999));
  eng::Entity2D* p = live_player(pid);
  if (!p) return;
  // Comes before the move on every path below, so that the bound knows of the jump by the time the
  // owner reports from the new spot.
  if (auto* player = dynamic_cast<Player*>(p)) player->move_bound.approve(pos, mono_now());
  if (hooks.respawn_at) {
    hooks.respawn_at(*p, pos, keep_inventory);
    return;
  }
  // Until the player object answers its own respawn call, the owner alone is moved there.
  if (p->owner_peer() == my_id()) snap_to(hooks, *p, pos);
  else ctx().net().rpc_to(p->owner_peer(), w_, "cli_force_player_pos", int64_t(pid), pos);
}

void Hosting::_register_local_character_choice() {
  const int kind = set_character(ctx().singleton<GameSession>().character);
  // Without a stored desired spawn the host starts at index 1, which is x = 260.
  if (is_host()) _server_spawn_player(my_id(), kind, _saved_or_default_spawn_for(my_id(), 1));
  else ctx().net().call_host(w_, "srv_register_character_kind", int64_t(kind));
}

void Hosting::_on_peer_connected(eng::PeerId pid) {
  if (!is_host()) return;
  // Starts the time in which this peer may send its desired spawn.
  st()._desired_spawn_window[pid] = mono_now();
  const auto& session = ctx().singleton<GameSession>();
  const auto& t = terrain_.state();
  send_to(pid, "cli_set_world_id", session.current_world_id);
  send_to(pid, "cli_set_world_seeds", int64_t(t.world_seed), int64_t(t.appearance_seed));
  // Sent to the newcomer alone, at the players' present positions; the others have these players
  // already. A player whose kind is not recorded goes out as kind 0.
  for (const auto& [id, ref] : st().players.entries()) {
    eng::Entity2D* p = ref.get();
    if (!p) continue;
    auto k = st().kinds.find(id);
    send_to(pid, "rpc_spawn_player", int64_t(id), int64_t(k == st().kinds.end() ? 0 : k->second), p->position);
  }
  _server_assign_number(pid);
  const double now = mono_now();
  // The epochs are on the host's monotonic clock, which means nothing on another machine, so the
  // host's present time goes with them. Both calls use the same reading.
  send_to(pid, "cli_set_daynight_cycle", DAYNIGHT_CYCLE_SEC, st()._dn_epoch_server_sec, now);
  send_to(pid, "cli_set_sky_state", st()._sky_wind, st()._sky_epoch_sec, now);
  if (hooks.join_resets) hooks.join_resets();
  if (hooks.send_summit_apex) hooks.send_summit_apex(pid);

  // The position is worked out now, with the newcomer already numbered.
  const eng::Vec2 pos = _saved_or_default_spawn_for(pid, int64_t(st().player_numbers.size()));
  // A timer left by an earlier connection with the same id would otherwise run beside the new one
  // under the same name.
  if (eng::Node* old = w_.find(fallback_timer_name(pid))) old->free_later();
  auto* timer = w_.make_child<eng::Timer>(fallback_timer_name(pid), JOIN_FALLBACK_SEC, true, true);
  eng::NodeRef<eng::Timer> tref = timer->ref_as<eng::Timer>();
  timer->timeout.connect(
      [this, pid, pos, tref] {
        // The timer frees itself whatever follows. The checks after it are made now because things
        // may have changed during the wait: the peer may have left, or a recorded kind may show
        // that it has registered or been spawned.
        if (eng::Timer* t = tref.get()) t->free_later();
        if (!is_host()) return;
        const auto peers = ctx().net().peers();
        if (std::find(peers.begin(), peers.end(), pid) == peers.end()) return;
        if (st().kinds.contains(pid)) return;
        _server_spawn_player(pid, DEFAULT_KIND, pos);
      },
      w_.lifetime());
}

void Hosting::_on_peer_disconnected(eng::PeerId pid) {
  if (!is_host()) return;
  if (hooks.clear_bug_viewers_for_peer) hooks.clear_bug_viewers_for_peer(pid);
  st()._peer_loaded_chunks.erase(pid);
  st()._desired_spawn_window.erase(pid);
  st()._world_ready_answered.erase(pid);
  st()._leaving_peers.erase(pid);
  if (eng::Node* t = w_.find(fallback_timer_name(pid))) t->free_later();
  // Goes out before the table entry is erased below, because rpc_despawn_player finds the node to
  // free through that table.
  ctx().net().rpc(w_, "rpc_despawn_player", int64_t(pid));
  st().players.erase(pid);
  st().kinds.erase(pid);
  st().player_numbers.erase(pid);
}

// --- Remote calls ---------------------------------------------------------------------------------

void Hosting::rpc_spawn_player(int64_t peer_id, int64_t kind, eng::Vec2 pos) {
  // Checked before the cast, so a number too large for a peer id cannot turn into some other
  // peer's id.
  if (peer_id <= 0 || peer_id > INT32_MAX || !game::position_in_reach(pos)) return;
  const auto pid = eng::PeerId(peer_id);
  // A repeated spawn keeps the existing player and its state. This lets the host send a spawn
  // without knowing whether the receiver already has that player.
  if (st().players.contains(pid)) return;
  eng::Entity2D* p = nullptr;
  if (hooks.make_player) {
    p = hooks.make_player(pid, int(kind), pos);
  } else {
    p = make_player(players_, pid, int(kind), pos);
  }
  if (!p) return;
  // Must precede add_replicator(), which copies the owner.
  p->set_owner_peer(pid);
  if (!p->parent()) return;
  p->position = pos;
  st().players.put(pid, p);
  st().kinds[pid] = int(kind);
  p->z_index = PLAYER_Z_LAYER;
  p->z_relative = false;
  p->join_role("player");
  add_replicator(*p);
  // What follows is for this machine's own player only: it becomes the local player, and its first
  // camera is switched on.
  if (pid != my_id()) return;
  st().local_player = p->ref_as<eng::Entity2D>();
  for (eng::Node* c : p->children())
    if (auto* cam = dynamic_cast<eng::Camera*>(c)) {
      cam->set_enabled(true);
      break;
    }
  // Emitted last, so listeners find the player in the table with its replicator and camera set up.
  local_player_ready.emit(p);
}

void Hosting::rpc_despawn_player(int64_t peer_id) {
  // Negative ids become 0, which no spawn accepts, so such a call finds no player.
  const auto pid = eng::PeerId(std::clamp<int64_t>(peer_id, 0, INT32_MAX));
  if (eng::Entity2D* p = st().players.get(pid)) {
    p->free_later();
    // Cleared at once, since the node itself lives on until its delayed freeing.
    if (st().local_player.get() == p) st().local_player = {};
  }
  // Outside the test above, so an entry whose node has already gone is removed too.
  st().players.erase(pid);
  st().kinds.erase(pid);
}

void Hosting::cli_set_local_player_number(int64_t n) {
  // Kept even when the current screen has no label to show it.
  st().my_player_number = int(std::clamp<int64_t>(n, 0, INT32_MAX));
  eng::Node* screen = ctx().tree().current_screen();
  if (auto* label = screen ? dynamic_cast<PlayerNumberLabel*>(screen->find("HUD/PlayerLabel")) : nullptr)
    label->number = st().my_player_number;
}

void Hosting::cli_set_peer_number(int64_t peer_id, int64_t n) {
  eng::Entity2D* p = live_player(eng::PeerId(std::clamp<int64_t>(peer_id, 0, INT32_MAX)));
  if (!p) return;
  if (auto* label = dynamic_cast<eng::Label*>(p->find("NumberLabel"))) label->text = std::to_string(n);
}

void Hosting::cli_force_player_pos(int64_t peer_id, eng::Vec2 pos) {
  eng::Entity2D* p = live_player(eng::PeerId(std::clamp<int64_t>(peer_id, 0, INT32_MAX)));
  if (!p || !game::position_in_reach(pos)) return;
  snap_to(hooks, *p, pos);
}

void Hosting::srv_register_character_kind(int64_t kind) {
  if (!is_host()) return;
  const eng::PeerId s = actor();
  // Recorded before the early return: a peer that already has a player keeps it, but later joiners
  // are sent this kind.
  st().kinds[s] = int(std::clamp<int64_t>(kind, INT32_MIN, INT32_MAX));
  if (live_player(s)) return;
  _server_spawn_player(s, st().kinds[s], _saved_or_default_spawn_for(s, int64_t(st().player_numbers.size())));
}

void Hosting::srv_set_desired_spawn(eng::Vec2 pos_sent) {
  if (!is_host()) return;
  const std::optional<eng::Vec2> reach = game::clamp_to_reach(pos_sent);
  // A position that cannot be brought within reach is dropped before the join window is touched,
  // so the peer can still send a good one.
  if (!reach) return;
  // A spot saved beyond the gate's wall (before it blocked) comes back on this side of it.
  const eng::Vec2 pos = terrain_._this_side_of_gate(*reach);
  const eng::PeerId s = actor();
  // The join window: a joiner's player file is applied once, in the first seconds after its welcome; a
  // later call would move its player anywhere at will.
  if (ctx().net().rpc_sender() != 0) {
    const bool open = _in_desired_spawn_window(s);
    // Erased whether or not it was still open, so a second call finds no window and is refused.
    st()._desired_spawn_window.erase(s);
    if (!open) return;
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, " pos=(%g, %g)", pos.x, pos.y);
  ctx().log().trace("[SRV] desired spawn from pid=" + std::to_string(s) + buf);
  // Stored as well as applied: if the player has not spawned yet, its spawn reads the position
  // from here.
  st()._desired_spawn_by_peer[s] = pos;
  _server_set_player_position_if_spawned(s, pos);
}

void Hosting::srv_set_desired_stats(int64_t h, int64_t hu, double sat, double exh) {
  if (!is_host()) return;
  // Uses the raw sender rather than actor(), because the next line needs 0 to recognise a direct
  // call.
  const eng::PeerId s = ctx().net().rpc_sender();
  if (s == 0) return;  // a direct call: the host's own player applied its statistics itself
  eng::Record stats = eng::Record::object();
  // Whole numbers are brought into 0 to 10, so 15 becomes 10 and -3 becomes 0. The two fractions
  // below need the finite test first, as an infinite value would pass through max() unchanged.
  stats["health"] = std::clamp<int64_t>(h, 0, 10);
  stats["hunger"] = std::clamp<int64_t>(hu, 0, 10);
  stats["saturation"] = std::isfinite(sat) ? std::max(0.0, sat) : 0.0;
  stats["exhaustion"] = std::isfinite(exh) ? std::max(0.0, exh) : 0.0;
  st()._desired_stats_by_peer[s] = stats;
  _server_apply_stats_if_spawned(s);
}

void Hosting::srv_request_respawn(bool keep_inventory) {
  if (!is_host()) return;
  // The peer is taken from the call and not from an argument, so a caller can respawn only its own
  // player.
  _server_respawn_player(actor(), keep_inventory);
}

}  // namespace game::hosting
