// The player object: one kinematic body per connected player on every machine, simulated only by its owner's
// fixed-rate step (walking, running, jumping, gravity, step-up, camera, position saving, space fade), with
// its character (collider, animation set, offsets, hurtbox) and its fall tracking and abyss damage.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/physics/area.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/physics/kinematic_body.hpp"
#include "engine/render/animated_sprite.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/node_ref.hpp"
#include "game/player/character_kind.hpp"
#include "game/player/movement_bound.hpp"
#include "game/player/player_hooks.hpp"
#include "game/world_model/tiles.hpp"

namespace eng {
class Context;
class Tween;
struct AudioStream;
}  // namespace eng

namespace game {

class PlayerWorld;

// What the animation state machine believes the sprite is showing.
enum class AnimState { IDLE, WALK, RUN, JUMP, FALL, HURT, DEAD, TRANSITION };

// What the player is going through. Exactly one holds: a hurt cancels a meal, a hurt player cannot start one,
// and death replaces both (a meal cut short by death leaves no effects).
enum class Condition { ALIVE, HURT, EATING, DEAD };

// The course the owner's fixed-rate step takes, chosen by precedence: dead, eating, input-locked, ordinary.
// The input lock (death screen, console) is kept apart from the condition, so a meal or a death that starts
// while it holds hands the step back to the locked course when it ends.
enum class StepCourse { ORDINARY, EATING, LOCKED, DEAD };

class Player : public eng::KinematicBody {
 public:
  // Movement (px, s; y grows downward).
  static constexpr double WALK_SPEED = 200.0;
  static constexpr double RUN_SPEED = 500.0;
  static constexpr double JUMP_VELOCITY = -700.0;
  static constexpr double ACCEL_GROUND = 3600.0;
  static constexpr double DECEL_GROUND = 4200.0;
  static constexpr double ACCEL_AIR = 2200.0;
  static constexpr double DECEL_AIR = 2000.0;
  static constexpr double TURN_BOOST = 1.7;
  static constexpr double APEX_THRESHOLD = 55.0;
  static constexpr double APEX_ACCEL_BONUS = 900.0;
  static constexpr double UP_GRAVITY_MULT = 1.0;
  static constexpr double DOWN_GRAVITY_MULT = 1.6;
  static constexpr double JUMP_CUT_MULT = 2.0;
  static constexpr double MAX_FALL_SPEED = 1400.0;
  static constexpr double JUMP_BUFFER = 0.14;
  static constexpr double COYOTE_TIME = 0.12;
  static constexpr double FLOOR_SNAP = 6.0;
  static constexpr double SAFE_MARGIN_PX = 0.3;
  // Spawned or teleported inside solid ground, the player is lifted out through at most this much of it.
  static constexpr double MAX_OVERLAP_LIFT_PX = 12.0 * world_model::CELL_SIZE_PX;
  static constexpr int STEP_HEIGHT = 6;
  static constexpr double STEP_COOLDOWN = 0.08;
  static constexpr double REVERSE_MIN_SPEED = 20.0;  // below this a reversal accelerates normally
  static constexpr double STOP_SPEED = 2.0;          // with no input, slower than this is rest
  static constexpr double STEP_MIN_MOVE_PX = 0.05;
  static constexpr double NEAR_FLOOR_PX = 2.0;
  static constexpr double WATER_ENTER_THRESHOLD = 0.25;
  static constexpr double SWIM_THRESHOLD = 0.5;
  static constexpr int RUN_MIN_HUNGER = 4;
  static constexpr double EXH_PER_JUMP = 0.05;
  static constexpr double EXH_PER_SPRINT_JUMP = 0.2;
  static constexpr double EXH_PER_METER_WALK = 0.01;
  static constexpr double EXH_PER_METER_SPRINT = 0.1;
  // Camera.
  static constexpr eng::Vec2 CAM_ZOOM_HURT{1.1, 1.1};
  static constexpr double CAM_ZOOM_IN_TIME = 0.06;
  static constexpr double CAM_ZOOM_OUT_TIME = 0.22;
  static constexpr double CAM_ZOOM_MIN = 0.1, CAM_ZOOM_MAX = 5.0;
  // Position saving.
  static constexpr double POS_SAVE_INTERVAL_SEC = 2.0;
  static constexpr double POS_SAVE_DISTANCE_PX = 24.0;
  // Space fade.
  static constexpr double SPACE_CFG_REFRESH_SEC = 2.0;
  // Asset cache.
  static constexpr size_t ASSET_CACHE_MAX = 48;
  static constexpr double CLEANUP_INTERVAL = 10.0;
  // Falls and the abyss.
  static constexpr int FALL_DAMAGE_AMOUNT = 1;
  static constexpr int FALL_EXTRA_EVERY_BLOCKS = 2;
  static constexpr double FALL_BLOCK_FALLBACK = world_model::CELL_SIZE_PX;
  static constexpr double ABYSS_Y = 13000.0;
  static constexpr double ABYSS_TICK_SEC = 0.5;
  static constexpr double TP_GUARD_BLOCKS = 0.75;
  static constexpr int MAX_HEALTH = 10;
  static constexpr int Z_LAYER = 3;

