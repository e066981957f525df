// The points where the player's step and start hand over to water, animation, sounds, statistics, the HUD,
// eating and damage. Each subsystem fills its members (an empty one does nothing, or falls back to the small
// default the Player documents beside its caller), so those subsystems land without touching the step.
#pragma once
#include <functional>

namespace game {

class Player;

struct PlayerHooks {
  // Water and swimming.
  std::function<void(Player&, double dt)> measure_water;       // step 10: sets _submerged_frac and _in_water,
                                                                //          runs the oxygen rules
  std::function<void(Player&, bool was_in_water)> water_events;  // step 12: entry and exit
  std::function<void(Player&, double dt)> swim_rule;           // steps 8 and 18, submerged fraction >= 0.5
  std::function<void(Player&)> water_exit_pop;                  // step 24
  std::function<void(Player&)> drive_underwater_fall_anim;      // step 33
  std::function<void(Player&)> reset_uw_fall_anim;              // steps 8 and 33

  // Animation. Without update_animation the Player runs a small stand-in state machine (basic_animation).
  std::function<void(Player&)> on_anim_finished;                // the sprite's animation_finished, every copy
  std::function<void(Player&, int dir, bool running)> update_animation;  // step 34
  std::function<void(Player&)> jump_stretch;                    // step 19
  std::function<void(Player&)> cancel_transition;               // step 19

  // Sounds.
  std::function<void(Player&)> sample_surface;                  // start steps 5 and 13
  std::function<void(Player&, bool running)> footstep_cadence;  // steps 7, 8, 9, 36
  std::function<void(Player&, double dt)> swim_stroke_cadence;  // step 36
  std::function<void(Player&, bool running)> jump_sound;        // step 19
  std::function<void(Player&)> stop_falling_sound;              // steps 8, 16, 19
  std::function<void(Player&, int blocks, bool water_protected)> fall_land_sound;  // landing step 5
  std::function<void(Player&, int blocks)> landing_step_sound;  // landing step 8

  // Vital statistics.
  std::function<void(Player&)> apply_saved_stats;               // start step 4, deferred, owner only
  std::function<void(Player&, double dt)> save_stats;           // step 5
  std::function<void(Player&, double amount)> add_exhaustion;   // empty: exhaustion += amount
  std::function<void(Player&, double dt, bool running)> hunger_and_regen;  // steps 8, 9, 36
  std::function<void(Player&)> reset_regen_accum;               // abyss damage

  // The HUD (owner's machine only; the Player calls these only on the owner's copy).
  std::function<void(Player&)> hud_start;                       // start steps 10, 12, 14, 16
  std::function<void(Player&, double dt)> hud_shake;            // steps 7, 8, 9, 36
  std::function<void(Player&, int old_health)> hearts_flash;    // abyss damage: redraw and flash 3x in 0.75 s
  std::function<void(Player&)> redraw_oxygen;                   // KRUNDY's switch

  // Eating and the life-saving item.
  std::function<void(Player&)> try_eat;                         // step 15
  std::function<void(Player&, double dt)> tick_invulnerability; // step 13

  // Damage and death. Empty: a plain health loss, and death that only marks the player dead.
  std::function<void(Player&, int half_hearts)> apply_damage;
  std::function<void(Player&)> die;
};

}  // namespace game
