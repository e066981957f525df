// The stalking enemy: its start-up, the host's fixed step (watchdogs, blinks, the touch) and what every copy runs.
#include "game/creatures/evil_dovvin.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/physics/collision_object.hpp"
#include "engine/physics/collision_shape.hpp"
#include "engine/physics/physics_queries.hpp"
#include "engine/render/sprite.hpp"
#include "game/player/player.hpp"

namespace game::creatures {

namespace {
constexpr eng::Vec2 EVIL_BODY_HALF{24, 32};
constexpr int GROUND_PROBE_CASTS = 64;
constexpr int THICKNESS_CASTS = 32;
constexpr int CLEAR_QUERY_MAX = 16;
constexpr int TOUCH_QUERY_MAX = 8;
// World y grows downward, so a floor's normal has a negative y. A hit counts as ground only when
// its surface tilts less than about 53 degrees from level (cosine 0.6).
constexpr double UPWARD_NORMAL_Y = -0.6;
const double PUSH_RADII[] = {8, 16, 24, 32, 48, 64};
const eng::Vec2 PUSH_DIRS[] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}};

int sign_of(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
}  // namespace

// Layer 0 with a terrain-only mask lets the body land on terrain while it occupies no collision
// layer itself; players are found by the circle query in `_touch_attack` instead.
EvilDovvin::EvilDovvin() : eng::KinematicBody("EvilDovvin") {
  collision_layer = 0;
  collision_mask = eng::TERRAIN_MASK;
  collide_with_bodies = false;
  make_child<eng::CollisionShape>("Shape", eng::RectShape{EVIL_BODY_HALF});
  sprite_ = make_child<eng::Sprite>("EvilDovvin");
  teleport_ = make_child<eng::AudioPlayer2D>("teleport");
  scream_ = make_child<eng::AudioPlayer2D>("scream");
}

EvilDovvin::~EvilDovvin() = default;

// A sound is a single event, so it goes reliably. The state is sent again at the end of each full
// host step, so a lost one is soon replaced.
void EvilDovvin::bind_rpcs(eng::RpcTable<EvilDovvin>& t) {
  const eng::RpcSpec sounds{eng::RpcMode::OwnerOnly, false, eng::Transfer::Reliable};
  const eng::RpcSpec state{eng::RpcMode::OwnerOnly, false, eng::Transfer::Unreliable};
  t.bind_call<int>("cli_play_sfx", sounds, [](EvilDovvin& e, int kind) { e.cli_play_sfx(kind); });
  t.bind_call<eng::Vec2, double>("cli_set_state", state,
                                 [](EvilDovvin& e, eng::Vec2 pos, double face) { e.cli_set_state(pos, face); });
}

void EvilDovvin::enter_tree() {
  eng::KinematicBody::enter_tree();
  ctx().net().register_rpcs<EvilDovvin>();
}

void EvilDovvin::exit_tree() {
  ctx().log().trace("[EvilDovvin] exit_tree -> notify world");
  // `notified_` limits the world to one call, even if the node leaves a tree twice. `world` must
  // still be alive here.
  if (world && !notified_) {
    notified_ = true;
    world->_on_evil_dovvin_despawned();
  }
  eng::KinematicBody::exit_tree();
}

double EvilDovvin::now() const { return ctx().clock().monotonic_sec(); }

void EvilDovvin::ready() {
  eng::Assets& assets = ctx().assets();
  sprite_->texture = assets.texture(EVIL_DOVVIN_TEXTURE_PATH);
  teleport_->stream = assets.sound(EVIL_TELEPORT_SOUND_PATH);
  scream_->stream = assets.sound(EVIL_SCREAM_SOUND_PATH);
  rng.randomize(ctx());
  set_owner_peer(eng::SERVER_PEER);
  host_copy_ = ctx().net().is_server();
  set_fixed_update_enabled(host_copy_);
  set_update_enabled(host_copy_);
  // The feet and the clearance follow the body's rectangle.
  if (auto* shape = dynamic_cast<eng::CollisionShape*>(find("Shape")))
    if (const auto* r = std::get_if<eng::RectShape>(&shape->shape)) {
      // The feet are the middle of the rectangle's bottom edge. With the 24 by 32 half size the
      // offset is (0, 32) and the clearance box 48 by 64. This must be set before the first
      // `feet()` test below.
      feet_offset_ = shape->position + eng::Vec2{0, r->half.y};
      clearance_w_px = 2 * r->half.x;
      clearance_h_px = 2 * r->half.y;
    } else {
      feet_offset_ = {0, clearance_h_px / 2};
    }
  else
    feet_offset_ = {0, clearance_h_px / 2};
  if (!in_forest(feet())) {
    if (auto s = spot_for(feet().x)) {
      spawn_at_feet(*s);
    } else {
      leave_world();
      return;
    }
  }
  blink_delay_ = rng.randf_range(delay_min_sec, delay_max_sec);
  since_delay_draw_ = 0;
  // The first wait is cut by a random share: with a delay of 1.6 s and a draw of 0.25 the timer
  // starts at 0.4 s, so the first blink comes after 1.2 s. It is set last because `spawn_at_feet`
  // zeroes the timer.
  since_blink_ = rng.randf() * blink_delay_;
}

