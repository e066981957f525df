// The bug's start-up, its host step and the operations every copy runs.
#include "game/creatures/bug.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/audio_player.hpp"
#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/physics/area.hpp"
#include "engine/physics/physics_queries.hpp"
#include "engine/physics/ray_probe.hpp"
#include "engine/render/screen_notifier.hpp"
#include "engine/scene/tween.hpp"
#include "game/creatures/creature_water.hpp"
#include "game/creatures/creature_world.hpp"

namespace game::creatures {

namespace {
// Runs a bug as one simulated copy on the host and passive copies elsewhere. On the host,
// fixed_update drives _physics_step, which settles the daylight fade, then the chase, then water
// or gravity, touch damage, random decisions and obstacle jumps, and ends in one slide. The cli_
// operations show hits, knockback and death on the copy they reach, and dead_ ends the host's step
// for good. Players, night, water and despawning are reached through the world pointer, with the
// bug named by its id.
constexpr eng::Vec2 BUG_BODY_HALF{18, 12};
constexpr eng::Vec2 BUG_HURT_HALF{22, 16};
// The probe takes half the width, so 14 becomes 7 px to either side, and spans 22 px above to 22
// px below the bug's position.
constexpr WaterProbe BUG_PROBE{WATER_PROBE_WIDTH_PX_BUG / 2, WATER_PROBE_TOP_PX_BUG, WATER_PROBE_BOTTOM_PX_BUG,
                               WATER_PROBE_STEPS_BUG};
}  // namespace

Bug::Bug() : eng::KinematicBody("Bug") {
  parts_ = add_creature_parts(*this, BUG_BODY_HALF, BUG_HURT_HALF, "bug");
  front_ray_ = make_child<eng::RayProbe>("FrontRay");
  floor_ray_ = make_child<eng::RayProbe>("FloorRay");
  for (eng::RayProbe* r : {front_ray_, floor_ray_}) {
    r->mask = eng::TERRAIN_MASK;
    r->hit_objects = false;
    r->set_fixed_update_enabled(false);  // cast on demand by the step
  }
  // The rectangle is centred on the bug, from -24 to 24 across and -20 to 20 down. Both
  // connections are tied to the bug's lifetime, so they end with it.
  notifier_ = make_child<eng::ScreenNotifier>("OnScreen", eng::Rect2{{-24, -20}, {48, 40}});
  notifier_->screen_entered.connect([this] { _on_screen(true); }, lifetime());
  notifier_->screen_exited.connect([this] { _on_screen(false); }, lifetime());
  add_creature_replicator(*this, parts_.sprite);
}

Bug::~Bug() = default;

void Bug::bind_rpcs(eng::RpcTable<Bug>& t) {
  const eng::RpcSpec any_local_unreliable{eng::RpcMode::AnyPeer, true, eng::Transfer::Unreliable};
  t.bind_call<int>("cli_bug_take_damage", any_local_unreliable, [](Bug& b, int amount) { b.cli_bug_take_damage(amount); });
  t.bind_call<eng::Vec2>("cli_bug_knockback", any_local_unreliable,
                         [](Bug& b, eng::Vec2 impulse) { b.cli_bug_knockback(impulse); });
  t.bind_call<double>("cli_bug_die_and_fade", any_local_unreliable,
                      [](Bug& b, double sec) { b.cli_bug_die_and_fade(sec); });
}

void Bug::enter_tree() {
  eng::KinematicBody::enter_tree();
  ctx().net().register_rpcs<Bug>();
}

void Bug::ready() {
  start_creature_parts(*this, parts_, BUG_TEXTURE_PATH, BUG_LOOP_SOUND_PATH);
  rng.randomize(ctx());
  // A random head start spreads the coarse steps of bugs that spawn together. With a draw of 0.5
  // the timer starts at 1.5 s, half of the 3 s wait.
  offscreen_timer_ = rng.randf() * offscreen_step_every;
  join_role("bug");
  // A copy is simulated only if this machine is the server and the server also owns the bug; on
  // other copies the fixed step and both rays are off.
  host_copy_ = ctx().net().is_server() && owner_peer() == eng::SERVER_PEER;
  set_fixed_update_enabled(host_copy_);
  front_ray_->enabled = floor_ray_->enabled = host_copy_;
  _aim_rays();
}

void Bug::fixed_update(double dt) {
  if (!host_copy_ || dead_) return;
  _physics_step(dt);
  // Mend: a bug below the world used to free only itself (and only while walking: a fading or unseen one
  // fell for ever), leaving its record saved and frozen copies on the joiners; the host now despawns it
  // everywhere.
  if (!is_queued_for_free() && global_position().y > BUG_FREE_BELOW_Y) {
    if (world) world->_server_despawn_bug(bug_id);
    else free_later();
  }
}

void Bug::_aim_rays() {
  // With 74 px blocks the front ray reaches 40.7 px ahead. The floor ray slants to the same
  // distance ahead and 55.5 px down, to find a missing floor before the bug steps over it.
  front_ray_->target = {dir_ * BUG_RAY_AHEAD_BLOCKS * block_px, 0};
  floor_ray_->target = {dir_ * BUG_RAY_AHEAD_BLOCKS * block_px, BUG_RAY_DOWN_BLOCKS * block_px};
}

// The direction must be -1 or 1, since it multiplies both the ray lengths and the wanted speed.
void Bug::_set_direction(int d) {
  if (d == dir_) return;
  dir_ = d;
  _aim_rays();
}

void Bug::_physics_step(double dt) {
  _daylight_fade_step(dt);
  // The daylight step may have killed this bug through the world, so its state is tested again
  // before anything moves.
  if (dead_ || is_queued_for_free()) return;
  if (fade_left_ >= 0) {
    _passive_motion(dt);
    return;
  }
  const bool seen = world ? world->_bug_has_any_viewer(bug_id) : true;
  // Nothing moves the bug before its slide: its place and its nearest player serve every test until then.
  const eng::Vec2 at = global_position();
  const PlayerView* nearest = world ? nearest_player(world->player_views(), at) : nullptr;
  // The chase is settled before the viewer test, so an unseen bug with a player in range still
  // gets the full step.
  chase_toward(at, nearest);
  if (!seen && !chasing_) {
    if (is_cave_spawn) return;  // frozen, even in mid-air
    offscreen_timer_ += dt;
    if (offscreen_timer_ >= OFFSCREEN_STEP_SEC) {
      offscreen_timer_ = 0;
      _offscreen_coarse_step();
    }
    _passive_motion(dt);
    return;
  }
  measure_submergence_at(at);
  // Uses the submergence measured on the line above, so the two must stay in this order.
  if (!is_on_floor()) water_or_gravity_at(dt, at);
  touch_attack_at(dt, at);
  // A touch sets chasing_, so the chase is judged again, now by the wider idle range, and the bug
  // faces its nearest player before deciding.
  chase_toward(at, nearest);
  decision_timer_ -= dt;
  if (decision_timer_ <= 0) {
    decision_timer_ = decision_every;
    if (!chasing_) {
      // The hop is drawn only when the flip fails, so its chance per decision is 0.85 times 0.1,
      // or 8.5 percent, and it also needs a floor.
      if (rng.randf() < rand_flip_chance) _set_direction(-dir_);
      else if (rng.randf() < rand_jump_chance && is_on_floor()) velocity.y = step_jump_velocity;
    }
  }
  _aim_rays();
  // The rays do not update by themselves, so they are cast here, after the last change of
  // direction and before their results are read.
  front_ray_->force_update();
  floor_ray_->force_update();
  // A wall ahead or a missing floor counts as an obstacle. A chasing bug always jumps; a wandering
  // one jumps in 60 percent of cases and otherwise turns round.
  if (is_on_floor() && (front_ray_->is_colliding() || !floor_ray_->is_colliding()) && !in_water_) {
    if (chasing_ || rng.randf() < BUG_OBSTACLE_JUMP_CHANCE) velocity.y = jump_velocity;
    else _set_direction(-dir_);
  }
  const double want = (chasing_ ? chase_speed : walk_speed) * dir_;
  // Speed changes by at most accel times dt, so a walking bug needs 480 / 900, about 0.53 s, to go
  // from 240 one way to 240 the other.
  velocity.x = move_toward(velocity.x, want, accel * dt);
  move_and_slide();
}

// A negative fade_left_ means no fade is running, while zero still counts as fading. Cave bugs
// clear it every step and so never fade.
void Bug::_daylight_fade_step(double dt) {
  const bool night = world && world->sky_is_night();
  if (is_cave_spawn) {
    fade_left_ = -1;
    modulate.a = 1;
    return;
  }
  if (night) {
    // Nightfall during a fade undoes it: shapes and loop sound return only if a fade had switched
    // them off.
    if (fade_left_ >= 0) {
      set_creature_shapes_enabled(*this, parts_.hurtbox, true);
      if (parts_.loop->stream && !parts_.loop->is_playing()) parts_.loop->play();
    }
    fade_left_ = -1;
    modulate.a = 1;
    return;
  }
  // The first daylight step just draws a length of 1 to 3 s and switches off sound and shapes; the
  // alpha starts to fall on the next step.
  if (fade_left_ < 0) {
    fade_total_ = rng.randf_range(1.0, 3.0);
    fade_left_ = fade_total_;
    parts_.loop->stop();
    set_creature_shapes_enabled(*this, parts_.hurtbox, false);
    return;
  }
  fade_left_ = std::max(0.0, fade_left_ - dt);
  // Alpha is the share of time left: 0.5 s of a 2 s fade gives 0.25.
  modulate.a = float(fade_total_ > 0 ? fade_left_ / fade_total_ : 0.0);
  if (fade_left_ <= 0 && world) world->_server_kill_bug_with_fade(bug_id);
}

void Bug::_passive_motion(double dt) {
  const eng::Vec2 at = global_position();
  measure_submergence_at(at);
  if (!is_on_floor()) water_or_gravity_at(dt, at);
  move_and_slide();
}

void Bug::_update_chase() {
  const eng::Vec2 at = global_position();
  chase_toward(at, world ? nearest_player(world->player_views(), at) : nullptr);
}

void Bug::chase_toward(eng::Vec2 at, const PlayerView* target) {
  if (!target) {
    chasing_ = false;
    return;
  }
  const double d = target->pos.distance_to(at);
  // Two ranges keep the chase from flickering at the edge: it starts within 4 blocks (296 px) and
  // holds up to 8 (592 px). A player at 400 px keeps a chase going but does not start one.
  chasing_ = chasing_ ? d <= idle_range_blocks * block_px : d <= attack_range_blocks * block_px;
  if (chasing_) _set_direction(side_sign(at.x, target->pos.x));
}

void Bug::_offscreen_coarse_step() {
  int d = rng.randf() < 0.5 ? -1 : 1;
  const PlayerView* p = world ? nearest_player(world->player_views(), global_position()) : nullptr;
  // The side is an even draw, then overridden towards the nearest player 35 percent of the time,
  // which makes 67.5 percent towards that player overall.
  if (p && rng.randf() < OFFSCREEN_PLAYER_BIAS) d = side_sign(global_position().x, p->pos.x);
  const double dist = double(rng.randi_range(OFFSCREEN_STEP_BLOCKS_MIN, OFFSCREEN_STEP_BLOCKS_MAX)) * block_px;
  eng::Vec2 target = global_position() + eng::Vec2{d * dist, 0};
  eng::Node* const self[] = {this};
  eng::QueryFilter f{collision_mask, true, false, 1, self};
  f.objects = false;
  // The ray runs from 6 blocks above the new place to 16 below it. A hit puts the bug 6 px above
  // the surface; without one it keeps its old height.
  const auto hit = ctx().physics().ray(target - eng::Vec2{0, OFFSCREEN_RAY_UP_BLOCKS * block_px},
                                       target + eng::Vec2{0, OFFSCREEN_RAY_DOWN_BLOCKS * block_px}, f);
  if (hit) target = {target.x, hit->position.y - OFFSCREEN_LANDING_LIFT_PX};
  set_global_position(target);
  // Speed from before the jump is dropped, so an earlier fall does not carry on at the new place.
  velocity = {0, 0};
}

void Bug::_measure_submergence() { measure_submergence_at(global_position()); }

void Bug::measure_submergence_at(eng::Vec2 at) {
  // Without a world the probe reads this shared empty grid.
  static const GroundGrid none;
  submerged_ = submerged_fraction(world ? world->ground_grid() : none, at, BUG_PROBE);
  in_water_ = submerged_ >= BUG_WATER_SWIM_THRESHOLD;
}

void Bug::_water_or_gravity(double dt) { water_or_gravity_at(dt, global_position()); }

void Bug::water_or_gravity_at(double dt, eng::Vec2 at) {
  // The caller has just measured the submergence.
  if (in_water_) {
    bob_t_ += dt;
    const double bob = std::sin(2 * std::numbers::pi * BUG_BOB_FREQ * bob_t_) * BUG_BOB_AMPL;
    const auto surface = water_surface_above(world->ground_grid(), at, BUG_SURFACE_SCAN_START_PX);
    const double target = surface ? *surface - BUG_FLOAT_SURFACE_OFFSET + bob : at.y - (0.6 - submerged_) * 40 + bob;
    // The wanted speed is twice the distance to the target, within limits: 100 px too deep asks
    // for -200 and gets -180, since up is negative.
    const double want = std::clamp(2 * (target - at.y), -BUG_CLAMP_UP_SPEED, BUG_MAX_SINK_SPEED);
    velocity.y = move_toward(velocity.y, want, BUG_BUOYANCY_ACCEL * dt);
    // The drag is raised to dt, so it works out at 0.92 per second at any step rate.
    velocity.x *= std::pow(BUG_WATER_DRAG_X, dt);
  } else {
    velocity.y += (world ? world->gravity() : ctx().physics().default_gravity()) * gravity_scale * dt;
  }
}

void Bug::_touch_attack(double dt) { touch_attack_at(dt, global_position()); }

void Bug::touch_attack_at(double dt, eng::Vec2 at) {
  if (dead_ || !world) return;
  // The cooldown runs down even with nobody near, and restarts only after a hit.
  touch_cd_ = std::max(0.0, touch_cd_ - dt);
  if (touch_cd_ > 0) return;
  const PlayerView* p = nearest_touched_player(world->player_views(), at, touch_radius_blocks * block_px);
  if (!p) return;
  const int s = side_sign(at.x, p->pos.x);
  // The sign points from the bug to the player, so the push throws the player away from it and
  // upwards.
  world->send_touch_damage(*p->body, touch_damage, {220.0 * s, -140.0});
  touch_cd_ = touch_cooldown;
  chasing_ = true;
}

// The amount is unused: a bug holds no health of its own, and this only shows the hit.
void Bug::cli_bug_take_damage(int) {
  if (dead_) return;
  play_hit_effects(*this, parts_, rng);
}

void Bug::cli_bug_knockback(eng::Vec2 impulse) {
  // One NaN or infinite impulse would stay in the velocity through every later step, so it is
  // dropped.
  if (dead_ || !std::isfinite(impulse.x) || !std::isfinite(impulse.y)) return;
  velocity += impulse;
}

void Bug::cli_bug_die_and_fade(double fade_sec) {
  // A repeated call is ignored, so the death fade starts once; a fade time that is not finite
  // becomes zero.
  if (dead_) return;
  dead_ = true;
  front_ray_->enabled = floor_ray_->enabled = false;
  start_death_fade(*this, parts_, std::isfinite(fade_sec) ? fade_sec : 0.0);
}

void Bug::_disable_bug_local() {
  velocity = {0, 0};
  set_fixed_update_enabled(false);
  host_copy_ = false;
  front_ray_->enabled = floor_ray_->enabled = false;
  collision_layer = 0;
  collision_mask = 0;
  // Only direct children are searched, which leaves shapes deeper in the tree as they are.
  for (eng::Node* n : children())
    if (auto* s = dynamic_cast<eng::CollisionShape*>(n)) s->disabled = true;
}

void Bug::_on_screen(bool visible) {
  if (world) world->report_bug_visible(bug_id, visible);
}

}  // namespace game::creatures
