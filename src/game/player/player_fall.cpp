// The player's fall tracking, landing damage, the resets after teleports and the abyss damage, all run by
// the owner's ordinary step.
#include <algorithm>
#include <cmath>

#include "game/player/player.hpp"

namespace game {

void Player::fall_take_off_check() {
  if (!_was_on_floor || is_on_floor()) return;
  _fall_peak_y = position.y;
  _max_fall_px = 0;
  if (!_snap_suspended) set_snap_suspended(true);
  _touched_water_in_air = false;
}

void Player::fall_track_airborne(double submerged_at_start) {
  if (is_on_floor()) return;
  _fall_peak_y = std::min(_fall_peak_y, position.y);
  _max_fall_px = std::max(_max_fall_px, position.y - _fall_peak_y);
  if (submerged_at_start >= WATER_ENTER_THRESHOLD) _touched_water_in_air = true;
}

void Player::fall_teleport_guard() {
  if (!_tp_guard_on) return;
  if (std::max(0.0, position.y - _fall_peak_y) > _tp_guard_px) {
    _tp_guard_on = false;
    _ignore_next_landing_damage = false;
  }
}

void Player::fall_landing_evaluation() {
  if (_was_on_floor || !is_on_floor()) return;
  if (_snap_suspended) set_snap_suspended(false);
  const int blocks = int(std::floor(_max_fall_px / block_size()));
  const bool water = _touched_water_in_air || _in_water || _submerged_frac >= WATER_ENTER_THRESHOLD;
  _suspend_hurt_airborne = false;
  if (hooks.fall_land_sound) hooks.fall_land_sound(*this, blocks, water);

  bool dealt = false;
  if (!_ignore_next_landing_damage && !_tp_guard_on && blocks >= MAXIMUM_BLOCK_FALL && !water) {
    _apply_damage(FALL_DAMAGE_AMOUNT + std::max(0, (blocks - MAXIMUM_BLOCK_FALL) / FALL_EXTRA_EVERY_BLOCKS));
    dealt = true;
  }
  // The excuse was clear before the damage, so if it is set now the hurt of this very landing set it: it
  // stays for the landing after the hurt bounce, which would otherwise hurt again and bounce again.
  const bool excused_by_this_hurt = dealt && _ignore_next_landing_damage;
  if (is_hurt() && !dealt) {
    end_hurt();
    _play_if_alive("default");
  }
  if (hooks.landing_step_sound) hooks.landing_step_sound(*this, blocks);

  _fall_peak_y = position.y;
  _max_fall_px = 0;
  _touched_water_in_air = false;
  _tp_guard_on = false;
  _ignore_next_landing_damage = excused_by_this_hurt;
}

void Player::reset_fall_state_after_teleport(eng::Vec2 from_pos) {
  const bool moved_down = position.y > from_pos.y + 0.5;
  _fall_peak_y = position.y;
  _max_fall_px = 0;
  velocity = {};
  _tp_guard_on = moved_down || is_on_floor();
  _tp_guard_px = TP_GUARD_BLOCKS * block_size();
  _ignore_next_landing_damage = _tp_guard_on;
}

void Player::cli_snap_teleport_to(eng::Vec2 pos) {
  position = pos;
  velocity = {};
  set_snap_suspended(false);
  _fall_peak_y = pos.y;
  _max_fall_px = 0;
  _touched_water_in_air = false;
  _ignore_next_landing_damage = true;
  _was_on_floor = true;
}

void Player::cli_set_max_fall(int blocks) { MAXIMUM_BLOCK_FALL = std::max(0, blocks); }

void Player::_update_abyss_damage(double dt) {
  if (position.y <= ABYSS_Y) {
    _abyss_accum = 0;
    return;
  }
  _abyss_accum += dt;
  while (_abyss_accum >= ABYSS_TICK_SEC) {
    _abyss_accum -= ABYSS_TICK_SEC;
    _apply_abyss_damage(1);
  }
}

// Passes by absorption, the life-saving item, its protection and the hurt state: no bounce, sound or punch.
void Player::_apply_abyss_damage(int amount) {
  if (is_dead() || amount <= 0) return;
  const int old = health;
  health = std::max(0, health - amount);
  if (hooks.hearts_flash) hooks.hearts_flash(*this, old);
  if (hooks.reset_regen_accum) hooks.reset_regen_accum(*this);
  if (health == 0) _die();
}

}  // namespace game