void EvilDovvin::fixed_update(double dt) {
  if (host_copy_ && !left_) _physics_step(dt);
}

void EvilDovvin::leave_world() {
  // The node lives on until the deferred free, so callers must return straight after this. The
  // world hears of the departure later, from `exit_tree`.
  if (left_) return;
  left_ = true;
  set_fixed_update_enabled(false);
  set_update_enabled(false);
  teleport_->stop();
  scream_->stop();
  free_later();
}

std::optional<eng::Vec2> EvilDovvin::spot_for(double x) const {
  return world ? world->random_surface_spot_in_loaded_evil_near_x(x) : std::nullopt;
}

// --- Probes ---

bool EvilDovvin::_is_clear_feet(eng::Vec2 f) const {
  // The box stands on the feet point: feet at (100, 200) test x 76 to 124 and y 136 to 200. The
  // body itself is excluded, or it would block its own spot.
  const eng::Rect2 box{{f.x - clearance_w_px / 2, f.y - clearance_h_px}, {clearance_w_px, clearance_h_px}};
  Node* const self[] = {const_cast<EvilDovvin*>(this)};
  eng::QueryFilter q{obstacle_mask, true, true, CLEAR_QUERY_MAX, self};
  return ctx().physics().rect(box, q).empty();
}

// Casts down repeatedly, restarting 1 px under each hit, and keeps the depth of the lowest
// upward-facing surface in the window. For ground at y 740, a last such face at 888 gives 149,
// which passes the 148 px minimum; one at 814 gives 75 and fails.
double EvilDovvin::thickness_below(double x, double y) const {
  const eng::QueryFilter q{ground_mask, true, true, 1};
  const double end = y + thickness_window_tiles * tile_px;
  double from = y + 0.5, best = 0;
  for (int i = 0; i < THICKNESS_CASTS && from < end; ++i) {
    auto hit = ctx().physics().ray({x, from}, {x, end}, q);
    if (!hit) break;
    if (hit->normal.y < UPWARD_NORMAL_Y) best = std::max(best, hit->position.y + 1 - y);
    from = hit->position.y + 1;
  }
  return best;
}

bool EvilDovvin::has_support(double x, double y) const {
  const eng::QueryFilter q{ground_mask, true, true, 1};
  const int n = std::max(1, support_samples);
  int hits = 0;
  for (int i = 0; i < n; ++i) {
    // Five samples on a 48 px body fall at -24, -12, 0, 12 and 24 px, and three must find ground
    // within the band. A single sample uses the centre, which also avoids dividing by zero.
    const double sx = n == 1 ? x : x - clearance_w_px / 2 + clearance_w_px * i / (n - 1);
    auto hit = ctx().physics().ray({sx, y + 0.5}, {sx, y + support_band_px}, q);
    if (hit && hit->normal.y < UPWARD_NORMAL_Y) ++hits;
  }
  return hits >= support_ratio_ok * n;
}

// Searches from 8 tiles above the hint to 3 below and takes the highest surface that is thick and
// wide enough, so thin ledges are passed over. On failure it returns the hint itself, which
// callers cannot tell from real ground; they have to test the resulting stance for clearance.
double EvilDovvin::_ground_y_at_x_surface(double x, double hint_y) const {
  const eng::QueryFilter q{ground_mask, true, true, 1};
  double from = hint_y - 8 * tile_px;
  const double to = hint_y + 3 * tile_px;
  for (int i = 0; i < GROUND_PROBE_CASTS && from < to; ++i) {
    auto hit = ctx().physics().ray({x, from}, {x, to}, q);
    if (!hit) break;
    const double y = hit->position.y;
    if (hit->normal.y < UPWARD_NORMAL_Y && thickness_below(x, y) >= min_soil_thickness_tiles * tile_px &&
        has_support(x, y))
      return y;
    from = y + 1;
  }
  return hint_y;
}

