// The creatures facet's frame work, its remote calls, the kills, and what bug and fish objects ask of it.
#include "game/creatures/creatures.hpp"

#include <cmath>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/physics/area.hpp"
#include "engine/physics/physics_queries.hpp"
#include "engine/scene/scene_tree.hpp"
#include "game/creatures/bug.hpp"
#include "game/creatures/fish.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/player/damage.hpp"
#include "game/player/player.hpp"
#include "game/player/relay_limits.hpp"
#include "game/sky/sky.hpp"
#include "game/world_model/terrain.hpp"

namespace game::creatures {

// Runs the host's per-frame creature work, binds the remote calls, carries out kills and answers
// what bug and fish objects ask about the world. A kill marks the host's record dead, sends the
// fade by id through the world node, and leaves the despawn to a timer that ends just after the
// fade. Questions about players, ground, gravity and night are answered from one snapshot per
// physics tick, while the needed chunks are gathered once per process frame. Records, objects by
// id and reset jobs all live in st_.
Creatures::Creatures(eng::Entity2D& world, world_model::Terrain& terrain, hosting::Hosting& hosting,
                     interaction::Melee& melee, eng::Rng& rng)
    : w_(world), terrain_(terrain), hosting_(hosting), melee_(melee), rng_(rng) {}

eng::Context& Creatures::ctx() const { return w_.ctx(); }

// The tree test comes first, so the network is not asked while the world is outside the tree.
bool Creatures::is_host() const { return w_.is_inside_tree() && ctx().net().is_server(); }

// A sender of 0 means no remote peer is behind the current call, so it counts as this machine's
// own.
eng::PeerId Creatures::actor() const {
  const eng::PeerId s = ctx().net().rpc_sender();
  return s == 0 ? ctx().net().unique_id() : s;
}

// The strings are the names that net().rpc and call_host use for calls on the world node, so a
// rename has to be made at both ends. The bite animation is not bound here because it is sent on
// the fish object itself.
void Creatures::register_rpcs(eng::RpcPart<Creatures>& t) {
  using eng::RpcMode;
  using eng::Transfer;
  const eng::RpcSpec reliable_local{RpcMode::AnyPeer, true, Transfer::Reliable};
  const eng::RpcSpec unreliable_local{RpcMode::AnyPeer, true, Transfer::Unreliable};
  t.bind("rpc_spawn_bug", reliable_local, &Creatures::rpc_spawn_bug);
  t.bind("cli_spawn_bug", reliable_local, &Creatures::cli_spawn_bug);
  t.bind("rpc_despawn_bug", reliable_local, &Creatures::rpc_despawn_bug);
  t.bind("rpc_spawn_fish", reliable_local, &Creatures::rpc_spawn_fish);
  t.bind("cli_spawn_fish", reliable_local, &Creatures::cli_spawn_fish);
  t.bind("rpc_despawn_fish", reliable_local, &Creatures::rpc_despawn_fish);
  t.bind("cli_bug_die_and_fade_by_id", unreliable_local, &Creatures::cli_bug_die_and_fade_by_id);
  t.bind("cli_fish_die_and_fade_by_id", reliable_local, &Creatures::cli_fish_die_and_fade_by_id);
  t.bind("srv_report_bug_visible", {RpcMode::AnyPeer, false, Transfer::Unreliable, BUG_VIEW_REPORTS_PER_SEC},
         &Creatures::srv_report_bug_visible);
  const eng::RpcSpec hit{RpcMode::AnyPeer, false, Transfer::Unreliable, HIT_REQUESTS_PER_SEC};
  t.bind_call<int64_t, int64_t>(
      "srv_request_click_hit_bug", hit,
      [](Creatures& c, int64_t bid, int64_t item) { c.srv_request_click_hit_bug(bid, item); }, int64_t(0));
  t.bind_call<int64_t, int64_t>(
      "srv_request_click_hit_fish", hit,
      [](Creatures& c, int64_t fid, int64_t item) { c.srv_request_click_hit_fish(fid, item); }, int64_t(0));
  const eng::RpcSpec reliable{RpcMode::AnyPeer, false, Transfer::Reliable};
  t.bind("rpc_spawn_evil_dovvin", reliable, &Creatures::rpc_spawn_evil_dovvin);
  t.bind_call<>("rpc_despawn_evil_dovvin", reliable, [](Creatures& c) { c.rpc_despawn_evil_dovvin(); });
  t.bind_call<std::vector<int64_t>>("cli_reconcile_bugs", reliable_local,
                                    [](Creatures& c, const std::vector<int64_t>& ids) { c.cli_reconcile_bugs(ids); });
  t.bind_call<std::vector<int64_t>>(
      "cli_reconcile_fishes", reliable_local,
      [](Creatures& c, const std::vector<int64_t>& ids) { c.cli_reconcile_fishes(ids); });
}

// --- Frame work ---

void Creatures::host_frame_start() {
  if (!is_host()) return;
  // The flag tells reset_step which kind the job holds: true for bugs, false for fish.
  reset_step(st_.bug_reset, true);
  reset_step(st_.fish_reset, false);
  _update_bug_indices_and_positions();
  _show_moved_fish_and_enemy();
}

void Creatures::host_frame_end() {
  if (!is_host()) return;
  _tick_bug_safety();
  _night_start_step();
}

// Hands out a reference to a member that is refilled on the first call of a later frame, so a
// caller must not keep it across frames. As a set it holds a chunk once, even when several players
// need it.
const ChunkFlags& Creatures::needed_chunks() {
  const uint64_t frame = ctx().tree().process_frame();
  if (frame != needed_frame_) {
    needed_frame_ = frame;
    needed_.clear();
    for (ChunkCoord cc : terrain_._required_chunks_for_all_players(world_model::ACTIVE_RADIUS_CHUNKS))
      needed_.insert(cc);
  }
  return needed_;
}

// Finds the container or makes it on first use, so callers need no set-up step. Outside the tree
// the answer is null, which callers have to expect.
eng::Entity2D* Creatures::ensure_creature_node(const char* name) {
  if (!w_.is_inside_tree()) return nullptr;
  if (auto* n = dynamic_cast<eng::Entity2D*>(w_.find(name))) return n;
  auto* n = w_.make_child<eng::Entity2D>(name);
  n->z_index = CREATURES_Z;
  n->z_relative = false;
  return n;
}

eng::Entity2D* Creatures::bugs_node() { return ensure_creature_node("Bugs"); }
eng::Entity2D* Creatures::fishes_node() { return ensure_creature_node("Fishes"); }

// --- Kills ---

void Creatures::_server_kill_bug_with_fade(int64_t bid) {
  if (!is_host()) return;
  auto rec = st_._server_bugs.find(bid);
  // The dead mark lets a kill through once. A second hit during the fade stops here, so there is
  // one drop roll, one fade and one timer per bug.
  if (rec == st_._server_bugs.end() || rec->second.dead) return;
  const double fade = rng_.randf_range(KILL_FADE_MIN_SEC, KILL_FADE_MAX_SEC);
  const Bug* live = st_.bugs.contains(bid) ? st_.bugs.at(bid).get() : nullptr;
  // The live object's position is preferred because the bug may have moved since its record was
  // written; the record serves when there is no object.
  _maybe_drop_string_from_bug(bid, live ? live->global_position() : rec->second.pos);
  rec->second.dead = true;
  ctx().net().rpc(w_, "cli_bug_die_and_fade_by_id", bid, fade);
  // A fade of 1.4 s gives a timer of 1.45 s, so the bug is fully transparent before it is removed.
  auto timer = ctx().tree().create_timer(fade + KILL_DESPAWN_AFTER_FADE_SEC, false);
  // The callback uses `this`, so the connection is tied to the world's lifetime. It captures the
  // id and not the record, which may be erased before the timer ends.
  timer->timeout.connect(
      [this, bid] {
        if (st_._server_bugs.contains(bid)) _server_despawn_bug(bid);
      },
      w_.lifetime());
}

void Creatures::_server_kill_fish_with_fade(int64_t fid) {
  if (!is_host()) return;
  auto rec = st_._server_fishes.find(fid);
  // As with bugs, an unknown or already dying fish is ignored, so repeated hits cannot restart the
  // fade or add a timer.
  if (rec == st_._server_fishes.end() || rec->second.dead) return;
  rec->second.dead = true;
  const double fade = rng_.randf_range(KILL_FADE_MIN_SEC, KILL_FADE_MAX_SEC);
  ctx().net().rpc(w_, "cli_fish_die_and_fade_by_id", fid, fade);
  auto timer = ctx().tree().create_timer(fade + KILL_DESPAWN_AFTER_FADE_SEC, false);
  timer->timeout.connect(
      [this, fid] {
        if (st_._server_fishes.contains(fid)) _server_despawn_fish(fid);
      },
      w_.lifetime());
}

void Creatures::cli_bug_die_and_fade_by_id(int64_t bid, double fade_sec) {
  // A machine may have no entry for this id, or an entry whose object is already gone; in both
  // cases there is nothing to fade.
  if (auto it = st_.bugs.find(bid); it != st_.bugs.end())
    if (Bug* b = it->second.get()) b->cli_bug_die_and_fade(fade_sec);
}

void Creatures::cli_fish_die_and_fade_by_id(int64_t fid, double fade_sec) {
  if (auto it = st_.fishes.find(fid); it != st_.fishes.end())
    if (Fish* f = it->second.get()) f->cli_fish_die_and_fade(fade_sec);
}

// --- What the objects ask ---

const GroundGrid& Creatures::ground_grid() const {
  refresh_step_views();
  return grid_;
}

double Creatures::gravity() const {
  refresh_step_views();
  return gravity_;
}

// The first question in a physics tick rebuilds the snapshot and later ones reuse it: thirty bugs
// asking in one tick cost one walk over the players. It is const because the getters are, and
// writes only cached members. The rebuild clears views_, so a PlayerView pointer or reference
// taken from it must not be kept into the next tick.
void Creatures::refresh_step_views() const {
  const uint64_t tick = ctx().tree().physics_tick();
  if (tick == views_tick_) return;
  views_tick_ = tick;
  views_.clear();
  for (const auto& [pid, ref] : hosting_.st().players.entries()) {
    eng::Entity2D* p = ref.get();
    // Entries whose object is gone or about to be freed are left out, so the body pointer in a
    // view was valid when the snapshot was taken.
    if (!p || p->is_queued_for_free()) continue;
    PlayerView v{p, p->global_position(), {}};
    // Without a Player object, a hurtbox or its layer bit, the view keeps an empty shape list.
    // Such a player can still be found by nearest_player but never by nearest_touched_player,
    // which needs a shape that meets the circle.
    if (const auto* pl = dynamic_cast<const Player*>(p))
      if (const eng::Area* box = pl->hurtbox(); box && (box->collision_layer & eng::HURTBOX_MASK) != 0)
        v.hurtbox = box->world_shapes();
    views_.push_back(std::move(v));
  }
  grid_ = GroundGrid(terrain_.ground());
  gravity_ = ctx().physics().default_gravity();
  // With no sky the flag is false, which counts as day.
  const Sky* s = sky();
  sky_night_ = s && s->is_night_now;
}

const Sky* Creatures::sky() const {
  // The tree is searched only while the reference is empty, so a sky that appears late or replaces
  // a freed one is picked up at the next refresh.
  if (!sky_.get()) {
    auto* s = ctx().tree().first_in_role_as<Sky>("sky_cycle");
    sky_ = s ? s->ref_as<Sky>() : eng::NodeRef<Sky>{};
  }
  return sky_.get();
}

bool Creatures::sky_is_night() const {
  refresh_step_views();
  return sky_night_;
}

const std::vector<PlayerView>& Creatures::player_views() const {
  refresh_step_views();
  return views_;
}

void Creatures::send_touch_damage(eng::Entity2D& player, int amount, eng::Vec2 knockback) {
  send_damage(player, amount, knockback);
}

void Creatures::report_bug_visible(int64_t bid, bool visible) {
  if (!w_.is_inside_tree()) return;
  ctx().net().call_host(w_, "srv_report_bug_visible", bid, visible);
}

void Creatures::fish_bite_anim_to_all(int64_t fid, double duration) {
  auto it = st_.fishes.find(fid);
  if (it == st_.fishes.end() || !it->second.get()) return;
  // Sent on the fish object and not on the world, so it needs a live object here; without one the
  // call is skipped.
  ctx().net().rpc(*it->second.get(), "cli_fish_bite_anim", duration);
}

}  // namespace game::creatures
