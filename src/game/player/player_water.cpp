// Water and swimming of the owner's player: the probe, the thresholds' effects, the boundary events with
// their local sounds, the swim rule, the exit pop and the underwater fall frames.
#include "game/player/player_water.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/audio_player.hpp"
#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/player/player.hpp"
#include "game/player/stats_hud.hpp"
#include "game/player/player_world.hpp"

namespace game {

namespace {

// An unset hook is skipped, so the water code also runs on a player whose sound hooks were not
// filled.
template <class Fn, class... Args>
void call(const Fn& fn, Args&&... args) {
  if (fn) fn(std::forward<Args>(args)...);
}

eng::TileLayer* ground_of(const Player& p) {
  PlayerWorld* w = p.world();
  return w ? w->ground_layer() : nullptr;
}

// Returns false and leaves the node alone if it is not of the requested type, which lets the
// caller try one player type after the other.
template <class Sound>
bool play_clip_on(eng::Node* n, const std::shared_ptr<eng::AudioStream>& clip, const char* path) {
  auto* a = dynamic_cast<Sound*>(n);
  if (!a) return false;
  a->stream = clip;
  a->stream_path = path;
  a->play();
  return true;
}

// One of the three clips at random on the "water" player; nothing without the player or the clip.
void play_random_water_clip(Player& p, const std::array<const char*, 3>& paths) {
  eng::Node* player = p.find("water");
  if (!player || !p.is_inside_tree()) return;
  const char* path = paths[size_t(p.ctx().rng().randi_range(0, int64_t(paths.size()) - 1))];
  std::shared_ptr<eng::AudioStream> clip = p._audio(path);
  if (!clip) return;
  if (!play_clip_on<eng::AudioPlayer>(player, clip, path)) play_clip_on<eng::AudioPlayer2D>(player, clip, path);
}

bool jump_held(Player& p) { return p.is_inside_tree() && p.ctx().input().is_action_pressed("jump"); }

}  // namespace

eng::Vec2i cell_at_point_to_map(const Player& p, eng::Vec2 pt_world) {
  eng::TileLayer* layer = ground_of(p);
  if (!layer) return {-1, -1};
  return layer->world_to_cell(pt_world);
}

// Without a ground layer, or in an empty cell, the answer is no. The layer is tested here again,
// so the {-1, -1} of cell_at_point_to_map is not mistaken for a real cell.
bool is_water_cell(const Player& p, eng::Vec2i cell) {
  eng::TileLayer* layer = ground_of(p);
  if (!layer || layer->cell_source(cell) < 0) return false;
  const eng::Vec2i atlas = layer->cell_atlas(cell);
  return std::find(WATER_COORDS.begin(), WATER_COORDS.end(), atlas) != WATER_COORDS.end();
}

// Probes evenly spaced rows from the top to the bottom offset, both included, which needs at least
// two steps. A row counts as wet if its left, middle or right point is in water.
double measure_submergence(const Player& p) {
  if (!ground_of(p)) return 0.0;
  const double half = WATER_PROBE_WIDTH_PX / 2;
  int rows = 0;
  for (int i = 0; i < WATER_PROBE_STEPS; ++i) {
    const double y = p.position.y + WATER_PROBE_TOP_PX +
                     (WATER_PROBE_BOTTOM_PX - WATER_PROBE_TOP_PX) * i / (WATER_PROBE_STEPS - 1);
    for (double dx : {-half, 0.0, half})
      if (is_water_cell(p, cell_at_point_to_map(p, {p.position.x + dx, y}))) {
        ++rows;
        // Each row counts once however many of its points are wet, which keeps the result between
        // 0 and 1.
        break;
      }
  }
  return double(rows) / WATER_PROBE_STEPS;
}

void play_water_enter(Player& p) { play_random_water_clip(p, PATH_ENTER_WATER); }
void play_water_exit(Player& p) { play_random_water_clip(p, PATH_EXIT_WATER); }

void set_underwater_ambience(Player& p, bool active) {
  eng::Node* n = p.find("underwater");
  if (auto* a = dynamic_cast<eng::AudioPlayer*>(n)) {
    if (active)
      a->play();
    else
      a->stop();
  }
}

// Works on the change between two measurements: the caller must keep the old _in_water before
// take_water_measurement overwrites it. If the state did not change, nothing happens.
void water_events(Player& p, bool was_in_water) {
  if (p._in_water && !was_in_water) {
    play_water_enter(p);
    set_underwater_ambience(p, true);
    update_prohibited_icon(p);
    p._suspend_hurt_airborne = false;
    return;
  }
  if (p._in_water || !was_in_water) return;
  play_water_exit(p);
  set_underwater_ambience(p, false);
  update_prohibited_icon(p);
  call(p.hooks.stop_swim_strokes, p);
  // Must precede play_anim("jump") below, because it may set the "fall" animation playing again.
  reset_uw_fall_anim(p);
  if (p.sprite) p.sprite->speed_scale = 1;
  p._cancel_transition_if_any();
  p.play_anim("jump");
  p._state = AnimState::JUMP;
  call(p.hooks.stop_falling_sound, p);
  p._awaiting_jump_finish = true;
  p._just_exited_water = true;
  // Jump is read at the moment of leaving; pressing it later gives no pop.
  p._pending_exit_pop = jump_held(p);
  p._exit_pop_vy = WATER_EXIT_BOOST_VY;
  p._touched_water_in_air = true;
  // A hurt state whose time is up ends here. One still running is only marked as suspended, and
  // entering water clears that mark.
  if (p.is_hurt()) {
    if (p._hurt_time_left <= 0)
      p.end_hurt();
    else
      p._suspend_hurt_airborne = true;
  }
}

void swim_rule(Player& p, double dt) {
  double& vy = p.velocity.y;
  if (jump_held(p)) {
    const double by = WATER_BUOYANCY_GRAV * dt;
    // Upwards is negative. The speed moves towards the ascent speed from either side without
    // overshooting: with a limit of 200 and a change of 10, a vy of 0 becomes -10 and a vy of -205
    // becomes -200.
    vy = vy < -WATER_ASCEND_SPEED ? std::min(vy + by, -WATER_ASCEND_SPEED) : std::max(vy - by, -WATER_ASCEND_SPEED);
  } else {
    // The cap also applies to a fast plunge, which drops to the sinking limit in one step.
    vy = std::min(vy + WATER_BUOYANCY_GRAV * dt, WATER_SINK_MAX);
  }
  // Raising the drag to the power dt makes it independent of the frame rate: two half steps slow
  // the player as much as one whole step.
  p.velocity.x *= std::pow(WATER_DRAG_X, dt);
}

void water_exit_pop(Player& p) {
  // min picks the stronger upward speed, so a player already rising faster is not slowed. Both
  // flags are cleared below either way, so one exit gives at most one pop.
  if (p._just_exited_water && p._pending_exit_pop) p.velocity.y = std::min(p.velocity.y, p._exit_pop_vy);
  p._just_exited_water = false;
  p._pending_exit_pop = false;
}

void drive_underwater_fall_anim(Player& p, double dt) {
  eng::AnimatedSprite* s = p.sprite;
  if (p.is_eating() || !s) return;
  if (s->animation() != "fall") s->play("fall");
  s->pause();  // keeps the frame: the first call below starts from it
  s->speed_scale = 0;
  if (!p._uw_fall_active) {
    p._uw_fall_frame_f = std::clamp(double(s->frame), double(UW_FALL_MIN_FRAME), double(UW_FALL_MAX_FRAME));
    p._uw_fall_accum = 0;
    p._uw_fall_active = true;
  }
  const int dir = jump_held(p) ? -1 : 1;
  // At the end of the range no time is gathered, so turning round does not release a burst of
  // saved-up frames.
  const bool at_end = dir > 0 ? p._uw_fall_frame_f >= UW_FALL_MAX_FRAME : p._uw_fall_frame_f <= UW_FALL_MIN_FRAME;
  if (!at_end) {
    p._uw_fall_accum += dt * UW_FALL_FPS;
    // A long update can advance several frames: an accumulator of 2.5 moves two and keeps 0.5 for
    // the next call.
    while (p._uw_fall_accum >= 1) {
      p._uw_fall_accum -= 1;
      p._uw_fall_frame_f =
          std::clamp(p._uw_fall_frame_f + dir, double(UW_FALL_MIN_FRAME), double(UW_FALL_MAX_FRAME));
    }
  }
  s->frame = int(p._uw_fall_frame_f);
}

void reset_uw_fall_anim(Player& p) {
  // A fall held still by the frame stepping plays on by itself again when the swim ends in the water.
  if (p._uw_fall_active && p.sprite && p.sprite->animation() == "fall") p.sprite->play();
  p._uw_fall_active = false;
  p._uw_fall_accum = 0;
  if (p.sprite) p.sprite->speed_scale = 1;
}

void take_water_measurement(Player& p) {
  p._submerged_frac = measure_submergence(p);
  p._in_water = p._submerged_frac >= Player::WATER_ENTER_THRESHOLD;
}

}  // namespace game