eng::Vec2 EvilDovvin::_sweep_land_at_x(double x, double hint_y) const {
  // The goal floats `stand_gap_px` above the ground so that the clearance box does not touch the
  // surface.
  const eng::Vec2 goal{x, _ground_y_at_x_surface(x, hint_y) - stand_gap_px};
  // Looks from one body height above the goal down to `land_band_px` below it. For a goal at y 498
  // that is 434 to 646 in 2 px steps.
  for (double y = goal.y - clearance_h_px; y <= goal.y + land_band_px; y += land_step_px) {
    if (!_is_clear_feet({x, y})) continue;
    if (y > goal.y) return {x, y};
    // A clear stance above the goal may hang in the air, so this climbs from the goal in 1 px
    // steps and takes the lowest clear one.
    for (double yy = goal.y; yy >= y; yy -= 1)
      if (_is_clear_feet({x, yy})) return {x, yy};
    return {x, y};
  }
  // Nothing was clear. The goal is returned untested, which is why callers repeat
  // `_is_clear_feet`.
  return goal;
}

eng::Vec2 EvilDovvin::_push_out_of_solid(eng::Vec2 f) const {
  if (_is_clear_feet(f)) return f;
  // Small lifts at the same x (4 to 40 px) come first, so the body shifts sideways only when they
  // fail. The rings after them go from the smallest radius outward. If everything fails the input
  // comes back unchanged, still blocked.
  for (int i = 1; i <= 10; ++i)
    if (eng::Vec2 g = _sweep_land_at_x(f.x, f.y - 4 * i); _is_clear_feet(g)) return g;
  for (double r : PUSH_RADII)
    for (eng::Vec2 d : PUSH_DIRS) {
      const eng::Vec2 p = f + d * r;
      if (eng::Vec2 g = _sweep_land_at_x(p.x, p.y); _is_clear_feet(g)) return g;
    }
  return f;
}

eng::Vec2 EvilDovvin::_furthest_reachable_crest(eng::Vec2 f, int d) const {
  // Each candidate's height is compared with the ground at the start, not with the previous step,
  // so the limits cover the whole hop: 370 px up and 148 px down by default.
  const double base = _ground_y_at_x_surface(f.x, f.y + 8);
  const double rise_ok = std::max(max_step_blocks * tile_px, crest_up_allow_px);
  eng::Vec2 best = f;
  for (double off = crest_step_px; off <= crest_scan_px + 1e-9; off += crest_step_px) {
    const double x = f.x + off * d;
    const double y = _ground_y_at_x_surface(x, base + 8);
    // An unfit column is skipped and the scan goes on, so a hop can cross a gap or wall to a later
    // landing. The last fit wins; with none, `f` itself is returned and the caller reads that as
    // no crest.
    if (std::max(0.0, base - y) > rise_ok || std::max(0.0, y - base) > max_drop_blocks * tile_px) continue;
    if (eng::Vec2 land = _sweep_land_at_x(x, y); _is_clear_feet(land)) best = land;
  }
  return best;
}

// Walks in `blink_step_px` strides until the distance is spent or the way is blocked. With 100 px
// to go the strides are 37, 37 and 26, and the remainder ends at -11, which stops the loop.
eng::Vec2 EvilDovvin::_blink_target_along_ground(eng::Vec2 from, double target_x, double limit) const {
  eng::Vec2 p = safe_stand(from);
  const int d = sign_of(target_x - p.x);
  if (d == 0) return p;
  double remain = std::min(std::abs(target_x - p.x), limit);
  int hops = 0;
  while (remain > 0) {
    const double next_x = p.x + d * std::min(blink_step_px, remain);
    const double here = _ground_y_at_x_surface(p.x, p.y + 8);
    const double there = _ground_y_at_x_surface(next_x, p.y + 8);
    const eng::Vec2 next = _sweep_land_at_x(next_x, there);
    const bool blocked = here - there > max_step_blocks * tile_px || there - here > max_drop_blocks * tile_px ||
                         !_is_clear_feet(next);
    if (!blocked) {
      p = next;
      remain -= blink_step_px;
      continue;
    }
    // Blocked ground is crossed by at most `max_crests_per_blink` hops. A crest is chosen without
    // regard to `remain`, so a hop may overshoot it, which also ends the walk.
    if (hops >= max_crests_per_blink) break;
    const eng::Vec2 c = _furthest_reachable_crest(p, d);
    if (c == p) break;
    remain -= std::abs(c.x - p.x);
    p = c;
    ++hops;
  }
  return p;
}

