// The points where the player's start and step hand over to water, animation, sounds, statistics, the HUD,
// eating and damage. Each subsystem fills its members (an empty one does nothing, or falls back to the small
// default the Player documents beside its caller), so those subsystems land without touching the step.
// "Ordinary step" is the owner's step of a player that is alive, not eating and not locked.
#pragma once
#include <functional>

namespace game {

class Player;

struct PlayerHooks {
  // Water and swimming.
  // First thing of the ordinary step: sets _submerged_frac and _in_water, runs the oxygen rules.
  std::function<void(Player&, double dt)> measure_water;
  // Right after, with the in-water flag of the step before: entry and exit events.
  std::function<void(Player&, bool was_in_water)> water_events;
  // Instead of gravity for an airborne player at least half under water (ordinary and eating steps).
  std::function<void(Player&, double dt)> swim_rule;
  // Just before the ordinary step's slide.
  std::function<void(Player&)> water_exit_pop;
  // After the landing evaluation: the first while in water and half under, else the second (also eating).
  std::function<void(Player&, double dt)> drive_underwater_fall_anim;
  std::function<void(Player&)> reset_uw_fall_anim;

  // Animation. Set, update_animation replaces the Player's own animation state machine for the step.
  std::function<void(Player&, int dir, bool running)> update_animation;  // after the landing evaluation

  // Sounds.
  std::function<void(Player&)> sample_surface;                  // at start: the surface under the feet
  std::function<void(Player&, double dt, bool running)> footstep_cadence;  // end of every course, the dead one's too
  std::function<void(Player&, double dt)> swim_stroke_cadence;  // end of the ordinary step
  std::function<void(Player&)> stop_swim_strokes;               // leaving the water: stroke off, cadence idle
  std::function<void(Player&, bool running)> jump_sound;        // at take-off
  std::function<void(Player&)> stop_falling_sound;              // on the floor, at take-off, while eating
  std::function<void(Player&)> start_falling_sound;             // airborne "fall" after a jump or a ledge
  std::function<void(Player&, int blocks, bool water_protected)> fall_land_sound;  // every landing
  std::function<void(Player&, int blocks)> landing_step_sound;  // every landing, after the damage

  // Vital statistics.
  std::function<void(Player&)> apply_saved_stats;               // deferred from the start, owner only
  std::function<void(Player&, double dt)> save_stats;           // every owner step, after the position save
  std::function<void(Player&, double amount)> add_exhaustion;   // empty: exhaustion += amount
  std::function<void(Player&, double dt, bool running)> hunger_and_regen;  // end of the living courses
  std::function<void(Player&)> reset_regen_accum;               // after abyss damage

  // The HUD (the Player calls these on the owner's copy only).
  std::function<void(Player&)> hud_start;                       // at start: hearts, food, icons, shake flags
  std::function<void(Player&, double dt)> hud_shake;            // end of every course
  std::function<void(Player&, int old_health)> hearts_flash;    // after abyss damage: redraw, flash 3x in 0.75 s
  std::function<void(Player&)> redraw_oxygen;                   // after KRUNDY's switch sets oxygen 0

  // Eating and the life-saving item.
  std::function<void(Player&)> try_eat;                         // a just-pressed "eat" in the ordinary step
  std::function<void(Player&)> finish_eat;                      // the "eat" animation ended during a meal
  std::function<void(Player&, double dt)> tick_invulnerability; // early in the ordinary step

  // Damage and death. Empty: a plain health loss, and a death that only marks the player dead.
  std::function<void(Player&, int half_hearts)> apply_damage;
  std::function<void(Player&)> die;
};

}  // namespace game
