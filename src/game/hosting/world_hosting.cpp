// The world's start-up on every machine, the host's settling of seeds, identity, day clock and sky,
// the autosave, leaving and closing, and the lobby's entry points.
#include "game/hosting/world_hosting.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/context.hpp"
#include "engine/core/hash.hpp"
#include "engine/core/rng.hpp"
#include "engine/net/net.hpp"
#include "engine/scene/timer.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/session/game_session.hpp"
#include "engine/ui/label.hpp"
#include "game/hosting/lobby.hpp"
#include "game/hosting/lobby_transitions.hpp"
#include "game/session/player_save.hpp"
#include "game/session/seeds.hpp"
#include "game/hosting/world_hud.hpp"
#include "game/player/character_kind.hpp"
#include "game/player/player_world.hpp"
#include "game/player/relay_limits.hpp"
#include "game/world_model/terrain.hpp"
#include "game/session/world_reach.hpp"

namespace game {

namespace {


// Six significant digits at most, as in "(1.5, -2)": enough for the log lines that use it, too
// coarse for saving a position.
std::string vec_text(eng::Vec2 v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%g, %g)", v.x, v.y);
  return buf;
}

// The world files' view of the world object: the host's tile layer and its broadcasts.
class WorldFilesLink final : public WorldSaveLink {
 public:
  // Holds references and copies nothing, so a link must not outlive the world, terrain or hooks.
  // Its users here build one on the stack for a single load or save.
  WorldFilesLink(eng::Node& world, world_model::Terrain& terrain, const hosting::HostingHooks& hooks)
      : w_(world), terrain_(terrain), hooks_(hooks) {}
  // Without a ground layer the answer is -1, and the two tile writers below do nothing.
  int tile_alternative_at(eng::Vec2i cell) const override {
    return terrain_.ground() ? terrain_.ground()->cell_alt(cell) : -1;
  }
  int64_t chunk_index_from_world_x(double x) const override { return terrain_._chunk_index_from_world_x(x); }
  void broadcast_world_seeds(int64_t ws, int64_t as) override {
    w_.ctx().net().rpc(w_, "cli_set_world_seeds", ws, as);
  }
  void set_cell_tile(eng::Vec2i cell, eng::Vec2i ac, int alt) override {
    // Mend: a saved pole is the set-piece's only where the set-piece stands (its alternative comes back when
    // the apex is restored); older saves wrote every placed pole with the set-piece's alternative.
    if (ac == world_model::T_POLE) alt = terrain_.alternative_for_recorded(cell, ac);
    if (terrain_.ground()) terrain_.ground()->set_cell(cell, world_model::SRC, ac, alt);
  }
  void erase_cell_tile(eng::Vec2i cell) override {
    if (terrain_.ground()) terrain_.ground()->erase_cell(cell);
  }
  // The hook spawns the bug in the running world and never sees the records; without it the base
  // class gets them along with the position.
  void spawn_bug_at_world(WorldRecords& w, eng::Vec2 pos, bool is_cave) override {
    if (hooks_.spawn_bug_at_world) hooks_.spawn_bug_at_world(pos, is_cave);
    else WorldSaveLink::spawn_bug_at_world(w, pos, is_cave);
  }
  void broadcast_bug_reconcile() override {
    if (hooks_.broadcast_bug_reconcile) hooks_.broadcast_bug_reconcile();
  }

 private:
  eng::Node& w_;
  world_model::Terrain& terrain_;
  const hosting::HostingHooks& hooks_;
};

}  // namespace

// --- Entry points ---------------------------------------------------------------------------------


eng::Err start_hosting(eng::Context& ctx, uint16_t port, int max_clients) {
  // The server has to exist before the world screen opens, because the world's start-up asks the
  // network whether this machine is the host. On an error the present screen stays.
  eng::Err e = ctx.net().create_server(port, max_clients);
  if (e != eng::Err::Ok) return e;
  open_world_screen(ctx);
  return e;
}

// Ok means only that the attempt has begun; its outcome arrives later through one of the two
// events. An error returned from here does not call on_failed, so the caller handles that case
// from the return value.
eng::Err join_world(eng::Context& ctx, std::string_view address, int port, std::function<void()> on_failed) {
  eng::Net& net = ctx.net();
  eng::Err e = net.create_client(address, port);
  if (e != eng::Err::Ok) return e;
  // The handlers run after this function has returned, so they carry copies of plain pointers
  // rather than references to its locals. The context must outlive the attempt.
  eng::Context* c = &ctx;
  eng::Net* n = &net;
  // For this attempt only: whichever event comes first removes both handlers.
  auto forget = [n] {
    n->connected_to_server.disconnect_key("join_world");
    n->connection_failed.disconnect_key("join_world");
  };
  // Clears the handlers of an earlier attempt that never got an answer; otherwise its on_failed
  // could run for this one.
  forget();
  net.connected_to_server.connect(
      [c, forget] {
        forget();
        open_world_screen(*c);
      },
      {}, "join_world");
  net.connection_failed.connect(
      [forget, on_failed] {
        forget();
        if (on_failed) on_failed();
      },
      {}, "join_world");
  return e;
}