// Despite the name, this keeps the furthest clear stance within `stuck_scan_tiles` in the
// direction of `x`. Unlike the crest scan it sets no limit on rise or drop, so it can free a body
// that ordinary strides cannot. An `x` equal to the feet scans to the right.
eng::Vec2 EvilDovvin::_nearest_valid_feet_toward(eng::Vec2 f, double x) const {
  const int d = x - f.x < 0 ? -1 : 1;
  eng::Vec2 best = f;
  const double reach = stuck_scan_tiles * tile_px;
  for (double off = crest_step_px; off <= reach + 1e-9; off += crest_step_px) {
    const double cx = f.x + off * d;
    const eng::Vec2 land = _sweep_land_at_x(cx, _ground_y_at_x_surface(cx, f.y + 8));
    if (_is_clear_feet(land) && (land.x - best.x) * d > 0) best = land;
  }
  return best;
}

eng::Entity2D* EvilDovvin::_nearest_player() const {
  eng::Entity2D* best = nullptr;
  double best_d2 = 0;
  const eng::Vec2 me = global_position();
  for (Node* n : const_cast<EvilDovvin*>(this)->ctx().tree().nodes_in_role("player")) {
    auto* p = dynamic_cast<Player*>(n);
    if (!p || p->is_queued_for_free() || p->is_dead()) continue;
    const eng::Vec2 pos = p->global_position();
    if (!in_forest(pos)) continue;
    const double d2 = (pos - me).length_squared();
    if (!best || d2 < best_d2) {
      best = p;
      best_d2 = d2;
    }
  }
  return best;
}

// --- Placement, blinks, the touch ---

void EvilDovvin::spawn_at_feet(eng::Vec2 f) {
  // A spot that cannot be cleared is refused silently: position, blink timer and guard all stay as
  // they were. On success the guard holds off the floor and chunk watchdogs while the body
  // settles.
  const eng::Vec2 g = _push_out_of_solid(safe_stand(f));
  if (!_is_clear_feet(g)) return;
  set_global_position(g - feet_offset_);
  velocity = {};
  since_blink_ = 0;
  guard_until_ = now() + EVIL_PLACEMENT_GUARD_SEC;
  send_state();
}

void EvilDovvin::_teleport_to_sim() {
  eng::Entity2D* target = _nearest_player();
  // The caller has already reset the blink timer, so without a target the next try comes a full
  // delay later.
  if (!target) return;
  const double old_x = feet().x;
  const double tx = target->global_position().x;
  const double limit = rng.randf_range(blink_min_px, blink_max_px);
  eng::Vec2 dest = _blink_target_along_ground(global_position(), tx, limit);
  // The forest is tested first, then the loaded chunks, and the second test sees any replacement
  // made by the first.
  for (bool test : {true, false}) {
    const bool outside = test ? !in_forest(dest) : !loaded(dest);
    if (!outside) continue;
    auto s = spot_for(dest.x);
    if (!s) {
      leave_world();
      return;
    }
    dest = *s;
  }
  // Less than half a pixel of progress means the walk was stuck, so a wider scan is tried toward a
  // surface spot near the target, or toward the target itself if there is none.
  if (std::abs(dest.x - old_x) < 0.5) {
    const auto s = spot_for(tx);
    dest = _nearest_valid_feet_toward(safe_stand(global_position()), s ? s->x : tx);
  }
  if (!_is_clear_feet(dest)) return;
  if (const int f = sign_of(dest.x - old_x); f != 0) set_facing(f);
  spawn_at_feet(dest);
  play_local(SFX_TELEPORT);
  ctx().net().rpc(*this, "cli_play_sfx", SFX_TELEPORT);
}

