// The per-frame mining step and its glue to the mouse, the local player and the hotbar.
#include "game/interaction/mining.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/net/net.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/interaction/selected_item.hpp"
#include "game/interaction/breaking.hpp"
#include "game/world_model/terrain.hpp"
#include "game/world_model/mining_tables.hpp"

namespace game::interaction {

using namespace world_model;

// Works only on the state and the values of the frame, and returns its wishes as flags that
// Mining::update carries out. Gain comes before decay, so a cell that reaches full progress is
// erased before the loop at the end can visit it.
MiningEffects mining_step(InteractionState& s, const MiningFrame& f) {
  MiningEffects out;
  const bool mining = f.want && f.trackable && !f.modal_open;
  if (mining) {
    // The first frame on a cell creates its entry at 0. The reference dies with the erase below,
    // so nothing may read p after that.
    double& p = s._break_progress[f.target];
    // A break time of 2 s, when above the floor, and a frame of 0.5 s add 0.25. The cap at 1.0
    // keeps a long frame from overshooting.
    p = std::min(1.0, p + f.dt / std::max(f.break_time, BREAK_TIME_MIN));
    s._mining_dust_cd -= f.dt;
    if (s._mining_dust_cd <= 0) {
      out.dust = true;
      // The cooldown restarts from the full interval instead of adding to the remainder, so a long
      // frame gives one burst and not several.
      s._mining_dust_cd = DUST_MIN_INTERVAL;
    }
    s._mining_sfx_cd -= f.dt;
    if (s._mining_sfx_cd <= 0) {
      out.sound = true;
      s._mining_sfx_cd = MINING_SFX_INTERVAL;
    }
    if (p >= 1.0) {
      out.break_cell = f.target;
      s._break_progress.erase(f.target);
    }
  } else {
    // The next press starts with a burst and a sound at once.
    out.stop_sound = true;
    s._mining_sfx_cd = 0;
    s._mining_dust_cd = 0;
  }
  // The modal flag is left out on purpose of this test: with a panel open and the button still
  // held, the target neither gains nor decays.
  const bool keep_target = f.want && f.trackable;
  for (auto it = s._break_progress.begin(); it != s._break_progress.end();) {
    if (keep_target && it->first == f.target) {
      ++it;
      continue;
    }
    it->second = std::max(0.0, it->second - f.dt / BREAK_DECAY_TIME);
    // A decayed entry at 0 leaves the map. The erase hands back the next iterator, because the old
    // one is no longer valid.
    it = it->second <= 0 ? s._break_progress.erase(it) : std::next(it);
  }
  return out;
}

void Mining::register_rpcs(eng::RpcPart<Mining>& t) {
  const eng::RpcSpec local_u{eng::RpcMode::AnyPeer, true, eng::Transfer::Unreliable};
  t.bind_call<>("cli_reset_local_mine_progress", local_u, [](Mining& m) { m.cli_reset_local_mine_progress(); });
}

bool Mining::_is_trackable(Cell target, Cell player_cell) const {
  if (!terrain_.ground() || terrain_.ground()->cell_source(target) < 0) return false;
  if (_chebyshev(target, player_cell) > BREAK_REACH_CELLS) return false;
  const AtlasCoords ac = terrain_.ground()->cell_atlas(target);
  return ac != T_CAVESTONE && ac != T_WATER;
}

void Mining::update(double dt) {
  eng::Entity2D* player = hooks.local_player ? hooks.local_player() : nullptr;
  // On this early return progress and cooldowns stay frozen, since the decay also runs inside
  // mining_step.
  if (!terrain_.ground() || !player || player->is_queued_for_free()) return;
  eng::Context& ctx = world_.ctx();
  MiningFrame f;
  f.dt = dt;
  f.target = terrain_.ground()->world_to_cell(ctx.viewport().mouse_world());
  f.want = ctx.input().is_mouse_button_pressed(eng::MouseButton::Left);
  f.trackable = _is_trackable(f.target, terrain_.ground()->world_to_cell(player->global_position()));
  f.modal_open = hooks.modal_open && hooks.modal_open();
  const AtlasCoords ac = terrain_.ground()->cell_atlas(f.target);
  // For an untrackable target the default of 1 stays, and mining_step does not read it then.
  if (f.trackable) f.break_time = _effective_break_time_for_ac(ac, selected_item_id(ctx.tree()));
  const MiningEffects e = mining_step(st_, f);
  const eng::Vec2 center = terrain_.ground()->cell_to_world(f.target);
  if (e.dust && hooks.dust) hooks.dust(center + _dust_offset());
  if (e.sound && hooks.play_mining) hooks.play_mining(material_for_ac(ac));
  if (e.stop_sound && hooks.stop_mining) hooks.stop_mining();
  // The break comes last, so the sound above used the material read before the tile could change.
  if (e.break_cell) {
    if (hooks.dust) hooks.dust(center);
    breaking_._try_break_at_world(center);
  }
}

eng::Vec2 Mining::_dust_offset() {
  if (!dust_rng_seeded_) {
    dust_rng_.randomize(world_.ctx());
    dust_rng_seeded_ = true;
  }
  const double x = dust_rng_.randf_range(DUST_OFFSET_MIN.x, DUST_OFFSET_MAX.x);
  return {x, dust_rng_.randf_range(DUST_OFFSET_MIN.y, DUST_OFFSET_MAX.y)};
}

// Drops the progress of every cell, not just the target's. With the sound cooldown at 0, the next
// mining frame plays a sound at once.
void Mining::cli_reset_local_mine_progress() {
  st_._break_progress.clear();
  st_._mining_sfx_cd = 0;
  if (hooks.stop_mining) hooks.stop_mining();
}

}  // namespace game::interaction