// A host, or a joiner without a link, saves and closes at once. For a joiner with a link
// begin_leave() returns false and _finish_leave() does the saving and closing later. A repeated
// request also gets false and changes nothing. Without a running world there is nothing to save,
// and the link is simply closed.
void leave_to_lobby(eng::Context& ctx) {
  if (hosting::Hosting* h = hosting::current_hosting(ctx)) {
    if (!h->begin_leave()) return;  // the link closes once the host has answered
    h->save_for_leaving();
  }
  ctx.net().close();
  lobby_open(ctx);
}

namespace hosting {

namespace {
constexpr const char* SAVE_SOON_TIMER = "SaveSoonTimer";
}  // namespace

// --- The facet ------------------------------------------------------------------------------------

Hosting::Hosting(eng::Entity2D& world, PlayerWorld& players, world_model::Terrain& terrain, eng::Rng& rng)
    : w_(world), players_(players), terrain_(terrain), rng_(rng) {}

// While one world screen replaces another, two worlds can hold the role. The is_current() test
// picks the one on the shown screen, and the result is null when none qualifies.
Hosting* current_hosting(eng::Context& ctx) {
  for (eng::Node* n : ctx.tree().nodes_in_role("world"))
    if (auto* w = dynamic_cast<HostedWorld*>(n))
      if (Hosting* h = w->running_hosting(); h && h->is_current()) return h;
  return nullptr;
}

HostingState& Hosting::st() { return st_; }
const HostingState& Hosting::st() const { return st_; }
eng::Context& Hosting::ctx() const { return w_.ctx(); }
bool Hosting::is_host() const { return ctx().net().is_server(); }
eng::PeerId Hosting::my_id() const { return ctx().net().unique_id(); }
double Hosting::mono_now() const { return ctx().clock().monotonic_sec(); }

// A sender of 0 means the handler was called on this machine and not by a remote peer, so the call
// counts as the host's own. The srv_ handlers can then treat host and joiners alike.
eng::PeerId Hosting::actor() const {
  const eng::PeerId s = ctx().net().rpc_sender();
  return s == 0 ? SERVER_ID : s;
}

// The strings are the names that rpc(), rpc_to() and call_host() use, so a renamed handler needs
// both sides changed. The mode admits calls from any peer, which is why the srv_ handlers defined
// here test is_host() themselves.
void Hosting::register_rpcs(eng::RpcPart<Hosting>& t) {
  using eng::RpcMode, eng::Transfer;
  const eng::RpcSpec local_r{RpcMode::AnyPeer, true, Transfer::Reliable};
  const eng::RpcSpec one_r{RpcMode::AnyPeer, false, Transfer::Reliable};
  // A chunk's reports and requests come a few at a time, when the player crosses into it; each answer
  // costs the host far more than the request.
  const eng::RpcSpec chunk_r{RpcMode::AnyPeer, false, Transfer::Reliable, CHUNK_REQUESTS_PER_SEC};
  const eng::RpcSpec chunk_u{RpcMode::AnyPeer, false, Transfer::Unreliable, CHUNK_REQUESTS_PER_SEC};
  // Start-up, identity, clock and sky.
  t.bind_call<int64_t, int64_t>("cli_set_world_seeds", local_r,
                                [](Hosting& h, int64_t a, int64_t b) { h.cli_set_world_seeds(a, b); });
  t.bind_call<std::string, std::string>(
      "cli_set_world_identity", local_r,
      [](Hosting& h, const std::string& id, const std::string& name) { h.cli_set_world_identity(id, name); });
  t.bind_call<std::string>("cli_set_world_id", one_r,
                           [](Hosting& h, const std::string& id) { h.cli_set_world_id(id); });
  t.bind_call<double, double, double>(
      "cli_set_daynight_cycle", local_r,
      [](Hosting& h, double len, double e, double now) { h.cli_set_daynight_cycle(len, e, now); });
  t.bind_call<eng::Vec2, double, double>(
      "cli_set_sky_state", local_r,
      [](Hosting& h, eng::Vec2 wind, double e, double now) { h.cli_set_sky_state(wind, e, now); });
  // Start-up and life: a few calls a join or a life.
  const eng::RpcSpec life_r{RpcMode::AnyPeer, false, Transfer::Reliable, LIFE_REQUESTS_PER_SEC};
  const eng::RpcSpec life_u{RpcMode::AnyPeer, false, Transfer::Unreliable, LIFE_REQUESTS_PER_SEC};
  t.bind_call<>("srv_world_ready", life_r, [](Hosting& h) { h.srv_world_ready(); });
  // Leave: the joiner's last request and the host's answer after everything sent before it.
  t.bind_call<>("srv_leaving", eng::RpcSpec{RpcMode::AnyPeer, false, Transfer::Reliable, 1.0},
                [](Hosting& h) { h.srv_leaving(); });
  t.bind_call<>("cli_leave_ready", one_r, [](Hosting& h) { h.cli_leave_ready(); });
  // The joiner's chunk reports and requests; the loaded and unloaded reports and the diff request
  // travel reliably, since a lost one leaves the peer wrong for good.
  t.bind_call<eng::Vec2i>("srv_client_chunk_loaded", chunk_r,
                          [](Hosting& h, eng::Vec2i cc) { h.srv_client_chunk_loaded(cc); });
  t.bind_call<eng::Vec2i>("srv_client_chunk_unloaded", chunk_r,
                          [](Hosting& h, eng::Vec2i cc) { h.srv_client_chunk_unloaded(cc); });
  t.bind_call<eng::Vec2i>("srv_request_chunk_diff", chunk_r,
                          [](Hosting& h, eng::Vec2i cc) { h.srv_request_chunk_diff(cc); });
  t.bind_call<eng::Vec2i>("srv_request_bugs_for_chunk", chunk_u,
                          [](Hosting& h, eng::Vec2i cc) { h.srv_request_bugs_for_chunk(cc); });
  t.bind_call<eng::Vec2i>("srv_request_fishes_for_chunk", chunk_r,
                          [](Hosting& h, eng::Vec2i cc) { h.srv_request_fishes_for_chunk(cc); });
  // Peers and players.
  t.bind_call<int64_t, int64_t, eng::Vec2>(
      "rpc_spawn_player", local_r,
      [](Hosting& h, int64_t pid, int64_t kind, eng::Vec2 pos) { h.rpc_spawn_player(pid, kind, pos); });
  t.bind_call<int64_t>("rpc_despawn_player", local_r, [](Hosting& h, int64_t pid) { h.rpc_despawn_player(pid); });
  t.bind_call<int64_t>("cli_set_local_player_number", local_r,
                       [](Hosting& h, int64_t n) { h.cli_set_local_player_number(n); });
  t.bind_call<int64_t, int64_t>("cli_set_peer_number", local_r,
                                [](Hosting& h, int64_t pid, int64_t n) { h.cli_set_peer_number(pid, n); });
  t.bind_call<int64_t, eng::Vec2>("cli_force_player_pos", local_r,
                                  [](Hosting& h, int64_t pid, eng::Vec2 p) { h.cli_force_player_pos(pid, p); });
  t.bind_call<int64_t>("srv_register_character_kind", life_r,
                       [](Hosting& h, int64_t k) { h.srv_register_character_kind(k); });
  // Reliable: one lost packet would cost the joiner its saved position.
  t.bind_call<eng::Vec2>("srv_set_desired_spawn", life_r,
                         [](Hosting& h, eng::Vec2 p) { h.srv_set_desired_spawn(p); });
  t.bind_call<int64_t, int64_t, double, double>(
      "srv_set_desired_stats", life_u,
      [](Hosting& h, int64_t a, int64_t b, double c, double d) { h.srv_set_desired_stats(a, b, c, d); });
  t.bind_call<bool>("srv_request_respawn", life_r, [](Hosting& h, bool keep) { h.srv_request_respawn(keep); },
                    false);
}

// --- Start-up -------------------------------------------------------------------------------------

int Hosting::set_character(std::string_view name) {
  const std::optional<CharacterKind> kind = character_from_name(name);
  return kind ? int(*kind) : DEFAULT_KIND;
}

// Tries the recorded local player first, then searches the role for a body owned by this peer.
// Bodies already queued for deletion are passed over, and if none is left the target is emptied
// rather than kept pointing at an old body.
void Hosting::_try_bind_target() {
  if (eng::Entity2D* lp = st().local_player.get(); lp && !lp->is_queued_for_free()) {
    st()._target = lp->ref_as<eng::Entity2D>();
    return;
  }
  for (eng::Node* n : ctx().tree().nodes_in_role("player"))
    if (auto* e = dynamic_cast<eng::Entity2D*>(n); e && e->owner_peer() == my_id() && !e->is_queued_for_free()) {
      st()._target = e->ref_as<eng::Entity2D>();
      return;
    }
  st()._target = {};
}

// Three things must hold: the world is in the tree, the shown screen contains it, and that screen
// is not queued for deletion. The tree test comes first so that the screen is looked up only for a
// world that has a place in it.
bool Hosting::is_current() const {
  eng::Node* screen = w_.is_inside_tree() ? ctx().tree().current_screen() : nullptr;
  return screen && screen->is_ancestor_of(&w_) && !screen->is_queued_for_free();
}

// Both handlers capture this, so they are connected with the world's lifetime and not for the
// whole run.
void Hosting::connect_peer_events() {
  eng::Net& net = ctx().net();
  // A world screen being replaced lives until the end of its last frame: only the current one answers.
  net.peer_connected.connect(
      [this](eng::PeerId p) {
        if (is_current()) _on_peer_connected(p);
      },
      w_.lifetime());
  net.peer_disconnected.connect(
      [this](eng::PeerId p) {
        if (is_current()) _on_peer_disconnected(p);
      },
      w_.lifetime());
}

void Hosting::connect_lost_host() {
  eng::Net& net = ctx().net();
  constexpr std::string_view KEY = "_go_lobby_on_server_gone";
  // Each world entered comes through here, and the key keeps it to one handler. That handler
  // captures the context and not this, since it remains after the world that connected it is gone.
  if (net.server_disconnected.is_connected(KEY)) return;
  // Connected once for the run, reaching whichever world screen is shown when the host is lost.
  eng::Context* c = &ctx();
  net.server_disconnected.connect(
      [c] {
        if (Hosting* h = current_hosting(*c)) h->_go_lobby_on_server_gone();
      },
      {}, KEY);
}

// The order matters. The first step settles the world id, under which the host's last position is
// looked up, and it also sets a day epoch that the second step replaces with one worked out from
// the saved phase. The desired spawn is stored before the spawn point is asked for.
void Hosting::host_branch() {
  _server_init_world_from_session();
  _server_load_dn_and_broadcast();
  auto& session = ctx().singleton<GameSession>();
  const int kind = set_character(session.character);
  if (!session.current_world_id.empty())
    if (auto last = ctx().singleton<PlayerSave>().get_last_pos(session.current_world_id))
      st()._desired_spawn_by_peer[my_id()] = terrain_._this_side_of_gate(*last);
  if (hooks.restore_summit_apex) hooks.restore_summit_apex();
  const eng::Vec2 pos = _saved_or_default_spawn_for(my_id(), 0);
  ctx().log().trace("Spawning host player: " + std::to_string(my_id()) + " kind=" + std::to_string(kind) + " at " +
                    vec_text(pos));
  _server_spawn_player(my_id(), kind, pos);
  if (hooks.ensure_evil_mgr_timer) hooks.ensure_evil_mgr_timer();
  // Numbering starts afresh with each hosted world: the host is given 1 below, so the next free
  // number is 2.
  st().player_numbers.clear();
  st().next_player_number = 2;
  _server_assign_number(my_id(), 1);
}

// The same seed gives the same wind, because the generator is seeded from it and the three draws
// come in a fixed order; swapping them would change the result for a given seed. The sideways
// speed is between 6 and 12 in either direction, so the sky never stands still: draws of 0.3, 8
// and -1 give (-8, -1).
eng::Vec2 Hosting::sky_wind_for(int64_t appearance_seed) {
  eng::Rng rng(eng::stable_hash("sky:" + std::to_string(appearance_seed)));
  const double u = rng.randf();
  const double a = rng.randf_range(6.0, 12.0);
  const double b = rng.randf_range(-2.0, 2.0);
  return {a * (u < 0.5 ? -1.0 : 1.0), b};
}

// Takes one of three routes: a new world with the session's seeds, a saved world from its meta
// record, or, with neither, a new world with drawn seeds. Each settles seeds, clock and sky and
// starts the autosave before the world id is made sure of and announced.
void Hosting::_server_init_world_from_session() {
  auto& session = ctx().singleton<GameSession>();
  const std::string name = session.current_world_name;
  // Starting afresh in the folder of a world that cannot be read would write over it at the first save:
  // back to the lobby with the reason, its files untouched. (The lobby refuses to load it already.)
  if (auto why = WorldSave::unreadable_reason(ctx(), name)) {
    const std::string message = WorldSave::unreadable_message(name, *why);
    ctx().log().error(message);
    eng::Context* c = &ctx();
    // Deferred, because opening the lobby replaces the screen whose world is still starting up.
    // The closure holds the context and a copy of the message, nothing that belongs to this world.
    w_.defer([c, message] {
      c->net().close();
      lobby_open(*c);
      // The lobby shows why under the world's name.
      if (auto* lobby = dynamic_cast<Lobby*>(c->tree().current_screen()); lobby && lobby->name_message)
        lobby->name_message->text = message;
    });
    return;
  }
  const eng::Record meta = WorldSave::read_meta(ctx(), name);
  // Sends the seeds to the peers and then applies them to this machine's terrain directly. The
  // callers mask them first, so both sides build from the same numbers.
  auto send_seeds = [&](int64_t ws, int64_t as) {
    ctx().net().rpc(w_, "cli_set_world_seeds", ws, as);
    terrain_._apply_world_seeds_and_init(ws, as);
  };
  // Seeds go first, since the wind is worked out from the appearance seed the terrain holds after
  // send_seeds. The save follows once clock and wind are set, so the first files already contain
  // them.
  auto as_new_world = [&](int64_t ws, int64_t as) {
    send_seeds(ws, as);
    const double wall = ctx().clock().unix_seconds();
    st()._dn_epoch_server_sec = wall;
    st()._sky_epoch_sec = wall;
    st()._sky_wind = sky_wind_for(terrain_.state().appearance_seed);
    _broadcast_time_and_sky();
    save_world();
    _start_autosave(name);
  };
  if (session.new_world) {
    as_new_world(session.world_seed & SEED_MASK, session.appearance_seed & SEED_MASK);
  } else if (!meta.empty()) {
    const int64_t ws = eng::rec::get_int(meta, "world_seed", 0) & SEED_MASK;
    const int64_t as = eng::rec::get_int(meta, "appearance_seed", 0) & SEED_MASK;
    const double wall = ctx().clock().unix_seconds();
    // The fallbacks form a chain: a missing sky epoch takes the day epoch, and a missing day epoch
    // takes the present time. A record with neither starts both now.
    st()._dn_epoch_server_sec = eng::rec::get_real(meta, "dn_epoch_server_sec", wall);
    st()._sky_epoch_sec = eng::rec::get_real(meta, "sky_epoch_sec", st()._dn_epoch_server_sec);
    st()._sky_wind = SKY_WIND_DEFAULT;
    // Used only when it is an array of exactly two numbers; anything else keeps the default wind
    // set above, so a damaged entry cannot stop the load.
    if (auto it = meta.find("sky_wind"); it != meta.end() && it->is_array() && it->size() == 2 &&
                                         (*it)[0].is_number() && (*it)[1].is_number())
      st()._sky_wind = {(*it)[0].get<double>(), (*it)[1].get<double>()};
    // The terrain must be built from the seeds before load_world() runs, because the saved tiles
    // are written over it through the link. In the other order the fresh terrain would replace the
    // player's edits.
    send_seeds(ws, as);
    _broadcast_time_and_sky();
    // Taken after the seeds, epochs and wind are settled, so the records handed to the loader
    // already carry them.
    WorldRecords r = records_for_save();
    WorldFilesLink link(w_, terrain_, hooks);
    // The live bugs go before the load, which can spawn saved ones through the link; they would
    // otherwise be added to those already there.
    if (hooks.drop_bug_records) hooks.drop_bug_records();
    // The loaded records are taken over only on success; after a failed load the facet keeps the
    // ones it had.
    if (WorldSave::load_world(ctx(), name, r, link)) take_loaded_records(r);
    _start_autosave(name);
  } else {
    // Drawn from the world's own unseeded generator, the world seed first.
    const int64_t ws = int64_t(rng_.next_u32()) & SEED_MASK;
    const int64_t as = int64_t(rng_.next_u32()) & SEED_MASK;
    as_new_world(ws, as);
  }
  const std::string id = WorldSave::ensure_world_id(ctx(), name);
  // The session takes the id before it is announced. Until the session has one,
  // request_world_save_soon() does nothing.
  session.accept_world_id(id);
  _broadcast_world_identity(id, name);
  if (hooks.reconcile_evil_dovvin) w_.defer([this] { hooks.reconcile_evil_dovvin(); });
}

void Hosting::_broadcast_world_identity(const std::string& world_id, const std::string& world_name) {
  ctx().net().rpc(w_, "cli_set_world_identity", world_id, world_name);
}

void Hosting::_broadcast_time_and_sky() {
  // One reading serves both messages and the host's own clock. Receivers measure the epochs
  // against it, so two readings would set day and sky slightly apart.
  const double now = mono_now();
  if (auto* sky = ctx().tree().first_in_role_as<DayNightClock>("daynight")) {
    sky->set_cycle_length(DAYNIGHT_CYCLE_SEC);
    sky->set_cycle_epoch_from_server(st()._dn_epoch_server_sec, now);
  }
  ctx().net().rpc(w_, "cli_set_daynight_cycle", DAYNIGHT_CYCLE_SEC, st()._dn_epoch_server_sec, now);
  ctx().net().rpc(w_, "cli_set_sky_state", st()._sky_wind, st()._sky_epoch_sec, now);
}

// The saved value is a fraction of a cycle, because a monotonic reading means nothing in a later
// run. The epoch is put far enough back to give that fraction again: with a cycle of 600, a phase
// of 0.25 read at 1000 gives 850, and 150 of 600 seconds have passed. A missing or non-finite
// phase starts the cycle at 0.
void Hosting::_server_load_dn_and_broadcast() {
  const double now = mono_now();
  const double phase = eng::rec::get_real(_read_meta(), "dn_phase", 0.0);
  st()._dn_epoch_server_sec = now - (std::isfinite(phase) ? phase : 0.0) * DAYNIGHT_CYCLE_SEC;
  if (auto* sky = ctx().tree().first_in_role_as<DayNightClock>("daynight")) {
    sky->set_cycle_length(DAYNIGHT_CYCLE_SEC);
    sky->set_cycle_epoch_from_server(st()._dn_epoch_server_sec, now);
  }
  ctx().net().rpc(w_, "cli_set_daynight_cycle", DAYNIGHT_CYCLE_SEC, st()._dn_epoch_server_sec, now);
}

// Brings the elapsed time into one cycle, so that the stored phase is at least 0 and below 1. With
// a cycle of 600, 1500 seconds leave 300 and a phase of 0.5. fmod keeps the sign, so -150 stays
// negative until a cycle is added, giving 450 and 0.75.
void Hosting::_server_save_dn_phase() {
  double r = std::fmod(mono_now() - st()._dn_epoch_server_sec, DAYNIGHT_CYCLE_SEC);
  if (!std::isfinite(r)) r = 0.0;
  if (r < 0) r += DAYNIGHT_CYCLE_SEC;
  // Adding a cycle to a tiny negative remainder can round to exactly one full cycle, which is the
  // start of the next.
  if (r >= DAYNIGHT_CYCLE_SEC) r = 0.0;
  // Reads the whole record and changes two entries, so that the seeds and the rest of world.json
  // survive the rewrite.
  eng::Record meta = _read_meta();
  meta["dn_phase"] = r / DAYNIGHT_CYCLE_SEC;
  meta["dn_cycle_sec"] = DAYNIGHT_CYCLE_SEC;
  _write_meta(meta);
}

std::string Hosting::_meta_path() const {
  return WorldSave::_world_dir(ctx().singleton<GameSession>().current_world_name) + "/world.json";
}

// A file that cannot be read, or whose top level is not an object, gives an empty object, so
// callers can look up entries with defaults and need no separate check.
eng::Record Hosting::_read_meta() const {
  auto r = eng::read_json_file(ctx().files(), _meta_path(), ctx().log());
  return r && r->is_object() ? *r : eng::Record::object();
}

void Hosting::_write_meta(const eng::Record& meta) {
  // The empty name is the world kept in the worlds folder itself (the Host button's first world): its day phase
  // is saved beside its world.json like any other world's.
  const std::string& name = ctx().singleton<GameSession>().current_world_name;
  if (WorldSave::unreadable_reason(ctx(), name)) return;  // its world.json stays as it is
  ctx().files().make_dirs(WorldSave::_world_dir(name));
  ctx().files().write_text(_meta_path(), eng::rec::dump_tabs(meta));
}

// Does nothing when the shown screen has no indicator at that path.
void Hosting::show_saving_feedback() {
  eng::Node* screen = ctx().tree().current_screen();
  auto* ind = screen ? dynamic_cast<SavingIndicator*>(screen->find("HUD/SavingIndicator")) : nullptr;
  if (!ind) return;
  ind->visible = true;
  auto timer = ctx().tree().create_timer(SAVING_FEEDBACK_SEC, false);
  // The screen may be replaced before the timer fires. The reference then gives null, where a
  // plain pointer would dangle.
  eng::NodeRef<SavingIndicator> ref = ind->ref_as<SavingIndicator>();
  timer->timeout.connect([ref] {
    if (SavingIndicator* i = ref.get()) i->visible = false;
  });
}

void Hosting::_start_autosave(const std::string&) {
  auto* t = w_.make_child<eng::Timer>("AutosaveTimer", AUTOSAVE_SEC, false, true);
  t->timeout.connect(
      [this] {
        if (!is_host()) return;
        // The chunk files are written off the frame; while the last save's are still being written, the
        // save follows as soon as they are, rather than waiting for them here.
        if (ctx().files().writes_pending())
          request_world_save_soon();
        else
          save_world(false);
        // Shown for a postponed save as well, so the indicator marks the autosave's turn and not
        // the end of the writing.
        show_saving_feedback();
      },
      w_.lifetime());
}

// Gathers a burst of requests into one save. The timer is found by name and reused, so its handler
// is connected once. Nothing happens on a joiner or before the world has an id.
void Hosting::request_world_save_soon() {
  if (!is_host() || ctx().singleton<GameSession>().current_world_id.empty()) return;
  auto* t = dynamic_cast<eng::Timer*>(w_.find(SAVE_SOON_TIMER));
  if (!t) {
    if (!w_.is_inside_tree()) return;
    t = w_.make_child<eng::Timer>(SAVE_SOON_TIMER, WORLD_SAVE_SOON_SEC, true, false);
    t->timeout.connect(
        [this, t] {
          if (!is_host()) return;
          // Reading the world's files now would wait for the writer inside the frame: a little later instead.
          if (ctx().files().writes_pending()) {
            // The same timer is started again and the handler repeats the test, so the request is
            // kept until the writer is done.
            t->start(WORLD_SAVE_RETRY_SEC);
            return;
          }
          save_world(false);
        },
        w_.lifetime());
  }
  // A running timer is left alone. Restarting it with each request would let a steady stream of
  // them put the save off for as long as it lasted.
  if (t->is_stopped()) t->start(WORLD_SAVE_SOON_SEC);
}

// Starts from the stored records and lays the live state over them: bugs and pickups where a hook
// supplies them, seeds and edited cells from the terrain, clock and sky from the facet. Without a
// hook the stored bugs or pickups are written again.
WorldRecords Hosting::records_for_save() const {
  WorldRecords r = st().records;
  if (hooks.bug_records) r.bugs = hooks.bug_records();
  if (hooks.pickup_records) r.server_pickups = hooks.pickup_records();
  const auto& t = terrain_.state();
  r.world_seed = t.world_seed;
  r.appearance_seed = t.appearance_seed;
  r.dn_epoch_server_sec = st()._dn_epoch_server_sec;
  r.sky_epoch_sec = st()._sky_epoch_sec;
  r.sky_wind = st()._sky_wind;
  // Orders by x and then by y, so (2, 9) comes before (3, 1). Sorting makes the saved lists depend
  // on the edits alone and not on the order in which the terrain's containers yield them.
  auto before = [](eng::Vec2i a, eng::Vec2i b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
  r.cell_overrides.clear();
  for (const auto& [cell, ac] : t.cell_overrides) r.cell_overrides.push_back({cell, ac});
  std::sort(r.cell_overrides.begin(), r.cell_overrides.end(),
            [&](const CellOverride& a, const CellOverride& b) { return before(a.cell, b.cell); });
  r.removed_cells.assign(t.removed_cells.begin(), t.removed_cells.end());
  std::sort(r.removed_cells.begin(), r.removed_cells.end(), before);
  return r;
}

// The reverse of records_for_save(): each part goes back to the owner that will supply it at the
// next save. r must not be the stored records themselves, because lists in those are cleared while
// r is still being read.
void Hosting::take_loaded_records(const WorldRecords& r) {
  // Cleared first, so that edits recorded before the load do not mix with the loaded ones.
  terrain_._clear_edit_record();
  for (const auto& o : r.cell_overrides) terrain_._record_override(o.cell, o.ac);
  for (eng::Vec2i c : r.removed_cells) terrain_._record_removed(c);
  st()._dn_epoch_server_sec = r.dn_epoch_server_sec;
  st()._sky_epoch_sec = r.sky_epoch_sec;
  st()._sky_wind = r.sky_wind;
  st().records = r;
  // The terrain now owns the edited cells and records_for_save() rebuilds both lists from it, so a
  // second copy here would only go stale.
  st().records.cell_overrides.clear();
  st().records.removed_cells.clear();
  // The cake rules read the collected tables just taken over.
  if (hooks.restore_pickups) {
    // With a hook the live pickups are the ones that count, so the stored copy is emptied and the
    // loaded list handed over from r.
    st().records.server_pickups.clear();
    hooks.restore_pickups(r.server_pickups);
  }
}

// wait is passed on to the writer; the two save timers give false so that the frame does not stand
// still for the files.
void Hosting::save_world(bool wait) {
  const std::string& name = ctx().singleton<GameSession>().current_world_name;
  WorldFilesLink link(w_, terrain_, hooks);
  WorldSave::save_world(ctx(), name, records_for_save(), link, wait);
}

// A joiner writes only its player file; the world's files are the host's.
void Hosting::save_for_leaving() {
  const std::string id = ctx().singleton<GameSession>().current_world_id;
  if (is_host()) {
    save_world();
    ctx().singleton<PlayerSave>().save_now(id);
    // Follows save_world() because it reads world.json again and adds the phase to the file as it
    // then stands.
    _server_save_dn_phase();
  } else {
    ctx().singleton<PlayerSave>().save_now(id);
  }
}

// True tells the caller to save and close now. False means that a leave is already under way or
// that the joiner now waits for the host, and in both cases the caller must leave the link open.
bool Hosting::begin_leave() {
  if (st()._leaving) return false;
  st()._leaving = true;
  // Done before the host is asked and before a save, so that what the player still holds is
  // settled by the time the player file is written.
  if (hooks.keep_held_for_leaving) hooks.keep_held_for_leaving();
  if (is_host() || !ctx().net().has_peer()) return true;
  st()._leave_started = mono_now();
  // From here either the host's answer or the timer below ends the wait, and both lead to
  // _finish_leave(). The limit is measured on the monotonic clock, so a change of the system time
  // cannot stretch or cut it.
  ctx().net().call_host(w_, "srv_leaving");
  auto* t = w_.make_child<eng::Timer>("LeaveWait", 1.0 / 60, false, true);
  t->timeout.connect(
      [this] {
        if (mono_now() - st()._leave_started >= LEAVE_WAIT_SEC) _finish_leave(false);
      },
      w_.lifetime());
  t->start();
  return false;
}

void Hosting::srv_leaving() {
  if (!is_host()) return;
  const eng::PeerId p = actor();
  // The host has no answer to wait for, and a peer without a player here has nothing to settle, so
  // neither is marked as leaving.
  if (p == SERVER_ID || !st().players.contains(p)) return;
  // Reliable messages arrive in order: everything the joiner sent before this has been handled, and every
  // answer to it goes out before this one.
  st()._leaving_peers.insert(p);
  ctx().net().rpc_to(p, w_, "cli_leave_ready");
}

void Hosting::cli_leave_ready() {
  // Counts only on a joiner that has asked to leave; an answer without a request must not close
  // the world.
  if (is_host() || !st()._leaving) return;
  _finish_leave(true);
}

void Hosting::_finish_leave(bool answered) {
  // The timer repeats and the answer may still come after the limit, so the flag lets only the
  // first of them save and close.
  if (st()._left) return;
  st()._left = true;
  if (!answered) {
    ctx().log().warning("leaving without the host's answer: unanswered drops are kept in the player file");
    // Runs before the save below, since what it keeps has to be in the player file when that is
    // written.
    if (hooks.keep_unanswered_for_leaving) hooks.keep_unanswered_for_leaving();
  }
  save_for_leaving();
  ctx().singleton<PlayerSave>().forget_applied();
  // Not inside the network's own dispatch, nor inside a timer of the world about to go.
  eng::Context* c = &ctx();
  c->tree().defer([c] {
    c->net().close();
    lobby_open(*c);
  });
}

// Saves at once, without the exchange that Leave uses. On a joiner it does nothing.
void Hosting::on_window_close() {
  if (!is_host()) return;
  if (hooks.keep_held_for_leaving) hooks.keep_held_for_leaving();
  save_world();
  ctx().singleton<PlayerSave>().save_now(ctx().singleton<GameSession>().current_world_id);
  _server_save_dn_phase();
}

void Hosting::_go_lobby_on_server_gone() {
  // Lost while Leave waited for the host's answer: what went unanswered is kept in the player file.
  if (st()._leaving && !st()._left) {
    _finish_leave(false);
    return;
  }
  lobby_open(ctx());
}

void Hosting::apply_player_file(const std::string& world_id) {
  auto& save = ctx().singleton<PlayerSave>();
  save.load_and_apply(world_id);
  auto notice = save.take_unreadable_notice();
  if (!notice) return;
  eng::Node* screen = ctx().tree().current_screen();
  if (auto* shown = screen ? dynamic_cast<SaveNotice*>(screen->find("HUD/SaveNotice")) : nullptr)
    shown->show(*notice);
}

// The file is applied before the last position is asked for. With no saved position no request is
// sent, and the choice of spawn stays with the host.
void Hosting::_client_apply_player_save_now(const std::string& world_id) {
  auto& save = ctx().singleton<PlayerSave>();
  apply_player_file(world_id);
  if (auto last = save.get_last_pos(world_id)) ctx().net().call_host(w_, "srv_set_desired_spawn", *last);
}

// --- Remote calls of start-up ---------------------------------------------------------------------

void Hosting::cli_set_world_seeds(int64_t world_seed, int64_t appearance_seed) {
  // The same mask the host applies before sending, so both machines seed the terrain with equal
  // numbers.
  terrain_._apply_world_seeds_and_init(world_seed & SEED_MASK, appearance_seed & SEED_MASK);
}

void Hosting::cli_set_world_identity(const std::string& world_id, const std::string&) {
  auto& session = ctx().singleton<GameSession>();
  // When the session does not accept the id, the player file is not applied and no position is
  // sent.
  if (!session.accept_world_id(world_id)) return;
  auto& save = ctx().singleton<PlayerSave>();
  apply_player_file(world_id);
  auto last = save.get_last_pos(world_id);
  ctx().log().trace("[CLI] world_id=" + world_id + " last_pos=" + (last ? vec_text(*last) : std::string("<null>")));
  // The host is left out because host_branch() stores its own last position directly.
  if (!is_host() && last) {
    ctx().log().trace("[CLI] sending srv_set_desired_spawn -> " + vec_text(*last));
    ctx().net().call_host(w_, "srv_set_desired_spawn", *last);
  }
}

void Hosting::cli_set_world_id(const std::string& world_id) {
  if (!ctx().singleton<GameSession>().accept_world_id(world_id)) return;
  // The id is captured by value, because the argument is a reference that need not last until the
  // deferred call.
  w_.defer([this, world_id] { _client_apply_player_save_now(world_id); });
}

void Hosting::cli_set_daynight_cycle(double cycle_len_sec, double epoch_server_sec, double server_now_sec) {
  if (auto* sky = ctx().tree().first_in_role_as<DayNightClock>("daynight")) {
    sky->set_cycle_length(cycle_len_sec);
    sky->set_cycle_epoch_from_server(epoch_server_sec, server_now_sec);
  }
}

void Hosting::cli_set_sky_state(eng::Vec2 wind, double epoch_server_sec, double server_now_sec) {
  st()._sky_wind = wind;
  // Moves the host's epoch onto this machine's monotonic clock. With an epoch of 100, a host time
  // of 130 and a local time of 50, the result is 20: 30 seconds have passed on either clock. The
  // time the message spent on its way is not made up for.
  st()._sky_epoch_sec = epoch_server_sec + (mono_now() - server_now_sec);
}

void Hosting::srv_world_ready() {
  // Answered once per join: each answer sends every dropped item and bug.
  if (!is_host() || !st()._world_ready_answered.insert(actor()).second) return;
  if (hooks.world_ready_answer) hooks.world_ready_answer(actor());
}

void Hosting::srv_client_chunk_loaded(eng::Vec2i cc) {
  if (!is_host() || !game::chunk_in_reach(cc)) return;
  // Creates the peer's set at its first report. The reach test above has already dropped chunks
  // outside the world's bounds, so they take up no room in it.
  auto& held = st()._peer_loaded_chunks[actor()];
  held.insert(cc);
  // A player holds a few chunks; lost unload reports leave stale ones behind, and those lie farthest from
  // the newest report, so the farthest goes first once the bound is passed.
  while (held.size() > MAX_REPORTED_CHUNKS_PER_PEER) {
    // Compares distance along x only, in 64 bits so that the subtraction cannot overflow. With a
    // newest report at x = 10 and others at 9, 11 and -40, the distances are 1, 1 and 50, and -40
    // is dropped.
    auto farthest = std::max_element(held.begin(), held.end(), [cc](eng::Vec2i a, eng::Vec2i b) {
      return std::abs(int64_t(a.x) - cc.x) < std::abs(int64_t(b.x) - cc.x);
    });
    held.erase(farthest);
  }
  if (hooks.chunk_loaded) hooks.chunk_loaded(actor(), cc);
}

void Hosting::srv_client_chunk_unloaded(eng::Vec2i cc) {
  if (!is_host() || !game::chunk_in_reach(cc)) return;
  // Looked up with find() so that an unload from a peer that never reported a chunk does not
  // create an empty set. The hook below runs either way.
  if (auto it = st()._peer_loaded_chunks.find(actor()); it != st()._peer_loaded_chunks.end()) it->second.erase(cc);
  if (hooks.chunk_unloaded) hooks.chunk_unloaded(actor(), cc);
}

void Hosting::srv_request_chunk_diff(eng::Vec2i cc) {
  // The answer goes to actor(), so a call made on the host itself is passed on with the host's id.
  if (is_host() && game::chunk_in_reach(cc) && hooks.chunk_diff) hooks.chunk_diff(actor(), cc);
}

void Hosting::srv_request_bugs_for_chunk(eng::Vec2i cc) {
  if (is_host() && game::chunk_in_reach(cc) && hooks.chunk_bugs) hooks.chunk_bugs(actor(), cc);
}

void Hosting::srv_request_fishes_for_chunk(eng::Vec2i cc) {
  // Stricter than the bug and diff requests: a call made on this machine is dropped, so the hook
  // runs for joiners only.
  if (!is_host() || ctx().net().rpc_sender() == 0 || actor() == my_id() || !game::chunk_in_reach(cc)) return;
  if (hooks.chunk_fishes) hooks.chunk_fishes(actor(), cc);
}

}  // namespace hosting
}  // namespace game