  // "Player_<peer id>", the same on every machine.
  static std::string name_for(eng::PeerId pid);

  // Builds the object with its children: the sprite, the twenty collision shapes (Dovvin enabled), the
  // KRUNDY glow, the hurtbox and the camera (disabled). Owned by `pid`.
  explicit Player(eng::PeerId pid);
  ~Player() override;

  eng::PeerId peer_id() const { return owner_peer(); }
  PlayerHooks hooks;

  // Children.
  eng::AnimatedSprite* sprite = nullptr;
  eng::Camera* cam = nullptr;
  eng::Entity2D* krundy_glow = nullptr;  // "KrundyGlow": a soft glow drawn around the sprite
  eng::CollisionShape* collider(CharacterKind k) const;
  eng::Area* hurtbox() const;

  // Settings.
  double FALL_MULT_TARGET = 1.6;
  bool allow_infinite_jump = false;
  int MAXIMUM_BLOCK_FALL = 5;

  // Host: how far the owner's reported states may carry this copy.
  MoveBound move_bound;

  // Vital statistics: the numbers live here; their rules are the statistics subsystem's.
  int health = 10;
  int absorption = 0;
  int hunger = 10;
  double saturation = 0.0;
  double exhaustion = 0.0;
  int oxygen = 5;

  // The condition and the step's course. Every change of the condition goes through set_condition.
  Condition condition() const { return condition_; }
  void set_condition(Condition c) { condition_ = c; }
  bool is_dead() const { return condition_ == Condition::DEAD; }
  bool is_hurt() const { return condition_ == Condition::HURT; }
  bool is_eating() const { return condition_ == Condition::EATING; }
  // Back to ALIVE from that one condition only; any other condition stays.
  void end_hurt() { end_condition(Condition::HURT); }
  void end_meal() { end_condition(Condition::EATING); }
  bool is_input_locked() const { return input_locked_; }
  StepCourse course() const;

  // State other subsystems set and the step reads.
  double _hurt_time_left = 0.0;  // how long a hurt taken in water lasts (0: until the landing)
  double _submerged_frac = 0.0;
  bool _in_water = false;
  bool _suspend_hurt_airborne = false;
  bool _awaiting_jump_finish = false;

  // Water: the pop out of it, prepared at the exit and used later in the same step, and the underwater fall.
  bool _just_exited_water = false;
  bool _pending_exit_pop = false;
  double _exit_pop_vy = -720.0;
  bool _uw_fall_active = false;
  double _uw_fall_frame_f = 0;
  double _uw_fall_accum = 0;

