// Meals from the food table and the life-saving item's save and replay, on the owner's copy of a player.
#include "game/player/eating.hpp"

#include <algorithm>
#include <memory>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "game/player/carried_items.hpp"
#include "game/player/player.hpp"
#include "game/player/player_sounds.hpp"
#include "game/player/stats_hud.hpp"
#include "game/player/vitals.hpp"
#include "game/player/zou_world.hpp"
#include "game/player/player_world.hpp"
#include "game/world_model/items.hpp"

namespace game {

namespace {

template <class Fn, class... Args>
void call(const Fn& fn, Args&&... args) {
  // A hook that is not set is skipped instead of called.
  if (fn) fn(std::forward<Args>(args)...);
}

// The tree is asked only while the player is in it; callers treat null as having no hotbar.
CarriedItems* hotbar_of(Player& p) { return p.is_inside_tree() ? carried_items(p.tree()) : nullptr; }

// A running timed regeneration keeps the longer of what is left and what is given; else one starts.
void extend_or_start_regeneration(Player& p, double seconds) {
  Vitals& v = vitals_of(p);
  // Times are never added up: with 12 s left, a save's 20 s makes it 20, while a 5 s meal changes
  // nothing.
  if (v._regen_effect_active && v._regen_effect_time > 0)
    v._regen_effect_time = std::max(v._regen_effect_time, seconds);
  else
    start_regeneration(p, seconds);
}

void play_overlay_here(Player& p) {
  if (PlayerWorld* w = p.world()) rpc_play_zou_animation_local(*w);
}

}  // namespace

Eating& eating_of(Player& p) {
  // Made on first use, so callers get a reference and need no null check.
  if (auto* e = dynamic_cast<Eating*>(p.find("Eating"))) return *e;
  return *p.add(std::make_unique<Eating>());
}

void add_eating(Player& p) { eating_of(p); }

bool zou_protected(Player& p) { return eating_of(p)._zou_iframe_t > 0; }

// ---------------------------------------------------------------------------------------------------------
// Meals

void _try_eat(Player& p) {
  // Only ALIVE may start a meal, so one already running cannot be restarted and spend a second
  // food.
  if (p.condition() != Condition::ALIVE || !p.world()) return;
  CarriedItems* hotbar = hotbar_of(p);
  if (!hotbar) return;
  const int id = hotbar->get_selected_item_id();
  if (id == 0 || !world_model::is_item_edible(id)) return;
  // The food is spent at the start, after the edible test, and _cancel_eat does not give it back.
  // If nothing could be taken, no meal begins.
  if (hotbar->consume_selected(1) <= 0) return;
  const world_model::FoodEffects food = world_model::edible_effects(id);
  double sat = food.sat;
  // A food with 5 hunger and no saturation of its own gives 1.2 * 5 = 6.
  if (sat <= 0 && food.hunger > 0) sat = SAT_PER_HUNGER_WITHOUT_SAT * food.hunger;
  // Set here because _enter_eat has no parameter for regeneration and leaves this value alone.
  eating_of(p)._pending_regen = std::max(0, food.regeneration);
  _enter_eat(p, food.heal, food.hunger, sat, food.absorb);
}

void _enter_eat(Player& p, int heal, int hunger_gain, double sat_gain, int absorb_gain) {
  Eating& e = eating_of(p);
  p.set_condition(Condition::EATING);
  // Nothing is applied yet: the gains wait here for _finish_eat, with negative ones raised to 0.
  e._pending_heal = std::max(0, heal);
  e._pending_hunger = std::max(0, hunger_gain);
  e._pending_sat = std::max(0.0, sat_gain);
  e._pending_absorb = std::max(0, absorb_gain);

  p._cancel_transition_if_any();
  call(p.hooks.reset_uw_fall_anim, p);
  // The effects arrive when the "eat" animation ends, so a leftover speed scale would change the
  // length of the meal.
  if (p.sprite) p.sprite->speed_scale = 1;
  p.play_anim("eat");
  call(p.hooks.stop_falling_sound, p);
  play_eat_sound(p);
  p.velocity.x = 0;
  p.set_snap_suspended(false);
}

void _finish_eat(Player& p) {
  Eating& e = eating_of(p);
  Vitals& v = vitals_of(p);
  // Kept to tell at the end whether the meal really raised health; at MAX_HEALTH a heal changes
  // nothing, and neither flash below plays.
  const int old_health = p.health;
  if (e._pending_heal > 0) {
    p.health = std::min(Player::MAX_HEALTH, p.health + e._pending_heal);
    update_hearts_ui(p);
  }
  if (e._pending_hunger > 0) set_hunger(p, p.hunger + e._pending_hunger);
  if (e._pending_sat > 0) {
    // Capped by the hunger just set, not the hunger before the meal.
    p.saturation = std::min(double(p.hunger), p.saturation + e._pending_sat);
    refresh_shake_flags_from_values(p);
  }
  if (e._pending_absorb > 0) add_absorption(p, e._pending_absorb);
  if (e._pending_regen > 0) extend_or_start_regeneration(p, e._pending_regen);
  if (p.health > old_health) {
    flash_hearts(p, 2, 0.5);
    flash_absorb_gain(p, 2, 0.5);
  }
  // Must follow all the uses above, since it zeroes every pending value.
  clear_eating_state(p);
  p.end_meal();
  v._starve_accum = 0;
  // In the air or dead, the animation is left as it is.
  if (p.is_on_floor() && !p.is_dead()) p.play_anim("default");
}

void _cancel_eat(Player& p) {
  if (!p.is_eating()) return;
  Eating& e = eating_of(p);
  p.end_meal();
  // The pending saturation, absorption and regeneration stay, but the next _try_eat overwrites
  // them all before its meal can finish.
  e._pending_heal = 0;
  e._pending_hunger = 0;
  // Only this machine's copy of the sound: the others heard a one-shot that ends by itself.
  if (eng::AudioPlayer2D* ap = sound_player(p, "eat"); ap && ap->is_playing()) ap->stop();
}

void clear_eating_state(Player& p) {
  Eating& e = eating_of(p);
  e._pending_heal = e._pending_hunger = e._pending_absorb = 0;
  e._pending_sat = e._pending_regen = 0.0;
}

// ---------------------------------------------------------------------------------------------------------
// The life-saving item

bool _zou_selected_and_consume(Player& p) {
  if (!p.world()) return false;
  CarriedItems* hotbar = hotbar_of(p);
  if (!hotbar) return false;
  const int id = hotbar->get_selected_item_id();
  if (id == 0 || id != world_model::ITEM_ZOU) return false;
  // True means one item is already gone, so callers should make their other checks first.
  return hotbar->consume_selected(1) >= 1;
}

bool _would_hit_be_lethal(const Player& p, int amount) {
  // Works out the hit without changing the player. With 3 health and 4 absorption, a hit of 6
  // leaves 1 health and is not lethal, while 7 leaves 0 and is. A negative amount counts as 0.
  int remaining = std::max(0, amount);
  if (p.absorption > 0 && remaining > 0) remaining -= std::min(remaining, p.absorption);
  return p.health - remaining <= 0;
}

bool _is_zou_fx_active(Player& p) {
  eng::AudioPlayer2D* save = sound_player(p, "save");
  PlayerWorld* w = p.world();
  // Both the save sound and the overlay must still be running; either one ending closes the time
  // for a replay.
  return save && save->is_playing() && w && is_zou_anim_active(*w);
}

void _trigger_zou_save(Player& p) {
  Eating& e = eating_of(p);
  // Health is set, not added to, whatever the hit left. The item is not taken here, so the caller
  // must have consumed it.
  p.health = ZOU_SAVE_HEALTH;
  update_hearts_ui(p);
  // From here zou_protected holds until tick_invulnerability has counted this down to 0.
  e._zou_iframe_t = ZOU_IFRAMES;
  p.end_hurt();
  p._state = AnimState::IDLE;
  call(p.hooks.stop_falling_sound, p);
  p._punch_camera_zoom();
  add_absorption(p, ZOU_SAVE_ABSORPTION);
  extend_or_start_regeneration(p, ZOU_REGEN_SECS);
  play_save_sound(p);
  play_overlay_here(p);
  // The burst flies on every peer through the host; the host's own player asks itself directly.
  PlayerWorld* w = p.world();
  // Without a world the save still counts in full; only the overlay and the burst are left out.
  if (!w) return;
  eng::Net& net = p.ctx().net();
  if (net.is_server())
    srv_spawn_zou_particles(*w, p.position);
  else
    net.call_host(w->world_node(), "srv_spawn_zou_particles", p.position);
}

void _maybe_replay_zou_if_lethal(Player& p, int amount) {
  Eating& e = eating_of(p);
  if (e._zou_iframe_t > 0 || !_is_zou_fx_active(p)) return;
  if (!_would_hit_be_lethal(p, amount)) return;
  // Tested last because it spends an item: a protected, late or survivable hit must not cost one.
  if (!_zou_selected_and_consume(p)) return;
  // Gives the same health, protection, absorption and regeneration as _trigger_zou_save, but
  // leaves the hurt state and camera alone and sends no new burst.
  p.health = ZOU_SAVE_HEALTH;
  update_hearts_ui(p);
  e._zou_iframe_t = ZOU_IFRAMES;
  add_absorption(p, ZOU_SAVE_ABSORPTION);
  extend_or_start_regeneration(p, ZOU_REGEN_SECS);
  play_save_sound(p);
  play_overlay_here(p);
}

void tick_invulnerability(Player& p, double dt) {
  Eating& e = eating_of(p);
  // Stops at 0; at 60 steps a second the 0.75 s last about 45 steps.
  e._zou_iframe_t = std::max(0.0, e._zou_iframe_t - dt);
}

}  // namespace game