void EvilDovvin::_touch_attack() {
  eng::QueryFilter q{eng::HURTBOX_MASK, false, true, TOUCH_QUERY_MAX};
  std::vector<Player*> hit;
  // A contact may be a node deep inside a player, so the parents are climbed to find it. The list
  // keeps a player with several contacts from being hit twice in one step.
  for (const eng::PhysicsContact& c : ctx().physics().circle(global_position(), touch_radius_px, q))
    for (Node* n = c.collider; n; n = n->parent())
      if (auto* p = dynamic_cast<Player*>(n)) {
        if (std::find(hit.begin(), hit.end(), p) == hit.end()) hit.push_back(p);
        break;
      }
  if (hit.empty()) return;
  // The cooldown limits only the scream; damage goes out on every step in which a player is
  // touched.
  if (scream_cd_ <= 0) {
    play_local(SFX_SCREAM);
    ctx().net().rpc(*this, "cli_play_sfx", SFX_SCREAM);
    scream_cd_ = SCREAM_COOLDOWN;
  }
  for (Player* p : hit)
    if (p->owner_peer() != 0)
      ctx().net().rpc_to(p->owner_peer(), *p, "cli_receive_damage", EVIL_TOUCH_DAMAGE, eng::Vec2{});
}

void EvilDovvin::_physics_step(double dt) {
  if (world && !world->any_evil_chunk_loaded()) {
    leave_world();
    return;
  }
  const bool guarded = now() < guard_until_;
  // A fresh placement hangs just above the ground and is not yet on the floor. Without the guard,
  // the off-floor timer could move it again before it lands.
  if (!guarded) {
    if (is_on_floor()) {
      off_floor_ = 0;
    } else if ((off_floor_ += dt) >= off_ground_relocate_delay) {
      auto s = spot_for(feet().x);
      if (!s) {
        leave_world();
        return;
      }
      spawn_at_feet(*s);
      off_floor_ = 0;
      // This must follow `spawn_at_feet`, whose longer guard it replaces. It also applies when the
      // placement was refused, which spaces out the retries.
      guard_until_ = now() + EVIL_RELOCATION_GUARD_SEC;
      return;
    }
    if (!loaded(feet())) {
      auto s = spot_for(feet().x);
      if (!s) {
        leave_world();
        return;
      }
      spawn_at_feet(*s);
      guard_until_ = now() + EVIL_RELOCATION_GUARD_SEC;
      return;
    }
  }
  // The forest check ignores the guard and runs on its own interval.
  if ((since_biome_check_ += dt) >= biome_check_interval) {
    since_biome_check_ = 0;
    if (!in_forest(feet())) {
      auto s = spot_for(feet().x);
      if (!s) {
        leave_world();
        return;
      }
      spawn_at_feet(*s);
      velocity = {};
    }
  }
  // The drawn delay is kept for many blinks and changes only at this interval, not after each
  // blink.
  if ((since_delay_draw_ += dt) >= reroll_delay_every_sec) {
    blink_delay_ = rng.randf_range(delay_min_sec, delay_max_sec);
    since_delay_draw_ = 0;
  }
  if ((since_blink_ += dt) >= blink_delay_) {
    since_blink_ = 0;
    _teleport_to_sim();
    // The blink may have ended in `leave_world`; moving, touching or sending state must not follow
    // that.
    if (left_) return;
  }
  // Gravity is the only source of velocity here, so sideways movement comes from placements.
  // `move_and_slide` then refreshes the floor state that the next step's watchdog reads.
  if (!is_on_floor()) velocity.y += ctx().physics().default_gravity() * dt;
  move_and_slide();
  scream_cd_ = std::max(0.0, scream_cd_ - dt);
  _touch_attack();
  send_state();
}

// --- Every copy ---

void EvilDovvin::send_state() {
  // `host_copy_` is false until `ready`, so a placement made before that sends nothing.
  if (host_copy_ && is_inside_tree()) ctx().net().rpc(*this, "cli_set_state", global_position(), double(facing_));
}

void EvilDovvin::set_facing(int f) {
  facing_ = f < 0 ? -1 : 1;
  // The picture is mirrored for facing right, so unflipped it stands for facing left.
  sprite_->flip_h = facing_ > 0;
}

void EvilDovvin::play_local(int kind) {
  // An unknown kind selects no player and is ignored.
  eng::AudioPlayer2D* p = kind == SFX_TELEPORT ? teleport_ : (kind == SFX_SCREAM ? scream_ : nullptr);
  if (p && p->stream) p->play();
}

void EvilDovvin::cli_play_sfx(int kind) {
  // The host has already played the sound directly, so this check prevents it from playing twice
  // there.
  if (!host_copy_) play_local(kind);
}

void EvilDovvin::cli_set_state(eng::Vec2 pos, double face) {
  // The host's own position is the source and is never overwritten. A NaN or infinite value drops
  // the whole message, since it would otherwise end up in the node's position.
  if (host_copy_ || !std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(face)) return;
  set_global_position(pos);
  set_facing(face < 0 ? -1 : 1);
}

}  // namespace game::creatures
