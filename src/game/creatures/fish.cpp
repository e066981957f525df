// The fish's start-up, its host step and the operations every copy runs.
#include "game/creatures/fish.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/physics/physics_queries.hpp"
#include "engine/render/sprite.hpp"
#include "engine/scene/scene_tree.hpp"
#include "game/creatures/creature_water.hpp"
#include "game/creatures/creature_world.hpp"

namespace game::creatures {

namespace {
// Runs a fish on the machine that steps it and plays its effects on the copies. ready() decides
// whether this copy steps; fixed_update then calls _physics_step, which measures the water, picks
// a target, steers or flops, tries a bite and moves. Damage, bite pictures, suffocation and
// despawn are asked of world rather than done here. The cli_ methods arrive as remote calls and
// change the looks and dead_, which stops later steps and effects.
constexpr eng::Vec2 FISH_BODY_HALF{20, 10};
constexpr eng::Vec2 FISH_HURT_HALF{24, 14};
constexpr WaterProbe FISH_PROBE{PROBE_WIDTH_PX / 2, PROBE_TOP_PX, PROBE_BOTTOM_PX, PROBE_STEPS};
}  // namespace

Fish::Fish() : eng::KinematicBody("Fish") {
  parts_ = add_creature_parts(*this, FISH_BODY_HALF, FISH_HURT_HALF, "fish");
  add_creature_replicator(*this, parts_.sprite);
}

Fish::~Fish() = default;

// The calls are unreliable, so one may be lost or come late; a bite or hit that arrives after the
// death call is dropped by the dead_ test in its handler.
void Fish::bind_rpcs(eng::RpcTable<Fish>& t) {
  const eng::RpcSpec any_local_unreliable{eng::RpcMode::AnyPeer, true, eng::Transfer::Unreliable};
  t.bind_call<double>(
      "cli_fish_bite_anim", any_local_unreliable, [](Fish& f, double d) { f.cli_fish_bite_anim(d); },
      FISH_BITE_ANIM_SEC);
  t.bind_call<int>("cli_fish_take_damage", any_local_unreliable,
                   [](Fish& f, int amount) { f.cli_fish_take_damage(amount); });
  t.bind_call<double>("cli_fish_die_and_fade", any_local_unreliable,
                      [](Fish& f, double sec) { f.cli_fish_die_and_fade(sec); });
}

void Fish::enter_tree() {
  eng::KinematicBody::enter_tree();
  ctx().net().register_rpcs<Fish>();
}

void Fish::ready() {
  join_role("fish");
  // The owner is read once here, so rpc_spawn_fish has to set it before the fish joins the tree.
  host_copy_ = ctx().net().is_server() && owner_peer() == eng::SERVER_PEER;
  set_fixed_update_enabled(host_copy_);
  start_creature_parts(*this, parts_, FISH_TEXTURE_PATH, FISH_LOOP_SOUND_PATH);
  swim_tex_ = parts_.sprite->texture;
  bite_tex_ = ctx().assets().texture(FISH_BITE_TEXTURE_PATH);
  rng.randomize(ctx());
  show_animation(false);
}

void Fish::fixed_update(double dt) {
  if (host_copy_ && !dead_) _physics_step(dt);
}

void Fish::show_animation(bool bite) {
  biting_ = bite;
  parts_.sprite->texture = bite && bite_tex_ ? bite_tex_ : swim_tex_;
}

// y grows downward. With surface 100, bottom 300 and no bob, a patrolling fish aims for (110 +
// 290) / 2 = 200. Chasing a player at y 250 it starts from 100 - 12 = 88, prefers 250 + 8 = 258,
// and goes 65% of the way: 88 + 170 * 0.65 = 198.5.
double Fish::_water_target_y(double y, double bob, std::optional<double> surface, std::optional<double> bottom,
                             std::optional<double> target_y) const {
  double t;
  if (!surface && !bottom) {
    t = y - (0.6 - submerged_) * 40 + bob;
  } else {
    double patrol = surface ? *surface - FLOAT_SURFACE_OFFSET : y;
    if (!chasing_ && surface && bottom) patrol = ((*surface + WATER_EDGE_CLEAR) + (*bottom - WATER_EDGE_CLEAR)) / 2;
    t = patrol + bob;
  }
  if (chasing_ && target_y) {
    double pref = *target_y + CHASE_DEPTH_OFFSET;
    if (surface) pref = std::max(pref, *surface + WATER_EDGE_CLEAR);
    // The bottom limit comes last and so wins in shallow water: with surface 100 and bottom 112, a
    // height of 110 becomes 102.
    if (bottom) pref = std::min(pref, *bottom - WATER_EDGE_CLEAR);
    t += (pref - t) * CHASE_DIVE_FACTOR;
  }
  return t;
}

void Fish::_physics_step(double dt) {
  static const GroundGrid none;
  const GroundGrid& ground = world ? world->ground_grid() : none;
  const eng::Vec2 at = global_position();
  submerged_ = submerged_fraction(ground, at, FISH_PROBE);
  in_water_ = submerged_ >= SUBMERGE_THRESHOLD;

  const PlayerView* target = world ? nearest_player(world->player_views(), at) : nullptr;
  if (target) {
    const double d = target->pos.distance_to(at);
    // Two ranges keep the chase from flickering at one edge: it starts within 4 * 74 = 296 px and
    // lasts until the player is beyond 8 * 74 = 592 px.
    chasing_ = chasing_ ? d <= idle_range_blocks * block_px : d <= attack_range_blocks * block_px;
    if (chasing_) dir_ = side_sign(at.x, target->pos.x);
  }

  decision_timer_ -= dt;
  if (decision_timer_ <= 0) {
    decision_timer_ = decision_every;
    if (in_water_ && !chasing_ && rng.randf() < rand_flip_chance) dir_ = -dir_;
  }

  if (in_water_) {
    // Both land timers restart on a wet step, so suffocation needs 8 unbroken seconds out of
    // water.
    out_of_water_ = 0;
    flop_timer_ = 0;
    bob_t_ += dt;
    double bob = std::sin(2 * std::numbers::pi * BOB_FREQ * bob_t_) * BOB_AMPL;
    if (chasing_) bob *= BOB_CHASE_SCALE;
    const auto surface = water_surface_above(ground, at, FISH_SCAN_START_PX);
    const auto bottom = water_bottom_below(ground, at, FISH_SCAN_START_PX);
    const double ty = _water_target_y(at.y, bob, surface, bottom,
                                      chasing_ && target ? std::optional<double>(target->pos.y) : std::nullopt);
    // The wanted speed is twice the remaining distance, so the fish slows as it nears its height:
    // 50 px too high asks for 100 px/s down, and 80 px asks for 160, cut to 120.
    const double want_vy = std::clamp(2 * (ty - at.y), -CLAMP_UP_SPEED, MAX_SINK_SPEED);
    velocity.y = move_toward(velocity.y, want_vy, BUOYANCY_ACCEL * dt);
    const double want_vx = (chasing_ ? chase_speed : swim_speed) * dir_;
    // Raising the drag to the power dt makes its loss per second the same for any step length.
    velocity.x = move_toward(velocity.x, want_vx, accel * dt) * std::pow(WATER_DRAG_X, dt);
    parts_.sprite->flip_h = dir_ == 1;
  } else {
    out_of_water_ += dt;
    flop_timer_ += dt;
    velocity.y += (world ? world->gravity() : ctx().physics().default_gravity()) * gravity_scale_land * dt;
    if (is_on_floor() && flop_timer_ >= flop_every) {
      flop_timer_ = 0;
      const double sx = target ? side_sign(at.x, target->pos.x) * std::abs(flop_impulse.x) : flop_impulse.x;
      velocity += eng::Vec2{sx, flop_impulse.y};
    }
    if (out_of_water_ >= suffocate_after) {
      if (world) world->_server_kill_fish_with_fade(fish_id);
      return;
    }
  }
  _bite_attack(dt);
  move_and_slide();
  // Mend: as for bugs, a fish below the world is despawned everywhere with its record.
  if (global_position().y > FISH_FREE_BELOW_Y) {
    if (world) world->_server_despawn_fish(fish_id);
    else free_later();
  }
}

// The early return also halts the cool-down, so it runs down only in water. Reach is 0.9 * 74 =
// 66.6 px, and a bite sets 1.8 s before the next.
void Fish::_bite_attack(double dt) {
  if (!in_water_ || dead_ || !world) return;
  bite_cd_ = std::max(0.0, bite_cd_ - dt);
  if (bite_cd_ > 0) return;
  const eng::Vec2 at = global_position();
  const PlayerView* p = nearest_touched_player(world->player_views(), at, touch_radius_blocks * block_px);
  if (!p) return;
  world->send_touch_damage(*p->body, touch_damage, {200.0 * side_sign(at.x, p->pos.x), -100.0});
  world->fish_bite_anim_to_all(fish_id, FISH_BITE_ANIM_SEC);
  bite_cd_ = touch_cooldown;
  chasing_ = true;
}

void Fish::cli_fish_bite_anim(double duration) {
  if (dead_ || !parts_.sprite) return;
  show_animation(true);
  // The duration comes from a call, so it is bounded: 9 becomes 5 s, and infinity or NaN becomes
  // 0.25 s.
  bite_timer_ = tree().create_timer(std::isfinite(duration) ? std::clamp(duration, 0.0, 5.0) : FISH_BITE_ANIM_SEC,
                                    false);
  bite_timer_->timeout.connect(
      [this] {
        if (!dead_) show_animation(false);
      },
      lifetime());
}

void Fish::cli_fish_take_damage(int) {
  if (dead_) return;
  play_hit_effects(*this, parts_, rng);
}

void Fish::cli_fish_die_and_fade(double fade_sec) {
  if (dead_) return;
  // Set before the fade starts, so that a repeated call cannot restart it and fixed_update stops
  // stepping.
  dead_ = true;
  start_death_fade(*this, parts_, std::isfinite(fade_sec) ? fade_sec : 0.0);
}

void Fish::_disable_fish_local() {
  velocity = {0, 0};
  host_copy_ = false;
  set_fixed_update_enabled(false);
}

}  // namespace game::creatures
