// Eating and the life-saving item on the owner's copy of a player: a meal from the selected food whose
// effects arrive at the end of the "eat" animation and are lost to a hit, and the item in the selected slot
// that turns a lethal hit into a save, with its protection and its replay while the save still plays.
#pragma once
#include "engine/scene/node.hpp"

namespace game {

class Player;

inline constexpr double ZOU_IFRAMES = 0.75;     // seconds of main-path steps in which hits are ignored
inline constexpr double ZOU_REGEN_SECS = 20.0;  // timed regeneration a save gives
inline constexpr int ZOU_SAVE_HEALTH = 1;       // half-hearts left after a save
inline constexpr int ZOU_SAVE_ABSORPTION = 4;   // half-hearts of absorption a save adds
inline constexpr double SAT_PER_HUNGER_WITHOUT_SAT = 1.2;  // a food without saturation gives this per point

// The meal and the protection of one player object (a child named "Eating").
class Eating final : public eng::Node {
 public:
  Eating() : eng::Node("Eating") {}
  int _pending_heal = 0;
  int _pending_hunger = 0;
  double _pending_sat = 0.0;
  int _pending_absorb = 0;
  double _pending_regen = 0.0;
  double _zou_iframe_t = 0.0;
};

// The Eating node of a player (made by add_eating, or on first use).
Eating& eating_of(Player& p);
void add_eating(Player& p);

// Eating.
void _try_eat(Player& p);
void _enter_eat(Player& p, int heal, int hunger_gain, double sat_gain, int absorb_gain);
void _finish_eat(Player& p);
void _cancel_eat(Player& p);
// The respawn's reset of the meal: every pending value 0 (the condition is the respawn's).
void clear_eating_state(Player& p);

// The life-saving item.
bool _zou_selected_and_consume(Player& p);
bool _would_hit_be_lethal(const Player& p, int amount);
bool _is_zou_fx_active(Player& p);
// The protection runs: the damage pipeline ignores the hit.
bool zou_protected(Player& p);
void _maybe_replay_zou_if_lethal(Player& p, int amount);
void _trigger_zou_save(Player& p);
// The protection countdown of the ordinary step.
void tick_invulnerability(Player& p, double dt);

}  // namespace game
