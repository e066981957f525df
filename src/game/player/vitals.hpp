// The local player's vital statistics: their timers, the rules that move them (exhaustion, hunger,
// regeneration, starvation, oxygen and drowning), their loading, report and saving, and the state of their
// HUD flashes, the damage pipeline, death and respawn. One "Vitals" node under every player object holds it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/record.hpp"
#include "engine/core/types.hpp"
#include "engine/scene/node.hpp"

namespace eng {
class Tween;
}

namespace game {

class Player;

inline constexpr int MAX_HUNGER = 10;
inline constexpr int MAX_ABSORPTION = 10;
inline constexpr int OXYGEN_MAX = 5;
inline constexpr bool USE_EXHAUSTION = true;
inline constexpr double EXH_THRESHOLD = 4.0;
inline constexpr double EXH_PER_ATTACK = 0.1;
inline constexpr double EXH_PER_DAMAGE_HALF_HEART = 0.1;
inline constexpr double EXH_PER_REGEN_HALF_HEART = 6.0;
inline constexpr bool SAT_CAPS_HUNGER = true;
inline constexpr double STARVE_TICK_SEC = 4.0;
inline constexpr double FULL_REGEN_TICK_SEC = 0.5;
inline constexpr double NORMAL_REGEN_TICK_SEC = 4.0;
inline constexpr double OXYGEN_LOSS_SEC = 2.5;
inline constexpr double OXYGEN_REFILL_SEC = 0.5;
inline constexpr double DROWN_TICK_SEC = 1.0;
inline constexpr double REGEN_WAVE_SPEED = 4.2;
inline constexpr double REGEN_WAVE_AMPL = 3.0;
inline constexpr double REGEN_WAVE_PHASE_STEP = 0.6;
inline constexpr double STATS_SAVE_INTERVAL_SEC = 2.0;
inline constexpr double HURT_BOUNCE_VELOCITY = -350.0;
inline constexpr double HURT_WATER_DURATION = 0.4;

enum class HungerShakeMode { OFF, PULSE, CONT };

// What the items, eating and sound subsystems lend the damage pipeline and the respawn. Empty members do
// nothing (or answer "no"), so the pipeline works before those subsystems exist.
struct VitalsHooks {
  std::function<void(Player&, int amount)> maybe_replay_zou_if_lethal;  // the life-saving item's replay check
  std::function<bool(Player&)> zou_protected;               // its protection time is running
  std::function<bool(Player&)> zou_selected_and_consume;    // the selected slot held one, now used
  std::function<void(Player&)> trigger_zou_save;            // the save itself
  std::function<void(Player&)> cancel_eat;                  // a meal in progress is lost
  std::function<void(Player&)> clear_eating_state;          // the respawn's reset of the meal values
  std::function<void(Player&)> hurt_sound;                  // the hurt sound, played and relayed
  std::function<void(Player&)> stop_looping_sfx;            // this copy's looping sounds
  std::function<void(Player&)> stop_loopers_everywhere;     // the world's stop-loopers relay
  std::function<void(Player&)> burst_sound;                 // the template's bubble-burst sound, local only
};

class Vitals final : public eng::Node {
 public:
  Vitals() : eng::Node("Vitals") {}
  void on_notification(eng::Notification what) override;

  VitalsHooks hooks;

  // Statistics timers (seconds).
  double _starve_accum = 0, _regen_accum = 0, _regen_effect_time = 0;
  bool _regen_effect_active = false, _regen_wave_active = false;
  double _regen_wave_t = 0;
  double _oxy_decay_accum = 0, _oxy_refill_accum = 0, _drown_accum = 0;
  double _stats_save_accum = 0;
  bool _saved_stats_applied = false;  // the periodic save waits for the load, so it never writes defaults first
  struct Saved {
    int64_t health = -1, hunger = -1;
    double saturation = -1.0, exhaustion = -1.0;
  } _last_saved_stats;

  // HUD sequences and shake.
  int _hearts_flash_token = 0, _absorb_flash_token = 0, _oxy_burst_token = 0;
  bool _hearts_shake_active = false;
  HungerShakeMode _hunger_shake_mode = HungerShakeMode::OFF;
  bool _hunger_shake_active = false, _hunger_pulse_state = false;
  double _hunger_pulse_left = 0;
  std::vector<eng::Vec2> _heart_bases, _food_bases;

  // Death and respawn.
  int _death_fx_token = 0;
  std::shared_ptr<eng::Tween> _death_rot_tween, _death_fade_tween;
  uint32_t _saved_collision_layer = 0, _saved_collision_mask = 0;
  bool _collisions_frozen = false;
  bool _respawning = false, _respawn_keep_inventory = false;
  int gas_requests = 0;  // white-gas requests this copy has made (one per death at most)
};

// The Vitals node of a player (made by add_vitals, or on first use).
Vitals& vitals_of(Player& p);
// Adds the Vitals node; the world's assembly fills the statistics, HUD and damage hooks.
void add_vitals(Player& p);

// The statistics rules.
void add_exhaustion(Player& p, double amount);
void set_hunger(Player& p, int new_val);
double sat_cap(const Player& p);
void add_absorption(Player& p, int amount);
void set_oxygen(Player& p, int new_val);
void update_oxygen_logic(Player& p, double dt);
void update_hunger_and_regen(Player& p, double dt);
void start_regeneration(Player& p, double duration);
void apply_hearts_regen_wave(Player& p, double dt);
// Applies the keys present in `s` (clamped, truncated toward zero), then redraws the rows.
void health_hunger_sat_exh_apply(Player& p, const eng::Record& s);
void apply_saved_stats_if_any(Player& p);
void save_stats_periodic(Player& p, double dt);
void save_stats_on_close(Player& p);
bool under_water(const Player& p);

}  // namespace game
