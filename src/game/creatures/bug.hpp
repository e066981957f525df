// The bug: a small hostile walker. The host's copy walks, chases, hops, floats in water, touches players for
// damage, fades out by day (surface bugs) and idles cheaply while nobody looks; every other copy is passive and
// shows the host's position, hits and the death fade, and tells the host when it is on this machine's screen.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/rng.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/physics/kinematic_body.hpp"
#include "game/creatures/creature_parts.hpp"

namespace eng {
class Area;
class AudioPlayer2D;
struct AudioStream;
class RayProbe;
class ScreenNotifier;
class Tween;
}  // namespace eng

namespace game::creatures {

class CreatureWorld;
struct PlayerView;

inline constexpr double OFFSCREEN_STEP_SEC = 3.0;
inline constexpr int OFFSCREEN_STEP_BLOCKS_MIN = 8;
inline constexpr int OFFSCREEN_STEP_BLOCKS_MAX = 12;
inline constexpr double OFFSCREEN_PLAYER_BIAS = 0.35;
inline constexpr double OFFSCREEN_RAY_UP_BLOCKS = 6;
inline constexpr double OFFSCREEN_RAY_DOWN_BLOCKS = 16;
inline constexpr double OFFSCREEN_LANDING_LIFT_PX = 6;
inline constexpr double WATER_PROBE_WIDTH_PX_BUG = 14;
inline constexpr double WATER_PROBE_TOP_PX_BUG = -22;
inline constexpr double WATER_PROBE_BOTTOM_PX_BUG = 22;
inline constexpr int WATER_PROBE_STEPS_BUG = 5;
inline constexpr double BUG_WATER_SWIM_THRESHOLD = 0.5;
inline constexpr double BUG_MAX_SINK_SPEED = 120;
inline constexpr double BUG_WATER_DRAG_X = 0.92;
inline constexpr double BUG_FLOAT_SURFACE_OFFSET = 10;
inline constexpr double BUG_BUOYANCY_ACCEL = 520;
inline constexpr double BUG_CLAMP_UP_SPEED = 180;
inline constexpr double BUG_BOB_AMPL = 6;
inline constexpr double BUG_BOB_FREQ = 0.8;
inline constexpr double BUG_SURFACE_SCAN_START_PX = 24;
inline constexpr double BUG_FREE_BELOW_Y = 10000;
inline constexpr double BUG_OBSTACLE_JUMP_CHANCE = 0.6;
inline constexpr double BUG_RAY_AHEAD_BLOCKS = 0.55, BUG_RAY_DOWN_BLOCKS = 0.75;
inline constexpr const char* BUG_TEXTURE_PATH = "creatures/bug.png";
inline constexpr const char* BUG_LOOP_SOUND_PATH = "sounds/creatures/bug_loop.wav";

class Bug : public eng::KinematicBody {
 public:
  Bug();
  ~Bug() override;

  // Settings.
  double walk_speed = 240.0;
  double chase_speed = 380.0;
  double accel = 900.0;
  double jump_velocity = -560.0;
  double step_jump_velocity = -360.0;
  double gravity_scale = 1.0;
  double decision_every = 0.8;
  double rand_flip_chance = 0.15;
  double rand_jump_chance = 0.1;
  double attack_range_blocks = 4.0;
  double idle_range_blocks = 8.0;
  double block_px = 74.0;
  bool is_cave_spawn = false;
  int64_t bug_id = 0;
  int touch_damage = 1;
  double touch_cooldown = 2;
  double touch_radius_blocks = 1.0;
  double offscreen_step_every = 3.0;

  // The world it asks (set by the spawner); none: seen, by day, nobody around.
  CreatureWorld* world = nullptr;
  // The object's own unseeded generator.
  eng::Rng rng;

  static void bind_rpcs(eng::RpcTable<Bug>& t);

  void enter_tree() override;
  void ready() override;
  void fixed_update(double dt) override;

  // The host's fixed step of the behaviour (what fixed_update runs on the host's copy).
  void _physics_step(double dt);
  void _daylight_fade_step(double dt);
  void _passive_motion(double dt);
  void _update_chase();
  void _offscreen_coarse_step();
  void _measure_submergence();
  void _water_or_gravity(double dt);
  void _touch_attack(double dt);
  void _aim_rays();
  // Faces the bug one way; the rays turn with it at once.
  void _set_direction(int d);

  void cli_bug_take_damage(int amount);
  void cli_bug_knockback(eng::Vec2 impulse);
  void cli_bug_die_and_fade(double fade_sec);
  // Makes this copy wholly passive: no step, no body collision (the hurtbox stays).
  void _disable_bug_local();

  bool dead() const { return dead_; }
  bool chasing() const { return chasing_; }
  int direction() const { return dir_; }
  const eng::RayProbe* front_ray() const { return front_ray_; }
  const eng::RayProbe* floor_ray() const { return floor_ray_; }
  bool fading() const { return fade_left_ >= 0; }
  double submerged() const { return submerged_; }
  bool host_copy() const { return host_copy_; }
  double alpha() const { return modulate.a; }
  eng::Area* hurtbox() const { return parts_.hurtbox; }
  eng::AudioPlayer2D* loop_player() const { return parts_.loop; }

 private:
  void _on_screen(bool visible);
  // The step's parts at a place taken once (the bug has not moved since).
  void chase_toward(eng::Vec2 at, const PlayerView* target);
  void measure_submergence_at(eng::Vec2 at);
  void water_or_gravity_at(double dt, eng::Vec2 at);
  void touch_attack_at(double dt, eng::Vec2 at);

  int dir_ = 1;
  bool chasing_ = false;
  double decision_timer_ = 0;
  double touch_cd_ = 0;
  double offscreen_timer_ = 0;
  double fade_left_ = -1, fade_total_ = 0;
  double bob_t_ = 0;
  double submerged_ = 0;
  bool in_water_ = false;
  bool dead_ = false;
  bool host_copy_ = false;
  CreatureParts parts_;
  eng::RayProbe* front_ray_ = nullptr;
  eng::RayProbe* floor_ray_ = nullptr;
  eng::ScreenNotifier* notifier_ = nullptr;
};

}  // namespace game::creatures