  // Movement state.
  double _jump_buffer_t = 0, _coyote_t = 0, _step_cool_t = 0;
  double _g_up = 0, _g_down = 0, _jump_v0 = 0;
  bool _snap_suspended = false;
  bool _was_on_floor = true;
  double _pos_save_accum = 0;
  std::optional<eng::Vec2> _pos_last_saved;
  double _space_base_y = std::numeric_limits<double>::infinity();
  double _space_full_y = std::numeric_limits<double>::infinity();
  bool _space_cfg_ok = false;
  double _space_cfg_refresh_accum = 0;
  eng::Vec2 _cam_zoom_base{1, 1};
  double _cleanup_timer = 0;

  // Character.
  CharacterKind _character = CharacterKind::DOVVIN;
  const AnimOffsets* _offsets = &ANIM_X_OFFSETS;
  eng::Vec2 _sprite_base_scale{1, 1};

  // Fall state.
  double _fall_peak_y = 0;
  double _max_fall_px = 0;
  bool _ignore_next_landing_damage = false;
  bool _tp_guard_on = false;
  double _tp_guard_px = 0;
  bool _touched_water_in_air = false;
  double _abyss_accum = 0;

  // Lifecycle.
  void enter_tree() override;
  void ready() override;
  void fixed_update(double dt) override;

  // Every subsystem of the player binds its remote calls here.
  static void bind_rpcs(eng::RpcTable<Player>& t);

  // Movement, camera and developer setters.
  void set_input_locked(bool on);
  void _punch_camera_zoom();
  void _refresh_camera_after_authority();
  void _refresh_space_cfg_from_world();
  void cli_set_infinite_jumping(bool on) { allow_infinite_jump = on; }
  void cli_set_camera_zoom(double z);
  void _retune_jump_keep_same_HT();
  void _apply_jump_gravity(double dt);
  bool _near_floor(double dist = NEAR_FLOOR_PX) const;
  bool _try_step_up_and_move();
  // Stops a running zoom punch (the respawn does this before resetting the zoom).
  void stop_zoom_punch();
  bool is_owned_here();
  double block_size() const;
  PlayerWorld* world() const;
  // Suspends or restores floor snapping (snap length 0 or FLOOR_SNAP).
  void set_snap_suspended(bool on);

  // Through the hooks, with the small defaults documented in player_hooks.hpp.
  void _add_exhaustion(double amount);
  void _apply_damage(int half_hearts);
  void _die();

  // Animation: plays `anim` with its horizontal offset (mirrored when facing left).
  static constexpr double ANIM_MOVE_MIN_SPEED = 5.0;  // slower than this on the floor is standing
  static constexpr eng::Vec2 JUMP_STRETCH{0.85, 1.15};
  static constexpr double JUMP_STRETCH_SEC = 0.12;
  AnimState _state = AnimState::IDLE;
  bool _transitioning = false;
  std::string _queued_loop;  // the loop a running transition leads to; empty when none
  std::shared_ptr<eng::Tween> _jump_squash_tween;
  void play_anim(std::string_view anim);
  void _apply_anim_offset();
  void _apply_anim_offset(std::string_view anim_name);
  // Plays `name` only when it is not already the sprite's animation, so loops run on.
  void _ensure_anim(std::string_view name);
  void _play_if_alive(std::string_view name);
  void _update_animation_state(bool running);
  void _play_transition(std::string_view name, bool backwards, std::string_view next_loop);
  void _on_anim_finished();
  void _cancel_transition_if_any();
  void _do_jump_stretch();
  bool facing_left() const { return sprite && sprite->flip_h; }

  // Asset cache: path -> loaded resource, in insertion order.
  std::shared_ptr<eng::AnimationSet> _sprite_frames(std::string_view path);
  std::shared_ptr<eng::AudioStream> _audio(std::string_view path);
  bool asset_cached(std::string_view path) const;
  size_t asset_cache_size() const { return _asset_cache.size(); }
  void _cleanup_asset_cache();

