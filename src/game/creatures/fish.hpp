// The fish of the quarrow canal. The host's copy patrols at mid-depth, chases and dives toward a near player,
// bites in water, flops on land and dies after 8 s there; every other copy is passive.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/rng.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/physics/kinematic_body.hpp"
#include "game/creatures/creature_parts.hpp"

namespace eng {
// Holds one class for both kinds of copy: the one that host_copy_ marks runs the steps, and the
// others show what the cli_ calls tell them. fixed_update leads to _physics_step, which uses
// _water_target_y for the height and _bite_attack for the damage. The public numbers can be tuned
// on each fish, while the constants are shared. fish_id and world have to be set before the first
// step, since kills, bites and despawns go through them.
class TreeTimer;
}

namespace game::creatures {

class CreatureWorld;

// The probe reaches 9 px to each side of the fish's position and spans 36 px of height around it.
inline constexpr double PROBE_WIDTH_PX = 18;
inline constexpr double PROBE_TOP_PX = -18;
inline constexpr double PROBE_BOTTOM_PX = 18;
inline constexpr int PROBE_STEPS = 5;
inline constexpr double SUBMERGE_THRESHOLD = 0.55;
inline constexpr double BUOYANCY_ACCEL = 520;
inline constexpr double CLAMP_UP_SPEED = 180;
inline constexpr double MAX_SINK_SPEED = 120;
inline constexpr double WATER_DRAG_X = 0.9;
// Measured upward from the surface; the base height of a chase, before the dive toward the player
// pulls it down.
inline constexpr double FLOAT_SURFACE_OFFSET = 12;
inline constexpr double BOB_AMPL = 5;
inline constexpr double BOB_FREQ = 1.0;
inline constexpr double CHASE_DIVE_FACTOR = 0.65;
inline constexpr double CHASE_DEPTH_OFFSET = 8;
inline constexpr double WATER_EDGE_CLEAR = 10;
inline constexpr double BOB_CHASE_SCALE = 0.3;
inline constexpr double FISH_SCAN_START_PX = 20;
inline constexpr double FISH_FREE_BELOW_Y = 10000;
inline constexpr double FISH_BITE_ANIM_SEC = 0.25;
inline constexpr const char* FISH_TEXTURE_PATH = "creatures/fish.png";
inline constexpr const char* FISH_BITE_TEXTURE_PATH = "creatures/fish_bite.png";
inline constexpr const char* FISH_LOOP_SOUND_PATH = "sounds/creatures/fish_loop.wav";

class Fish : public eng::KinematicBody {
 public:
  Fish();
  ~Fish() override;

  double swim_speed = 240.0;
  double chase_speed = 360.0;
  double accel = 900.0;
  double gravity_scale_land = 1.0;
  // Up is negative. Without a target x is used as it stands; with one, its size is used and the
  // sign points toward the player.
  eng::Vec2 flop_impulse{140, -120};
  double flop_every = 1.2;
  double suffocate_after = 8.0;
  double attack_range_blocks = 4.0;
  double idle_range_blocks = 8.0;
  int touch_damage = 1;
  double touch_cooldown = 1.8;
  double touch_radius_blocks = 0.9;
  // Turns the ranges given in blocks into pixels: 4 blocks are 296 px.
  double block_px = 74.0;
  int64_t fish_id = 0;
  double decision_every = 1.0;
  double rand_flip_chance = 0.1;

  // Not owned and may be null: the step then uses an empty grid and the engine's gravity, and the
  // fish neither chases nor bites.
  CreatureWorld* world = nullptr;
  eng::Rng rng;

  static void bind_rpcs(eng::RpcTable<Fish>& t);

  void enter_tree() override;
  void ready() override;
  void fixed_update(double dt) override;

  void _physics_step(double dt);
  // The height the fish steers to in water; `target_y` is the chased player's y, if any.
  double _water_target_y(double y, double bob, std::optional<double> surface, std::optional<double> bottom,
                         std::optional<double> target_y) const;
  void _bite_attack(double dt);

  void cli_fish_bite_anim(double duration);
  void cli_fish_take_damage(int amount);
  void cli_fish_die_and_fade(double fade_sec);
  // A copy that runs no step.
  void _disable_fish_local();

  bool dead() const { return dead_; }
  bool chasing() const { return chasing_; }
  int direction() const { return dir_; }
  bool in_water() const { return in_water_; }
  double time_out_of_water() const { return out_of_water_; }
  double bite_cooldown() const { return bite_cd_; }
  bool host_copy() const { return host_copy_; }
  bool biting() const { return biting_; }
  eng::Sprite* sprite() const { return parts_.sprite; }
  eng::Area* hurtbox() const { return parts_.hurtbox; }

 private:
  void show_animation(bool bite);

  int dir_ = 1;
  bool chasing_ = false;
  double decision_timer_ = 0;
  double bite_cd_ = 0;
  // Share of the probe under water at the last step; _water_target_y reads it when neither surface
  // nor bottom was found.
  double submerged_ = 0;
  bool in_water_ = false;
  double bob_t_ = 0;
  double out_of_water_ = 0;
  double flop_timer_ = 0;
  bool dead_ = false;
  bool host_copy_ = false;
  bool biting_ = false;
  // bite_tex_ may be null; show_animation then keeps the swim picture.
  std::shared_ptr<eng::Texture> swim_tex_, bite_tex_;
  std::shared_ptr<eng::TreeTimer> bite_timer_;
  CreatureParts parts_;
};

}  // namespace game::creatures
