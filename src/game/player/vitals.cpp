// The vital statistics' rules on the owner's copy of a player: exhaustion, hunger, saturation, absorption,
// regeneration, starvation, oxygen and drowning, and their loading, report and saving through the player file.
#include "game/player/vitals.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/render/sprite.hpp"
#include "engine/scene/tween.hpp"
#include "game/session/game_session.hpp"
#include "game/session/player_save.hpp"
#include "game/player/damage.hpp"
#include "game/player/player.hpp"
#include "game/player/stats_hud.hpp"
#include "game/player/vitals_world.hpp"
#include "game/player/player_world.hpp"

namespace game {

namespace {

bool is_krundy(const Player& p) { return p._character == CharacterKind::KRUNDY; }

// Returns a reference into the session; callers that need the id to outlast a change of world copy
// it.
const std::string& world_id_of(Player& p) { return p.ctx().singleton<GameSession>().current_world_id; }

}  // namespace

// Finds the player's statistics node or adds one, so callers may use the result without a check.
// The reference stays good only as long as the player keeps that node.
Vitals& vitals_of(Player& p) {
  if (auto* v = dynamic_cast<Vitals*>(p.find("Vitals"))) return *v;
  // A player made without the statistics hooks still gets the state the damage and respawn calls keep.
  auto* v = p.add(std::make_unique<Vitals>());
  // The node gets the same owner as its player, as in add_vitals.
  v->set_owner_peer(p.owner_peer());
  return *v;
}

void Vitals::on_notification(eng::Notification what) {
  if (what != eng::Notification::WindowCloseRequest) return;
  if (auto* p = dynamic_cast<Player*>(parent())) save_stats_on_close(*p);
}

void add_vitals(Player& p) {
  // Calling this twice adds no second node, so the timers already running are kept.
  if (!p.find("Vitals")) p.add(std::make_unique<Vitals>())->set_owner_peer(p.owner_peer());
}

// ---------------------------------------------------------------------------------------------------------
// Exhaustion, hunger, saturation, absorption, oxygen

void add_exhaustion(Player& p, double amount) {
  // Written as a negated comparison so that NaN is refused along with zero and negative amounts.
  if (!USE_EXHAUSTION || !(amount > 0)) return;
  p.exhaustion += amount;
  // One large amount can cross the threshold several times, and each crossing costs one point:
  // saturation first, hunger only once saturation is gone. A remainder of 0.4 saturation pays for
  // a whole crossing. With both at zero the exhaustion is still used up.
  while (p.exhaustion >= EXH_THRESHOLD) {
    p.exhaustion -= EXH_THRESHOLD;
    if (p.saturation > 0) {
      p.saturation -= std::min(1.0, p.saturation);
      refresh_shake_flags_from_values(p);
    } else if (p.hunger > 0) {
      set_hunger(p, p.hunger - 1);
    }
  }
}

double sat_cap(const Player& p) { return double(p.hunger); }

void set_hunger(Player& p, int new_val) {
  p.hunger = std::clamp(new_val, 0, MAX_HUNGER);
  // Lowering hunger pulls saturation down with it: at hunger 6, a saturation of 7 becomes 6.
  // Raising hunger leaves saturation as it is.
  if (SAT_CAPS_HUNGER) p.saturation = std::min(p.saturation, sat_cap(p));
  update_food_ui(p);
}

void add_absorption(Player& p, int amount) {
  if (amount == 0) return;
  const int old = p.absorption;
  p.absorption = std::clamp(p.absorption + amount, 0, MAX_ABSORPTION);
  update_absorb_ui(p);
  // Compares the clamped result, so a gain at the maximum does not flash, nor does a negative
  // amount.
  if (p.absorption > old) flash_absorb_gain(p, 2, 0.5);
}

void set_oxygen(Player& p, int new_val) {
  p.oxygen = is_krundy(p) ? 0 : std::clamp(new_val, 0, OXYGEN_MAX);
  // The hook runs on every call, for gains, losses and unchanged values alike, and after the new
  // oxygen is stored, so it can read it from the player.
  if (Vitals& v = vitals_of(p); v.hooks.burst_sound) v.hooks.burst_sound(p);
  update_oxygen_ui(p);
}

bool under_water(const Player& p) { return p._submerged_frac >= Player::WATER_ENTER_THRESHOLD; }

void update_oxygen_logic(Player& p, double dt) {
  Vitals& v = vitals_of(p);
  const bool krundy = is_krundy(p);
  const bool wet = under_water(p);
  // Forced directly rather than through set_oxygen, whose burst sound would otherwise play every step.
  if (krundy) p.oxygen = 0;
  // Decided before this step's loss or refill: the bar stays up while the bubbles return, and
  // hides on the call after the last one is back.
  if (hud_enabled(p))
    if (auto* bar = dynamic_cast<eng::Entity2D*>(oxygen_bar(p))) bar->visible = !krundy && (wet || p.oxygen < OXYGEN_MAX);

  if (wet) {
    if (!krundy) {
      v._oxy_decay_accum += dt;
      while (v._oxy_decay_accum >= OXYGEN_LOSS_SEC && p.oxygen > 0) {
        v._oxy_decay_accum -= OXYGEN_LOSS_SEC;
        // Must come before the loss, because the count still includes the bubble that is about to
        // go.
        burst_bubble(p, p.oxygen);
        set_oxygen(p, p.oxygen - 1);
      }
    }
    // Tested after the loss above, so the step that takes the last bubble already counts towards
    // drowning. KRUNDY, always at zero, starts at once.
    if (p.oxygen == 0) {
      v._drown_accum += dt;
      // Health and death are tested again for every hit, so a long step stops hurting a player its
      // own damage has killed.
      while (v._drown_accum >= DROWN_TICK_SEC && p.health > 0 && !p.is_dead()) {
        v._drown_accum -= DROWN_TICK_SEC;
        p._apply_damage(1);
      }
    }
    return;
  }
  // Surfacing forgets a partly elapsed drowning tick; the next one needs its full time under
  // water.
  v._drown_accum = 0;
  if (krundy || p.oxygen >= OXYGEN_MAX) return;
  v._oxy_refill_accum += dt;
  bool regained = false;
  while (v._oxy_refill_accum >= OXYGEN_REFILL_SEC && p.oxygen < OXYGEN_MAX) {
    v._oxy_refill_accum -= OXYGEN_REFILL_SEC;
    set_oxygen(p, p.oxygen + 1);
    regained = true;
  }
  // The loss timer keeps growing while the player is under water with no oxygen. Left as it is,
  // that stored time would strip the regained bubbles at the start of the next dive.
  if (regained) v._oxy_decay_accum = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Starvation and regeneration

void start_regeneration(Player& p, double duration) {
  if (!(duration > 0)) return;
  Vitals& v = vitals_of(p);
  // A new effect replaces the time left rather than adding to it: 3 seconds given with 5 remaining
  // leaves 3.
  v._regen_effect_time = duration;
  v._regen_effect_active = true;
  v._regen_wave_active = true;
  v._regen_wave_t = 0;
}

void apply_hearts_regen_wave(Player& p, double dt) {
  Vitals& v = vitals_of(p);
  v._regen_wave_t += dt * REGEN_WAVE_SPEED;
  if (!hud_enabled(p)) return;
  // The bases must exist before the loop. Each position is computed from its base, not from the
  // last position, so the hearts cannot drift.
  ensure_ui_bases(p);
  auto hearts = heart_sprites(p);
  for (size_t i = 0; i < hearts.size() && i < v._heart_bases.size(); ++i)
    hearts[i]->position =
        v._heart_bases[i] + eng::Vec2{0, std::sin(v._regen_wave_t + REGEN_WAVE_PHASE_STEP * double(i)) * REGEN_WAVE_AMPL};
}

// Runs starvation first, then one of two ways of healing: the timed effect, which ignores hunger
// and being busy, or the natural one, which needs enough food. Both share _regen_accum.
void update_hunger_and_regen(Player& p, double dt) {
  if (p.is_dead()) return;
  Vitals& v = vitals_of(p);
  const bool busy = p.is_hurt() || p.is_eating();

  // Starvation stops at 2 health, so it cannot kill by itself.
  if (p.hunger == 0 && p.health > 2) {
    // Capped at one tick: a player who is hurt or eating for a long time owes a single hit, taken
    // on the first step when neither holds.
    v._starve_accum = std::min(STARVE_TICK_SEC, v._starve_accum + dt);
    if (v._starve_accum >= STARVE_TICK_SEC && !busy) {
      v._starve_accum = 0;
      p._apply_damage(1);
    }
  } else {
    v._starve_accum = 0;
  }

  if (v._regen_effect_active && v._regen_effect_time > 0) {
    v._regen_effect_time = std::max(0.0, v._regen_effect_time - dt);
    v._regen_accum += dt;
    while (v._regen_accum >= FULL_REGEN_TICK_SEC && p.health < Player::MAX_HEALTH) {
      v._regen_accum -= FULL_REGEN_TICK_SEC;
      p.health += 1;
      update_hearts_ui(p);
      flash_hearts(p, 2, 0.5);
    }
    if (v._regen_effect_time <= 0) {
      v._regen_effect_active = false;
      v._regen_wave_active = false;
      // Without this the hearts would stay frozen wherever the wave last left them.
      reset_heart_positions(p);
    }
    return;
  }

  if (p.hunger <= 5) {
    v._regen_accum = 0;
    return;
  }
  // Chosen once per step, so hunger lost to the healing's own exhaustion changes the pace only
  // from the next step.
  const double tick = p.hunger == MAX_HUNGER ? FULL_REGEN_TICK_SEC : NORMAL_REGEN_TICK_SEC;
  if (p.health < Player::MAX_HEALTH && !busy) {
    v._regen_accum += dt;
    while (v._regen_accum >= tick && p.health < Player::MAX_HEALTH) {
      v._regen_accum -= tick;
      p.health += 1;
      update_hearts_ui(p);
      flash_hearts(p, 2, 0.5);
      // Only natural healing has this cost; the effect above heals for free.
      p._add_exhaustion(EXH_PER_REGEN_HALF_HEART);
    }
  } else {
    // While healing is not possible, the timer keeps what it gathered but stays just short of a
    // tick. Healing can then resume quickly with one point instead of a burst of several.
    v._regen_accum = std::min(v._regen_accum, tick - 0.0001);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Applying, loading, reporting and saving

void health_hunger_sat_exh_apply(Player& p, const eng::Record& s) {
  // Fields that are absent or not numbers leave the player's values untouched, so a partial record
  // is fine. Values are stored directly, not through the setters, so loading plays no burst sound,
  // and the rows are redrawn once at the end.
  if (!s.is_object()) return;
  auto num = [&](const char* key) { return s.contains(key) && s[key].is_number(); };
  auto whole = [&](const char* key) { return eng::rec::get_int(s, key, 0); };
  // Clamps in 64 bits before narrowing: 5,000,000,000 becomes the upper limit instead of wrapping
  // to some other int.
  auto clamp_int = [](int64_t v, int lo, int hi) { return int(std::clamp<int64_t>(v, lo, hi)); };
  if (num("health")) p.health = clamp_int(whole("health"), 0, Player::MAX_HEALTH);
  if (num("hunger")) p.hunger = clamp_int(whole("hunger"), 0, MAX_HUNGER);
  if (num("saturation")) p.saturation = std::max(0.0, eng::rec::get_real(s, "saturation", 0.0));
  if (num("exhaustion")) p.exhaustion = std::max(0.0, eng::rec::get_real(s, "exhaustion", 0.0));
  // KRUNDY has no oxygen whatever a file or a message says.
  if (num("oxygen")) p.oxygen = is_krundy(p) ? 0 : clamp_int(whole("oxygen"), 0, OXYGEN_MAX);
  if (num("absorption")) p.absorption = clamp_int(whole("absorption"), 0, MAX_ABSORPTION);
  // NaN has already become 0, as std::max keeps its first argument when the comparison fails;
  // infinity passes it and is caught here.
  if (!std::isfinite(p.saturation)) p.saturation = 0;
  if (!std::isfinite(p.exhaustion)) p.exhaustion = 0;
  update_hearts_ui(p);
  update_food_ui(p);
  update_oxygen_ui(p);
  update_absorb_ui(p);
}

void apply_saved_stats_if_any(Player& p) {
  if (!p.is_inside_tree() || !p.is_owned_here()) return;
  // save_stats_periodic waits for this flag, so a fresh player's starting values cannot overwrite
  // the stored ones before they are read.
  vitals_of(p)._saved_stats_applied = true;
  const std::string id = world_id_of(p);
  if (id.empty()) return;
  const eng::Record stats = p.ctx().singleton<PlayerSave>().get_stats(id);
  health_hunger_sat_exh_apply(p, stats);
  PlayerWorld* w = p.world();
  if (!w) return;
  // A record without these keys reports 10 for both, whereas the call above leaves the player's
  // own values as they were.
  const int h = int(std::clamp<int64_t>(eng::rec::get_int(stats, "health", 10), 0, 10));
  const int hu = int(std::clamp<int64_t>(eng::rec::get_int(stats, "hunger", 10), 0, 10));
  const double sat = eng::rec::get_real(stats, "saturation", 0.0);
  const double exh = eng::rec::get_real(stats, "exhaustion", 0.0);
  eng::Net& net = p.ctx().net();
  // The host sets the values directly; a client has to ask it by a remote call.
  if (net.is_server())
    w->srv_set_desired_stats(h, hu, sat, exh);
  else
    net.call_host(w->world_node(), "srv_set_desired_stats", h, hu, sat, exh);
}

void save_stats_periodic(Player& p, double dt) {
  Vitals& v = vitals_of(p);
  const std::string& id = world_id_of(p);
  if (id.empty() || !v._saved_stats_applied) return;
  v._stats_save_accum += dt;
  const auto& last = v._last_saved_stats;
  // Compares with the last saved values, not the last step's, so small changes add up: exhaustion
  // growing by 0.004 a step counts as changed on the third. Oxygen and absorption are not compared
  // and go along with the next save.
  const bool changed = p.health != last.health || p.hunger != last.hunger ||
                       std::fabs(p.saturation - last.saturation) > 0.01 ||
                       std::fabs(p.exhaustion - last.exhaustion) > 0.01;
  if (v._stats_save_accum < STATS_SAVE_INTERVAL_SEC && !changed) return;
  auto& save = p.ctx().singleton<PlayerSave>();
  save.set_stats(id, p.health, p.hunger, p.saturation, p.exhaustion, p.oxygen, double(p.absorption));
  save.queue_save();
  v._last_saved_stats = {p.health, p.hunger, p.saturation, p.exhaustion};
  v._stats_save_accum = 0;
}

void save_stats_on_close(Player& p) {
  if (!p.is_inside_tree() || !p.is_owned_here()) return;
  const std::string id = world_id_of(p);
  if (id.empty()) return;
  auto& save = p.ctx().singleton<PlayerSave>();
  save.set_last_pos(id, p.position);
  save.set_stats(id, p.health, p.hunger, p.saturation, p.exhaustion, p.oxygen, double(p.absorption));
  // Writes at once, where the periodic save only queues, because the window is closing. Position
  // and statistics must be set before it.
  save.save_now(id);
}

}  // namespace game