  // Characters.
  void apply_kind(int k);
  void disable_all();
  eng::CollisionShape* _active_collider() const;
  void _unload_unused_sprite_frames(std::string_view active_path);
  eng::Area* _ensure_hurtbox();
  void _sync_hurtbox_to_active_collider();
  void _use_character(CharacterKind k);
  void _use_dovvin() { _use_character(CharacterKind::DOVVIN); }
  void _use_krundy() { _use_character(CharacterKind::KRUNDY); }
  void _use_smovel() { _use_character(CharacterKind::SMOVEL); }
  void _use_trosk() { _use_character(CharacterKind::TROSK); }
  void _use_glimbert() { _use_character(CharacterKind::GLIMBERT); }
  void _use_wundle() { _use_character(CharacterKind::WUNDLE); }
  void _use_zappik() { _use_character(CharacterKind::ZAPPIK); }
  void _use_bromp() { _use_character(CharacterKind::BROMP); }
  void _use_quidlin() { _use_character(CharacterKind::QUIDLIN); }
  void _use_hexo() { _use_character(CharacterKind::HEXO); }
  void _use_frullo() { _use_character(CharacterKind::FRULLO); }
  void _use_plisset() { _use_character(CharacterKind::PLISSET); }
  void _use_grudden() { _use_character(CharacterKind::GRUDDEN); }
  void _use_venna() { _use_character(CharacterKind::VENNA); }
  void _use_oskin() { _use_character(CharacterKind::OSKIN); }
  void _use_jobble() { _use_character(CharacterKind::JOBBLE); }
  void _use_nuppet() { _use_character(CharacterKind::NUPPET); }
  void _use_skello() { _use_character(CharacterKind::SKELLO); }
  void _use_muftik() { _use_character(CharacterKind::MUFTIK); }
  void _use_cavvit() { _use_character(CharacterKind::CAVVIT); }

  // Falls, teleports and the abyss.
  void reset_fall_state_after_teleport(eng::Vec2 from_pos);
  void cli_snap_teleport_to(eng::Vec2 pos);
  void cli_set_max_fall(int blocks);
  void _update_abyss_damage(double dt);
  void _apply_abyss_damage(int amount);

 private:
  void end_condition(Condition c) {
    if (condition_ == c) condition_ = Condition::ALIVE;
  }
  Condition condition_ = Condition::ALIVE;
  bool input_locked_ = false;

  struct CacheEntry {
    std::string path;
    std::type_index type;
    std::shared_ptr<void> res;
  };
  template <class T, class Load>
  std::shared_ptr<T> cached_res(std::string_view path, Load&& load);
  std::string current_anim_set_path() const;

  // The four courses of the owner's step.
  void step_dead(double dt);
  void step_eating(double dt);
  void step_locked(double dt);
  void step_ordinary(double dt);
  void save_position(double dt);
  double horizontal_velocity(double dt, double dir, double target, bool on_floor) const;
  void face(int dir);
  void space_fade(double dt);

  // Fall tracking points of the ordinary step.
  void fall_take_off_check();
  void fall_track_airborne(double submerged_at_start);
  void fall_teleport_guard();
  void fall_landing_evaluation();

  std::deque<CacheEntry> _asset_cache;
  std::string sprite_set_path_;  // the path the sprite's animation set came from
  std::shared_ptr<eng::Tween> zoom_tween_;
  eng::NodeRef<eng::Node> sky_;
  std::array<eng::CollisionShape*, CHARACTER_COUNT> colliders_{};
  eng::NodeRef<eng::Area> hurtbox_;
};

// Creates the player of `pid` under the world, in the spawn order: owner, name, the world's hooks, added
// under the world (the object starts), placed at `pos`, then the character applied (an unknown value plays
// as DOVVIN).
Player* make_player(PlayerWorld& world, eng::PeerId pid, int kind, eng::Vec2 pos);
// The same under the context's world object (role "world"); none without one.
Player* make_player(eng::Context& ctx, eng::PeerId pid, int kind, eng::Vec2 pos);

}  // namespace game
