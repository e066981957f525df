// The player object's children, its start, and the owner's fixed-rate step with walking, running, jumping,
// gravity, step-up, camera, position saving and the space fade.
#include "game/player/player.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_queries.hpp"
#include "engine/scene/tween.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/session/game_session.hpp"
#include "game/session/player_save.hpp"
#include "engine/net/net.hpp"
#include "game/player/damage.hpp"
#include "game/player/peer_identity.hpp"
#include "game/player/space_fade.hpp"
#include "game/player/vitals.hpp"
#include "game/player/player_world.hpp"

namespace game {

namespace {

using eng::Vec2;

// Moves v towards target by at most `by` and stops on it instead of passing it: 180 towards 200 by
// 60 gives 200. `by` must not be negative.
double move_toward(double v, double target, double by) {
  if (v < target) return std::min(v + by, target);
  return std::max(v - by, target);
}

// Calls a hook that may be unset; an empty one is skipped. Hooks with a default of their own are
// tested where they are used instead.
template <class Fn, class... Args>
void call(const Fn& fn, Args&&... args) {
  if (fn) fn(std::forward<Args>(args)...);
}

// The KRUNDY glow: a soft disc behind the sprite, lit only for that character.
class GlowLight final : public eng::Entity2D {
 public:
  GlowLight() : eng::Entity2D("KrundyGlow") {
    visible = false;
    unshaded = true;
  }
  void draw(eng::DrawList& dl) override {
    // Four discs of radius 72, 54, 36 and 18 lie over each other at low alpha, so the centre gets
    // four layers and the rim one, which makes the soft edge.
    for (int i = 4; i >= 1; --i) dl.circle({0, 0}, 18.0 * i, eng::Color(1.0f, 0.6f, 0.2f, 0.07f));
  }
};

}  // namespace

std::string Player::name_for(eng::PeerId pid) { return "Player_" + std::to_string(pid); }

Player::Player(eng::PeerId pid) : eng::KinematicBody(name_for(pid)) {
  z_index = Z_LAYER;
  z_relative = false;
  // Players stand on terrain but never on each other: their body sits on its own layer, outside every mask.
  collision_layer = 1u << 1;
  collision_mask = eng::TERRAIN_MASK;
  safe_margin = SAFE_MARGIN_PX;
  max_overlap_lift_px = MAX_OVERLAP_LIFT_PX;
  floor_snap_length = FLOOR_SNAP;

  krundy_glow = add(std::make_unique<GlowLight>());
  sprite = make_child<eng::AnimatedSprite>("AnimatedSprite");
  for (const CharacterInfo& c : characters()) {
    auto* shape = make_child<eng::CollisionShape>(std::string(c.shape_name), eng::RectShape{c.shape_half});
    shape->position = c.shape_pos;
    // One shape per character exists from the start and only DOVVIN's is enabled, so the body has
    // a single collider until a kind is applied.
    shape->disabled = c.kind != CharacterKind::DOVVIN;
    colliders_[size_t(c.kind)] = shape;
  }
  cam = make_child<eng::Camera>("Camera");
  cam->smoothing = true;
  set_owner_peer(pid);
}

Player::~Player() = default;

eng::CollisionShape* Player::collider(CharacterKind k) const { return colliders_[size_t(character_from_int(int(k)))]; }

eng::Area* Player::hurtbox() const { return hurtbox_.get(); }

PlayerWorld* Player::world() const { return player_world_of(*this); }

// The nearest PlayerWorld above the node wins; the "world" role is the fallback. A node outside
// the tree can only be answered from its ancestors, and the result is null when neither search
// finds one.
PlayerWorld* player_world_of(const eng::Node& n) {
  for (eng::Node* up = n.parent(); up; up = up->parent())
    if (auto* w = dynamic_cast<PlayerWorld*>(up)) return w;
  return n.is_inside_tree() ? dynamic_cast<PlayerWorld*>(n.tree().first_in_role("world")) : nullptr;
}

// Width of a ground tile in pixels. step_ordinary divides by it to turn distance into blocks, so
// the fallback also keeps that division defined when there is no world or tile set.
double Player::block_size() const {
  const PlayerWorld* w = world();
  const eng::TileLayer* ground = w ? w->ground_layer() : nullptr;
  if (ground && ground->tile_set()) return double(ground->tile_size().x);
  return FALL_BLOCK_FALLBACK;
}

bool Player::is_owned_here() { return is_inside_tree() && is_locally_owned(ctx(), *this); }

// The flag and the snap length must change together. A jump suspends snapping so that the floor
// just left cannot pull the body back; step_ordinary restores it on floor contact or once the rise
// is over.
void Player::set_snap_suspended(bool on) {
  _snap_suspended = on;
  floor_snap_length = on ? 0.0 : FLOOR_SNAP;
}

// ---------------------------------------------------------------------------------------------------------
// Start

void Player::bind_rpcs(eng::RpcTable<Player>& t) {
  bind_vitals_rpcs(t);
  // The developer console's settings, sent by the host to the player's owner.
  const eng::RpcSpec from_host{eng::RpcMode::AnyPeer, true, eng::Transfer::Reliable};
  t.bind_call<bool>("cli_set_infinite_jumping", from_host, [](Player& p, bool on) { p.cli_set_infinite_jumping(on); });
  t.bind_call<double>("cli_set_camera_zoom", from_host, [](Player& p, double z) { p.cli_set_camera_zoom(z); });
  t.bind_call<int>("cli_set_max_fall", from_host, [](Player& p, int blocks) { p.cli_set_max_fall(blocks); });
}

// The role is joined on entering so that look-ups made while the world's other objects start find it.
void Player::enter_tree() {
  eng::KinematicBody::enter_tree();
  join_role("player");
  ctx().net().register_rpcs<Player>();
}

// Runs while make_player adds the object, before that function sets the position and the
// character. Work that depends on either has to be deferred or repeated later.
void Player::ready() {
  const bool owner = is_owned_here();
  ctx().rng().randomize(ctx().rng());
  _refresh_space_cfg_from_world();
  if (eng::Node* sky = tree().first_in_role("daynight")) sky_ = sky->ref();
  if (owner && hooks.apply_saved_stats)
    defer([this] { hooks.apply_saved_stats(*this); });
  call(hooks.sample_surface, *this);
  safe_margin = SAFE_MARGIN_PX;
  floor_snap_length = FLOOR_SNAP;
  sprite->animation_finished.connect([this] { _on_anim_finished(); }, lifetime());
  _sync_hurtbox_to_active_collider();
  play_anim("default");
  _sprite_base_scale = sprite->scale;
  if (cam) {
    defer([this] { _refresh_camera_after_authority(); });
    // The zoom that _punch_camera_zoom eases back to.
    _cam_zoom_base = cam->zoom;
  }
  // The HUD's start (hearts, food, icon positions, shake flags, oxygen and prohibited icons) belongs to
  // the owner's machine only.
  if (owner) call(hooks.hud_start, *this);
  // Done here because the physics gravity can be read only inside the tree. Until this runs
  // _jump_v0 and both jump gravities are 0, and a jump would have no speed.
  _retune_jump_keep_same_HT();
}

void Player::_refresh_camera_after_authority() {
  if (!cam) return;
  const bool mine = is_owned_here();
  cam->set_enabled(mine);
  // Drops the smoothing so that the view starts at the player instead of gliding there.
  if (mine) cam->reset_smoothing();
}

// ---------------------------------------------------------------------------------------------------------
// The fixed-rate step

void Player::fixed_update(double dt) {
  // Cache cleaning comes before the choice of course, so it also goes on while the owner's player
  // is dead, eating or locked.
  if (is_owned_here()) {
    _cleanup_timer += dt;
    if (_cleanup_timer >= CLEANUP_INTERVAL) {
      _cleanup_timer = 0;
      _cleanup_asset_cache();
    }
  }
  // With the network peer disconnected there is no id, so the machine simulates no player at all.
  std::optional<eng::PeerId> me = local_peer_id(ctx());
  if (!me || *me != owner_peer()) return;  // every other copy follows replication

  save_position(dt);
  call(hooks.save_stats, *this, dt);
  // Catches health that reached zero without passing through _die, for example when it was set
  // directly. The step ends here, and the next one takes the dead course once the condition is
  // DEAD.
  if (!is_dead() && health <= 0) {
    _die();
    return;
  }
  switch (course()) {
    case StepCourse::DEAD: return step_dead(dt);
    case StepCourse::EATING: return step_eating(dt);
    case StepCourse::LOCKED: return step_locked(dt);
    case StepCourse::ORDINARY: return step_ordinary(dt);
  }
}

StepCourse Player::course() const {
  if (is_dead()) return StepCourse::DEAD;
  if (is_eating()) return StepCourse::EATING;
  if (input_locked_) return StepCourse::LOCKED;
  return StepCourse::ORDINARY;
}

// Saves on the first step with a world id, then after 2 s or 24 px from the last saved place,
// whichever comes first. At a run of 500 px/s and 60 steps a second (8.3 px each) the distance is
// reached on the third step. Without a world id the timer keeps growing and nothing is written.
void Player::save_position(double dt) {
  _pos_save_accum += dt;
  const std::string& world_id = ctx().singleton<GameSession>().current_world_id;
  if (world_id.empty()) return;
  const bool due = _pos_save_accum >= POS_SAVE_INTERVAL_SEC || !_pos_last_saved ||
                   position.distance_to(*_pos_last_saved) >= POS_SAVE_DISTANCE_PX;
  if (!due) return;
  auto& save = ctx().singleton<PlayerSave>();
  save.set_last_pos(world_id, position);
  save.queue_save();
  _pos_last_saved = position;
  _pos_save_accum = 0;
}

// There is no slide here, so a player who dies in the air stays at that spot.
void Player::step_dead(double dt) {
  velocity = {};
  call(hooks.footstep_cadence, *this, dt, false);
  call(hooks.hud_shake, *this, dt);
}

void Player::step_eating(double dt) {
  call(hooks.reset_uw_fall_anim, *this);
  // A sprite left at speed 0 would hold its frame and the meal's animation could not reach its
  // end.
  if (sprite->speed_scale == 0) sprite->speed_scale = 1;
  if (!(sprite->animation() == "eat" && sprite->is_playing())) {
    // A transition left running would take the meal's end for its own.
    _cancel_transition_if_any();
    play_anim("eat");
  }
  call(hooks.stop_falling_sound, *this);
  _awaiting_jump_finish = false;
  velocity.x = 0;
  // Eating in the air falls under the jump gravities, unlike the ordinary step, and under the swim
  // rule when at least half submerged.
  if (!is_on_floor()) {
    if (_submerged_frac >= SWIM_THRESHOLD && hooks.swim_rule)
      hooks.swim_rule(*this, dt);
    else
      _apply_jump_gravity(dt);
  }
  move_and_slide();
  call(hooks.footstep_cadence, *this, dt, false);
  call(hooks.hunger_and_regen, *this, dt, false);
  call(hooks.hud_shake, *this, dt);
}

// Stops walking at once but still falls and slides, so a player locked in mid-air comes down.
// Water is not measured and the fall is not tracked in this course.
void Player::step_locked(double dt) {
  velocity.x = 0;
  if (!is_on_floor()) _apply_jump_gravity(dt);
  move_and_slide();
  call(hooks.footstep_cadence, *this, dt, false);
  call(hooks.hunger_and_regen, *this, dt, false);
  call(hooks.hud_shake, *this, dt);
}

// The order matters: water, timers and input first, then vertical speed, jump and horizontal
// speed, then the slide, then whatever reads its result. is_on_floor() means the previous slide's
// contact before move_and_slide and this step's contact after it, which is why the early value is
// kept in `on_floor`.
void Player::step_ordinary(double dt) {
  eng::Input& in = ctx().input();

  // Water first: everything below reads this step's submerged fraction.
  const bool was_in_water = _in_water;
  call(hooks.measure_water, *this, dt);
  // Kept apart because fall_track_airborne is given the fraction from before the move.
  const double submerged_at_start = _submerged_frac;
  if (is_hurt() && _hurt_time_left > 0) _hurt_time_left -= dt;
  call(hooks.water_events, *this, was_in_water);
  call(hooks.tick_invulnerability, *this, dt);

  // The press is remembered for 0.14 s, so jumping slightly before landing still works on touching
  // the floor.
  if (in.is_action_just_pressed("jump") && !is_hurt()) _jump_buffer_t = JUMP_BUFFER;
  if (in.is_action_just_pressed("eat")) call(hooks.try_eat, *this);

  // Floor bookkeeping by the contact of the last slide.
  const bool on_floor = is_on_floor();
  if (on_floor) {
    _coyote_t = COYOTE_TIME;
    if (_snap_suspended) set_snap_suspended(false);
    call(hooks.stop_falling_sound, *this);
    _awaiting_jump_finish = false;
  } else {
    _coyote_t = std::max(0.0, _coyote_t - dt);
  }

  double dir = 0;
  bool running = false;
  // A hurt carried out of the water steers while airborne, as it does in the water.
  if (!is_hurt() || _submerged_frac >= WATER_ENTER_THRESHOLD || (_suspend_hurt_airborne && !on_floor)) {
    dir = in.axis("left", "right");
    // Below 4 hunger the run key has no effect and the player walks.
    running = in.is_action_pressed("ui_run") && hunger >= RUN_MIN_HUNGER;
  }
  const double target = running ? RUN_SPEED : WALK_SPEED;

  // Ordinary airborne steps fall under the plain default gravity: no cap, no jump cut, no descent factor.
  if (!on_floor) {
    if (_submerged_frac >= SWIM_THRESHOLD && hooks.swim_rule)
      hooks.swim_rule(*this, dt);
    else
      velocity.y += ctx().physics().default_gravity() * dt;
  }

  // Needs a remembered press and recent floor contact; the infinite-jump setting waives only the
  // floor, not the press. The speed is replaced rather than added to, so a jump during a fall gets
  // its full height.
  if (!is_hurt() && _jump_buffer_t > 0 && (_coyote_t > 0 || allow_infinite_jump)) {
    velocity.y = -_jump_v0;
    _add_exhaustion(running ? EXH_PER_SPRINT_JUMP : EXH_PER_JUMP);
    call(hooks.jump_sound, *this, running);
    _do_jump_stretch();
    call(hooks.stop_falling_sound, *this);
    _cancel_transition_if_any();
    play_anim("jump");
    _awaiting_jump_finish = true;
    set_snap_suspended(true);
    // Both timers are spent together. Left running, they would fire another jump on the next step
    // from the same press.
    _jump_buffer_t = 0;
    _coyote_t = 0;
  }
  // Snapping returns at the top of the rise, ready for the landing.
  if (!on_floor && _snap_suspended && velocity.y >= 0) set_snap_suspended(false);

  // In the air the facing stays as it was at take-off; only the floor or swimming lets it turn.
  if ((on_floor || _submerged_frac >= SWIM_THRESHOLD) && dir != 0) face(dir < 0 ? -1 : 1);
  velocity.x = horizontal_velocity(dt, dir, target, on_floor);

  fall_take_off_check();
  // Must come before the slide, so that the pop out of the water moves the body in this same step.
  call(hooks.water_exit_pop, *this);

  const Vec2 before = position;
  move_and_slide();
  fall_track_airborne(submerged_at_start);

  // Measured from the real displacement, so running against a wall costs nothing. A block costs
  // 0.01 walking and 0.1 running, making ten blocks of running 1.0. The extra slide of a step-up
  // below is not counted.
  const double moved = std::fabs(position.x - before.x);
  if (moved > 0) _add_exhaustion((running ? EXH_PER_METER_SPRINT : EXH_PER_METER_WALK) * moved / block_size());

  _step_cool_t = std::max(0.0, _step_cool_t - dt);
  // Tries a step-up only when the player wants to move sideways, a wall stopped it and it stands
  // on the floor. Comparing with exactly 0 works because the cooldown is clamped to 0.
  if (!is_hurt() && _step_cool_t == 0 && is_on_floor() && std::fabs(velocity.x) > 0.1 &&
      moved < STEP_MIN_MOVE_PX && is_on_wall()) {
    if (_try_step_up_and_move()) _step_cool_t = STEP_COOLDOWN;
  }

  // Counted down after the jump test, so a press has its whole time on the step it is made.
  _jump_buffer_t = std::max(0.0, _jump_buffer_t - dt);
  // Within 2 px of the floor counts as standing for the jump, so small gaps and bumps do not
  // swallow one.
  if (!is_on_floor() && _near_floor(NEAR_FLOOR_PX)) _coyote_t = COYOTE_TIME;

  fall_teleport_guard();
  fall_landing_evaluation();

  if (_in_water && _submerged_frac >= SWIM_THRESHOLD)
    call(hooks.drive_underwater_fall_anim, *this, dt);
  else
    call(hooks.reset_uw_fall_anim, *this);

  if (hooks.update_animation)
    hooks.update_animation(*this, int(dir < 0 ? -1 : dir > 0 ? 1 : 0), running);
  else
    _update_animation_state(running);

  // Stored last: until this line it still holds the previous step's contact, for code that
  // compares the two.
  _was_on_floor = is_on_floor();

  call(hooks.swim_stroke_cadence, *this, dt);
  call(hooks.footstep_cadence, *this, dt, running);
  call(hooks.hunger_and_regen, *this, dt, running);
  call(hooks.hud_shake, *this, dt);
  _update_abyss_damage(dt);

  space_fade(dt);
}

// Returns the new horizontal speed without changing the player. At 60 steps a second on the
// ground, a walk from rest gains 60 px/s per step and reaches 200 on the fourth. Turning round at
// 200 brakes by 119 per step (4200 × 1.7 / 60): 81, then -38, after which the normal 60 applies:
// -98, -158, -200.
double Player::horizontal_velocity(double dt, double dir, double target, bool on_floor) const {
  const double desired = dir * target;
  double accel = on_floor ? ACCEL_GROUND : ACCEL_AIR;
  const double decel = on_floor ? DECEL_GROUND : DECEL_AIR;
  // Near the top of a jump, with vertical speed within 55 px/s, air acceleration rises from 2200
  // to 3100 for finer steering.
  if (!on_floor && std::fabs(velocity.y) <= APEX_THRESHOLD) accel += APEX_ACCEL_BONUS;

  double vx = velocity.x;
  // A hurt player on land keeps no horizontal knockback.
  if (is_hurt() && _submerged_frac < WATER_ENTER_THRESHOLD && !(_suspend_hurt_airborne && !on_floor)) {
    vx = 0;
  } else if (dir == 0) {
    vx = move_toward(vx, 0, decel * dt);
  } else {
    // The minimum speed also keeps a start from rest out of the reversal case, since a vx of 0
    // counts as "not rightward" here.
    const bool reversing = (desired > 0) != (vx > 0) && std::fabs(vx) > REVERSE_MIN_SPEED;
    vx = move_toward(vx, desired, (reversing ? decel * TURN_BOOST : accel) * dt);
  }
  if (dir == 0 && std::fabs(vx) < STOP_SPEED) vx = 0;
  return vx;
}

// The offsets are set from their absolute value, so the result depends on the facing alone and
// repeated turns do not add up.
void Player::face(int dir) {
  const bool left = dir < 0;
  if (!sprite || left == sprite->flip_h) return;
  sprite->flip_h = left;
  // Only the body's own shapes follow the facing; the hurtbox keeps its last copy.
  for (eng::Node* n : children())
    if (auto* shape = dynamic_cast<eng::CollisionShape*>(n))
      shape->position.x = left ? -std::fabs(shape->position.x) : std::fabs(shape->position.x);
  _apply_anim_offset();
}

// Used by the eating and locked courses. Falling uses _g_down; rising uses _g_up, doubled while
// jump is not held, which shortens the jump. Downward speed is capped at 1400.
void Player::_apply_jump_gravity(double dt) {
  if (is_on_floor()) return;
  double g = _g_down;
  if (velocity.y < 0) g = _g_up * (ctx().input().is_action_pressed("jump") ? 1.0 : JUMP_CUT_MULT);
  velocity.y = std::min(velocity.y + g * dt, MAX_FALL_SPEED);
}

// Finds gravities and a take-off speed that keep the reference jump's height h and total time t
// while the fall is r times as strong as the rise, by solving t = sqrt(2h/g_up) +
// sqrt(2h/(r·g_up)) for g_up. With g = 980 and r = 1.6: h = 250, t ≈ 1.279, g_up = 980, g_down =
// 1568 and _jump_v0 = 700. With r = 1, g_up is about 1223 and _jump_v0 about 782. The ordinary
// step uses only _jump_v0; the two gravities act in _apply_jump_gravity. Gravity must be above
// zero.
void Player::_retune_jump_keep_same_HT() {
  const double g = is_inside_tree() ? ctx().physics().default_gravity() : eng::DEFAULT_GRAVITY_PX_S2;
  const double u = std::fabs(JUMP_VELOCITY);
  // The reference jump: rises under g × UP_GRAVITY_MULT, falls under g × DOWN_GRAVITY_MULT.
  const double h = u * u / (2 * g * UP_GRAVITY_MULT);
  const double t = u / (g * UP_GRAVITY_MULT) + std::sqrt(2 * h / (DOWN_GRAVITY_MULT * g));
  const double r = std::max(1.0, FALL_MULT_TARGET);
  const double root = std::sqrt(2 * h) * (1 + 1 / std::sqrt(r)) / t;
  _g_up = root * root;
  _g_down = r * _g_up;
  _jump_v0 = std::sqrt(2 * _g_up * h);
}

bool Player::_near_floor(double dist) const { return test_move({0, dist}); }

// Lifts the body 1 to 6 px, one pixel at a time, and slides again from each height; the first that
// gives sideways movement is kept. If an obstacle clears at a 4 px lift, heights 1 to 3 are tried
// and undone first. On failure the position is the starting one.
bool Player::_try_step_up_and_move() {
  const Vec2 start = position;
  for (int h = 1; h <= STEP_HEIGHT; ++h) {
    if (test_move({0, -double(h)})) continue;
    position = start - Vec2{0, double(h)};
    const Vec2 lifted = position;
    move_and_slide();
    if (std::fabs(position.x - lifted.x) > STEP_MIN_MOVE_PX) return true;
    // The next height's head-room test must start from the original place.
    position = start;
  }
  position = start;
  return false;
}

// Unlocking only clears the flag. Locking in the air leaves the animation alone, and locking a
// dead player does not disturb the death pose.
void Player::set_input_locked(bool on) {
  input_locked_ = on;
  if (!on || is_dead()) return;
  velocity.x = 0;
  if (!is_on_floor()) return;
  // A transition cut off here would never finish ("default" loops) and would hold the state machine for good.
  _cancel_transition_if_any();
  _state = AnimState::IDLE;
  if (sprite && sprite->animation() != "default") play_anim("default");
}

// ---------------------------------------------------------------------------------------------------------
// Camera

void Player::stop_zoom_punch() {
  if (zoom_tween_) zoom_tween_->kill();
  zoom_tween_.reset();
}

// Goes to the hurt zoom in 0.06 s, then back to the base in 0.22 s. A running punch is killed
// first, since two tweens would both write the zoom.
void Player::_punch_camera_zoom() {
  if (!cam || !is_inside_tree()) return;
  stop_zoom_punch();
  eng::Camera* c = cam;
  auto get = [c] { return c->zoom; };
  auto set = [c](Vec2 z) { c->zoom = z; };
  zoom_tween_ = eng::create_tween(*this);
  zoom_tween_->to_vec(get, set, CAM_ZOOM_HURT, CAM_ZOOM_IN_TIME, eng::Trans::Cubic, eng::Ease::Out)
      .to_vec(get, set, _cam_zoom_base, CAM_ZOOM_OUT_TIME, eng::Trans::Sine, eng::Ease::Out);
}

void Player::cli_set_camera_zoom(double z) {
  if (!cam) return;
  const double v = std::clamp(z, CAM_ZOOM_MIN, CAM_ZOOM_MAX);
  cam->zoom = {v, v};
}

// ---------------------------------------------------------------------------------------------------------
// Space fade

void Player::_refresh_space_cfg_from_world() {
  // Cleared first, so every early return below leaves the fade switched off.
  _space_cfg_ok = false;
  if (!is_inside_tree()) return;
  auto* source = dynamic_cast<SpaceFadeProfileSource*>(tree().first_in_role("world"));
  if (!source) return;
  eng::Record profile = source->get_vorble_space_fade_profile();
  if (!profile.is_object() || !profile.contains("base_y") || !profile.contains("full_y")) return;
  // NAN as the fallback makes an unusable value fail the finite test below.
  const double base = eng::rec::get_real(profile, "base_y", NAN);
  const double full = eng::rec::get_real(profile, "full_y", NAN);
  _space_base_y = base;
  _space_full_y = full;
  // Y grows downward, so the fade must end at a smaller y than it starts; this also keeps the
  // divisor in space_fade positive.
  _space_cfg_ok = std::isfinite(base) && std::isfinite(full) && base > full;
}

void Player::space_fade(double dt) {
  if (!sky_)
    if (eng::Node* s = tree().first_in_role("sky_cycle")) sky_ = s->ref();
  _space_cfg_refresh_accum += dt;
  // A missing or invalid profile is looked up again on each ordinary step, a valid one every 2 s.
  if (!_space_cfg_ok || _space_cfg_refresh_accum >= SPACE_CFG_REFRESH_SEC) {
    _refresh_space_cfg_from_world();
    _space_cfg_refresh_accum = 0;
  }
  if (!_space_cfg_ok) return;
  // 0 at or below the base height, 1 at or above the full height, linear between: with base 0 and
  // full -1000, a player at y = -250 gets 0.25.
  const double p =
      std::clamp((_space_base_y - position.y) / std::max(0.001, _space_base_y - _space_full_y), 0.0, 1.0);
  eng::Node* sky = sky_ ? sky_.get() : tree().first_in_role("daynight");
  if (!sky_ && sky) sky_ = sky->ref();
  // A missing sky object, or one that takes no progress, is skipped.
  if (auto* sink = dynamic_cast<SpaceProgressSink*>(sky)) sink->set_space_progress(p);
}

// ---------------------------------------------------------------------------------------------------------
// Hooks with their defaults

void Player::_add_exhaustion(double amount) {
  if (hooks.add_exhaustion) return hooks.add_exhaustion(*this, amount);
  if (amount > 0) exhaustion += amount;
}

// The default takes the amount straight from health, stops at 0 and dies there; amounts of zero or
// less do nothing.
void Player::_apply_damage(int half_hearts) {
  if (hooks.apply_damage) return hooks.apply_damage(*this, half_hearts);
  if (is_dead() || half_hearts <= 0) return;
  health = std::max(0, health - half_hearts);
  if (health == 0) _die();
}

void Player::_die() {
  // The hook replaces the whole default, so it has to set the DEAD condition itself. Otherwise
  // fixed_update would call _die on every step while health is 0 or less.
  if (hooks.die) return hooks.die(*this);
  set_condition(Condition::DEAD);
  velocity = {};
  _state = AnimState::DEAD;
  _cancel_transition_if_any();
  play_anim("dead");
}

// ---------------------------------------------------------------------------------------------------------
// The factory the spawn broadcast calls

Player* make_player(PlayerWorld& world, eng::PeerId pid, int kind, eng::Vec2 pos) {
  auto made = std::make_unique<Player>(pid);
  // The hooks must be in place before the object is added, because ready() runs during the add and
  // already calls several of them.
  if (world.world_node().is_inside_tree()) world.install_player_hooks(*made);
  // The world node owns the player from here; the returned pointer does not.
  Player* p = world.world_node().add(std::move(made));
  p->position = pos;
  p->apply_kind(kind);
  return p;
}

Player* make_player(eng::Context& ctx, eng::PeerId pid, int kind, eng::Vec2 pos) {
  auto* w = dynamic_cast<PlayerWorld*>(ctx.tree().first_in_role("world"));
  return w ? make_player(*w, pid, kind, pos) : nullptr;
}

}  // namespace game
