// The damage pipeline, the hurt state, death with its effects on every peer, the respawn, and the relays
// through the host that carry them; also the player object's remote calls of the statistics.
#include "game/player/damage.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/scene/tween.hpp"
#include "game/player/carried_items.hpp"
#include "game/player/death_screen.hpp"
#include "game/session/game_session.hpp"
#include "game/session/player_save.hpp"
#include "game/player/player.hpp"
#include "game/player/relay_limits.hpp"
#include "game/player/stats_hud.hpp"
#include "game/player/vitals.hpp"
#include "game/player/vitals_world.hpp"
#include "game/player/player_world.hpp"
#include "game/session/world_reach.hpp"

namespace game {

namespace {

// Takes a hit on a player through absorption and health into the hurt state or death, and later
// brings the player back. Health changes on the owner's machine; looks and positions then go to
// the peers through relay(), where a client owner needs the host to check and pass on its request.
// Delayed death effects carry the value of _death_fx_token they started with, and a new death or a
// reset raises it, which makes older ones stop. A respawn has two stages: cli_respawn_at resets
// the values with fixed updates off, and a deferred call turns them on again and releases the
// lock.
constexpr double DEATH_TIP_SEC = 0.25;
constexpr double DEATH_FADE_DELAY_SEC = 1.0;
constexpr double DEATH_FADE_SEC = 0.6;

// Hooks are optional: an unset one is skipped. Hooks that return an answer are tested by hand
// where they are asked.
template <class Fn, class... Args>
void call(const Fn& fn, Args&&... args) {
  if (fn) fn(std::forward<Args>(args)...);
}

// Comparisons with NaN are false and would let it slip through range tests, so positions from
// remote calls are checked here before they reach a node.
bool finite(eng::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

eng::Net& net_of(Player& p) { return p.ctx().net(); }

// The relay rule: the owner that is the host sends the cli_ call to all itself; a client owner asks the host.
template <class... A>
void relay(Player& p, const char* cli_op, const char* srv_op, const A&... args) {
  eng::Net& net = net_of(p);
  // Both operation names must be bound in bind_vitals_rpcs, and the pair must take the same
  // arguments, as one list serves either branch.
  if (net.is_server())
    net.rpc(p, cli_op, args...);
  else
    net.call_host(p, srv_op, args...);
}

// The host passes a relay request on only when it came from the player object's owner.
bool relay_accepted(Player& p) {
  eng::Net& net = net_of(p);
  // A sender of 0 is refused on its own, because it would otherwise match an owner_peer() of 0.
  return net.is_server() && net.rpc_sender() != 0 && net.rpc_sender() == p.owner_peer();
}

void mark_dead_look(Player& p) {
  // Runs in die() on the owner and in cli_do_death_fx where the player is not yet dead, so both
  // show the same state.
  p.set_condition(Condition::DEAD);
  set_dead_collisions_frozen(p, true);
  p._state = AnimState::DEAD;
  p._cancel_transition_if_any();
  if (p.sprite) p.sprite->stop();
  p.play_anim("dead");
}

void after(eng::Node& owner, double sec, std::function<void()> fn) {
  // The countdown is shared so that copies of the callback, which std::function may make, go on
  // counting the same value.
  auto left = std::make_shared<double>(sec);
  owner.tree().add_frame_job(&owner, [left, fn = std::move(fn)](double dt) {
    *left -= dt;
    // The tolerance absorbs rounding: ten steps of 0.1 taken from 1.0 leave a tiny positive rest,
    // which would otherwise cost one more frame.
    if (*left > 1e-9) return false;
    fn();
    return true;
  });
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Damage and hurt

void apply_damage(Player& p, int amount) {
  // Zero and negative amounts stop here, so a hit can never heal.
  if (p.is_dead() || amount <= 0) return;
  Vitals& v = vitals_of(p);
  // This hook runs before the protection question, so any protection it sets up already counts for
  // this hit.
  call(v.hooks.maybe_replay_zou_if_lethal, p, amount);
  if (v.hooks.zou_protected && v.hooks.zou_protected(p)) return;

  // Kept apart from remaining because exhaustion is charged on the full hit, including the
  // absorbed part.
  const int total = amount;
  int remaining = amount;
  // Absorption pays first. With 3 absorption and 10 health, a hit of 5 uses up the 3, leaves 2 and
  // brings health to 8, while exhaustion is charged for 5.
  if (p.absorption > 0) {
    const int old = p.absorption;
    const int used = std::min(remaining, p.absorption);
    p.absorption -= used;
    remaining -= used;
    update_absorb_ui(p);
    flash_absorb_previous_damage(p, old, 1, 0.3);
  }
  // A fully absorbed hit leaves health alone but still tires the player, restarts the regeneration
  // count and shows the hurt state.
  if (remaining == 0) {
    p._add_exhaustion(EXH_PER_DAMAGE_HALF_HEART * total);
    v._regen_accum = 0;
    enter_hurt(p);
    return;
  }
  const int new_health = std::max(0, p.health - remaining);
  // The consuming hook comes last in the condition, so it is asked only when the hit would bring
  // health to 0. On a save this function leaves health as it was and skips exhaustion and the hurt
  // state.
  if (new_health == 0 && v.hooks.zou_selected_and_consume && v.hooks.zou_selected_and_consume(p)) {
    flash_hearts_previous_damage(p, p.health, 1, 0.3);
    call(v.hooks.trigger_zou_save, p);
    return;
  }
  // Read before health is overwritten, because the flash needs the earlier value.
  const int old = p.health;
  p.health = new_health;
  update_hearts_ui(p);
  p._add_exhaustion(EXH_PER_DAMAGE_HALF_HEART * total);
  flash_hearts_previous_damage(p, old, 3, 0.75);
  v._regen_accum = 0;
  if (p.health == 0)
    p._die();
  else
    enter_hurt(p);
}

void enter_hurt(Player& p) {
  Vitals& v = vitals_of(p);
  call(v.hooks.cancel_eat, p);
  p.set_condition(Condition::HURT);
  // Only a hurt in water gets a time here; elsewhere the value is 0.
  p._hurt_time_left = (p._in_water || under_water(p)) ? HURT_WATER_DURATION : 0.0;
  p._state = AnimState::HURT;
  p._cancel_transition_if_any();
  p.play_anim("hurt");
  call(p.hooks.stop_falling_sound, p);
  call(v.hooks.hurt_sound, p);
  p._punch_camera_zoom();
  // The bounce replaces the vertical speed instead of adding to it, so repeated hits do not build
  // up height. Snapping is suspended along with it, and the flag below covers the landing that
  // follows.
  p.velocity.y = HURT_BOUNCE_VELOCITY;
  p.set_snap_suspended(true);
  p._awaiting_jump_finish = false;
  p._ignore_next_landing_damage = true;
}

void send_damage(eng::Entity2D& victim, int amount, eng::Vec2 impulse) {
  auto* p = dynamic_cast<Player*>(&victim);
  // Anything but a Player is ignored, and the tree test comes before the first use of ctx().
  if (!p || !p->is_inside_tree()) return;
  eng::Net& net = p->ctx().net();
  // The host announces the push to its movement bound before sending it, so that the sudden motion
  // the owner will report is already allowed for.
  if (net.is_server()) p->move_bound.allow_impulse(impulse, p->ctx().clock().monotonic_sec());
  net.rpc_to(p->owner_peer(), *p, "cli_receive_damage", amount, impulse);
}

void cli_receive_damage(Player& p, int amount, eng::Vec2 impulse) {
  // The message is acted on only by the machine that owns the player, so one hit is counted once.
  if (!p.is_owned_here()) return;
  p._apply_damage(amount);
  // Written after the damage, which may set the velocity itself. Only x is taken; y stays as the
  // damage left it. A NaN or infinite x is dropped while the damage still counts.
  if (std::isfinite(impulse.x)) p.velocity.x = impulse.x;
}

// ---------------------------------------------------------------------------------------------------------
// Death

void set_dead_collisions_frozen(Player& p, bool freeze) {
  Vitals& v = vitals_of(p);
  eng::Area* box = p.hurtbox();
  auto hurtbox_shapes = [box](bool disabled) {
    if (!box) return;
    for (eng::Node* n : box->children())
      if (auto* s = dynamic_cast<eng::CollisionShape*>(n)) s->disabled = disabled;
  };
  if (freeze) {
    // Saves the layers on the first freeze only. A repeated freeze would store the zeros set
    // below, and the player would come back without collisions.
    if (!v._collisions_frozen) {
      v._saved_collision_layer = p.collision_layer;
      v._saved_collision_mask = p.collision_mask;
    }
    p.collision_layer = 0;
    p.collision_mask = 0;
    if (box) {
      box->monitoring = false;
      box->monitorable = false;
    }
    hurtbox_shapes(true);
    v._collisions_frozen = true;
    return;
  }
  // Thawing a player that is not frozen does nothing, so cli_mark_alive can follow cli_respawn_at
  // on the same machine.
  if (!v._collisions_frozen) return;
  p.collision_layer = v._saved_collision_layer;
  p.collision_mask = v._saved_collision_mask;
  if (box) {
    box->monitoring = true;
    box->monitorable = true;
  }
  hurtbox_shapes(false);
  v._collisions_frozen = false;
}

void die(Player& p) {
  Vitals& v = vitals_of(p);
  mark_dead_look(p);
  p.velocity = {};
  call(p.hooks.stop_falling_sound, p);
  call(v.hooks.hurt_sound, p);
  call(v.hooks.stop_looping_sfx, p);
  // Raised before the relay, so effects started by it carry the new value and those of an earlier
  // death fall silent.
  v._death_fx_token += 1;
  const bool flip_left = p.facing_left();
  const eng::Vec2 pos = p.position;
  call(v.hooks.stop_loopers_everywhere, p);
  // Position and side travel with the call so that peers draw the death from the owner's values,
  // not from their own slightly older copy. No tween is started here; that happens in
  // cli_do_death_fx.
  relay(p, "cli_do_death_fx", "srv_relay_death_fx", pos, flip_left);
  if (PlayerWorld* w = p.world()) show_death_screen(*w);
  p._punch_camera_zoom();
}

void kill_death_fx_tweens(Player& p) {
  Vitals& v = vitals_of(p);
  // Kills a running tween before dropping its handle; empty handles are passed over, so repeated
  // calls are fine.
  for (auto* t : {&v._death_rot_tween, &v._death_fade_tween}) {
    if (*t) (*t)->kill();
    t->reset();
  }
}

void play_death_fx(Player& p, eng::Vec2 pos, bool flip_left) {
  if (!p.is_dead() || !p.sprite) return;
  Vitals& v = vitals_of(p);
  // Copied now and compared again when the delayed part runs.
  const int token = v._death_fx_token;
  kill_death_fx_tweens(p);
  eng::AnimatedSprite* s = p.sprite;
  s->rotation = 0;
  // A quarter turn, positive for a player facing left and negative for one facing right.
  const double target = (flip_left ? 1.0 : -1.0) * std::numbers::pi / 2;
  v._death_rot_tween = eng::create_tween(p);
  v._death_rot_tween->to([s] { return s->rotation; }, [s](double r) { s->rotation = r; }, target, DEATH_TIP_SEC,
                         eng::Trans::Quad, eng::Ease::Out);
  // The player may be freed during the one second of delay, so the job holds a reference it can
  // test instead of a pointer.
  eng::NodeRef<Player> ref = p.ref_as<Player>();
  after(v, DEATH_FADE_DELAY_SEC, [ref, token, pos] {
    Player* pl = ref.get();
    if (!pl) return;
    Vitals& vv = vitals_of(*pl);
    // A respawn or another death within that second changes the token, and this job then belongs
    // to a death that is over.
    if (vv._death_fx_token != token || !pl->is_dead()) return;
    eng::AnimatedSprite* sp = pl->sprite;
    // The fade starts from full opacity and takes 0.6 s, so the sprite is gone about 1.6 s after
    // the death.
    sp->modulate.a = 1;
    vv._death_fade_tween = eng::create_tween(*pl);
    vv._death_fade_tween->to([sp] { return double(sp->modulate.a); }, [sp](double a) { sp->modulate.a = float(a); },
                             0.0, DEATH_FADE_SEC, eng::Trans::Sine, eng::Ease::Out);
    // The tip and the fade play wherever this runs, but the gas is asked for by the owner alone;
    // otherwise one death would request it once per peer.
    if (!pl->is_owned_here()) return;
    PlayerWorld* w = pl->world();
    if (!w) return;
    vv.gas_requests += 1;
    eng::Net& net = pl->ctx().net();
    // Follows the same rule as relay(), written out because the call goes to the world node and
    // not to the player.
    if (net.is_server())
      net.rpc(w->world_node(), "cli_spawn_white_gas", pos);
    else
      net.call_host(w->world_node(), "srv_spawn_white_gas", pos);
  });
}

void cli_do_death_fx(Player& p, eng::Vec2 pos, bool flip_left) {
  if (!finite(pos)) return;
  // On other peers this call is what marks the player dead. On the owner die() has done so
  // already, and the step is skipped.
  if (!p.is_dead()) mark_dead_look(p);
  play_death_fx(p, pos, flip_left);
}

void srv_relay_death_fx(Player& p, eng::Vec2 pos, bool flip_left) {
  // A request from another sender or with a position out of reach is dropped without an answer.
  if (relay_accepted(p) && game::position_in_reach(pos)) net_of(p).rpc(p, "cli_do_death_fx", pos, flip_left);
}

// ---------------------------------------------------------------------------------------------------------
// Respawn

void cli_sync_reset_visuals(Player& p) {
  Vitals& v = vitals_of(p);
  // Killing the tweens alone would not be enough: a fade still waiting in its delay would start
  // later and hide the reset sprite.
  v._death_fx_token += 1;
  kill_death_fx_tweens(p);
  if (!p.sprite) return;
  p.sprite->rotation = 0;
  p.sprite->visible = true;
  p.sprite->modulate = eng::Color{1, 1, 1, 1};
  if (p.sprite->frames) p.play_anim("default");
}

void cli_mark_alive(Player& p, eng::Vec2 spawn_pos) {
  if (!finite(spawn_pos)) return;
  if (p.is_dead()) p.set_condition(Condition::ALIVE);
  // Thaws even when the condition is already alive, so the collisions come back whichever message
  // arrives first.
  set_dead_collisions_frozen(p, false);
  p.position = spawn_pos;
}

void srv_relay_respawn_fx_reset(Player& p) {
  if (relay_accepted(p)) net_of(p).rpc(p, "cli_sync_reset_visuals");
}

void srv_relay_respawn_state(Player& p, eng::Vec2 spawn_pos) {
  // The position comes from a client, so it is tested before the host sends it on to the peers.
  if (relay_accepted(p) && game::position_in_reach(spawn_pos)) net_of(p).rpc(p, "cli_mark_alive", spawn_pos);
}

void cli_respawn_at(Player& p, eng::Vec2 spawn_pos, int reset_health, int reset_hunger, bool keep_inventory) {
  if (!finite(spawn_pos) || !p.is_owned_here()) return;
  Vitals& v = vitals_of(p);
  // A second respawn call is ignored until finish_respawn_enable_and_clear releases the lock.
  if (v._respawning) return;
  v._respawning = true;
  // Stored because the inventory is dealt with in the deferred stage, after this call has
  // returned.
  v._respawn_keep_inventory = keep_inventory;
  // The death screen waits for this answer to a respawn request; it goes now, and the lock with it.
  if (PlayerWorld* w = p.world())
    if (DeathScreen* d = death_screen_of(*w); d && d->shown()) d->hide_death();

  // Stays off until the deferred stage, so no fixed step sees a half-reset player.
  p.set_fixed_update_enabled(false);
  if (p.sprite) p.sprite->stop();

  p.set_condition(Condition::ALIVE);
  call(v.hooks.clear_eating_state, p);
  v._starve_accum = 0;
  v._regen_accum = 0;
  v._regen_effect_time = 0;
  v._regen_effect_active = false;
  v._regen_wave_active = false;
  reset_heart_positions(p);
  p.saturation = 0;
  p.exhaustion = 0;
  p.absorption = 0;
  update_absorb_ui(p);
  p._ignore_next_landing_damage = false;
  p._awaiting_jump_finish = false;
  p._cancel_transition_if_any();
  p._state = AnimState::IDLE;
  // KRUNDY has no oxygen, even straight after a respawn.
  p.oxygen = p._character == CharacterKind::KRUNDY ? 0 : OXYGEN_MAX;
  v._oxy_decay_accum = v._oxy_refill_accum = v._drown_accum = 0;
  update_oxygen_ui(p);

  // The values arrive over the network, so they are clamped: a health of -5 becomes 0.
  p.health = std::clamp(reset_health, 0, Player::MAX_HEALTH);
  p.hunger = std::clamp(reset_hunger, 0, MAX_HUNGER);
  update_hearts_ui(p);
  update_food_ui(p);

  p.position = spawn_pos;
  p.velocity = {};
  p.set_snap_suspended(false);
  // Fall tracking restarts at the spawn height; with the old peak, the move there could count as a
  // long fall.
  p._fall_peak_y = spawn_pos.y;
  p._max_fall_px = 0;
  p._touched_water_in_air = false;

  if (p.sprite) {
    p.sprite->rotation = 0;
    p.sprite->visible = true;
    p.sprite->modulate.a = 1;
  }
  set_dead_collisions_frozen(p, false);
  p.play_anim("default");

  // Sent after the local reset, so the position passed on below is the new one.
  relay(p, "cli_sync_reset_visuals", "srv_relay_respawn_fx_reset");
  relay(p, "cli_mark_alive", "srv_relay_respawn_state", p.position);
  // The rest waits for a deferred call, after the shapes and the position set above.
  p.defer([&p] { finish_respawn_enable_and_clear(p); });
}

void restore_snap_after_respawn(Player& p) { p.set_snap_suspended(false); }

void finish_respawn_enable_and_clear(Player& p) {
  Vitals& v = vitals_of(p);
  p.set_fixed_update_enabled(true);
  p._sync_hurtbox_to_active_collider();
  p.defer([&p] { restore_snap_after_respawn(p); });
  p._refresh_camera_after_authority();
  // Reads the stored choice before the next line clears it; the other order would empty the
  // inventory on every respawn.
  if (!v._respawn_keep_inventory) clear_inventory_local(p);
  v._respawn_keep_inventory = false;
  v._respawning = false;

  cache_ui_base_positions(p);
  refresh_shake_flags_from_values(p);
  p.stop_zoom_punch();
  if (p.cam) p.cam->zoom = p._cam_zoom_base;
  p._refresh_space_cfg_from_world();

  // Repeats the reset of the first stage for effects that may have started between the two.
  v._death_fx_token += 1;
  kill_death_fx_tweens(p);
  if (p.sprite) {
    p.sprite->rotation = 0;
    p.sprite->modulate.a = 1;
  }
  relay(p, "cli_sync_reset_visuals", "srv_relay_respawn_fx_reset");
}

// The containers empty themselves: the hotbar also hides its name hint and hands the inventory its own
// clearing, and each asks for the player-file save.
void clear_inventory_local(Player& p) {
  // Without a node in the hotbar role nothing is emptied.
  if (CarriedItems* hotbar = carried_items(p.tree())) hotbar->clear_all();
}

// ---------------------------------------------------------------------------------------------------------
// Statistics calls

void cli_add_exhaustion(Player& p, double amount) { p._add_exhaustion(std::max(0.0, amount)); }

void cli_apply_stats(Player& p, const eng::Record& s) { health_hunger_sat_exh_apply(p, s); }

// The names bound here are the strings used by the rpc and relay calls above, and the template
// types must match the arguments sent. A changed name or argument therefore has to be changed in
// both places.
void bind_vitals_rpcs(eng::RpcTable<Player>& t) {
  using eng::RpcMode;
  using eng::Transfer;
  using eng::Vec2;
  const eng::RpcSpec to_all_reliable{RpcMode::AnyPeer, true, Transfer::Reliable};
  // Requests to the host share one rate figure, while the calls to the peers carry none.
  const eng::RpcSpec to_host_reliable{RpcMode::AnyPeer, false, Transfer::Reliable, RELAYED_DEATH_FX_PER_SEC};
  // Sent unreliably, so a lost packet is a lost hit; the death and respawn calls are reliable
  // because a peer that missed one would keep showing the wrong state.
  t.bind_call<int, Vec2>("cli_receive_damage", {RpcMode::AnyPeer, true, Transfer::Unreliable},
                         [](Player& p, int a, Vec2 i) { cli_receive_damage(p, a, i); });
  t.bind_call<Vec2, bool>("srv_relay_death_fx", to_host_reliable,
                          [](Player& p, Vec2 pos, bool f) { srv_relay_death_fx(p, pos, f); });
  t.bind_call<Vec2, bool>("cli_do_death_fx", to_all_reliable,
                          [](Player& p, Vec2 pos, bool f) { cli_do_death_fx(p, pos, f); });
  t.bind_call<>("srv_relay_respawn_fx_reset", to_host_reliable, [](Player& p) { srv_relay_respawn_fx_reset(p); });
  t.bind_call<>("cli_sync_reset_visuals", to_all_reliable, [](Player& p) { cli_sync_reset_visuals(p); });
  t.bind_call<Vec2>("srv_relay_respawn_state", to_host_reliable,
                    [](Player& p, Vec2 pos) { srv_relay_respawn_state(p, pos); });
  t.bind_call<Vec2>("cli_mark_alive", to_all_reliable, [](Player& p, Vec2 pos) { cli_mark_alive(p, pos); });
  // The closing values 10, 10 and false line up with health, hunger and the keep flag.
  t.bind_call<Vec2, int, int, bool>(
      "cli_respawn_at", to_all_reliable,
      [](Player& p, Vec2 pos, int h, int hu, bool keep) { cli_respawn_at(p, pos, h, hu, keep); }, 10, 10, false);
  t.bind_call<double>("cli_add_exhaustion", {RpcMode::AnyPeer, true, Transfer::Unreliable},
                      [](Player& p, double a) { cli_add_exhaustion(p, a); });
  t.bind_call<eng::Record>("cli_apply_stats", to_all_reliable,
                           [](Player& p, const eng::Record& s) { cli_apply_stats(p, s); });
}

}  // namespace game
