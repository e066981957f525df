// The pearl's flight, the host's throw and landing, and the warp on the thrower's machine.
#include "game/interaction/pearl.hpp"

#include <cmath>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/physics/collision_object.hpp"
#include "engine/physics/physics_queries.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/interaction/world_sound.hpp"
#include "game/player/actor_reach.hpp"
#include "game/player/player.hpp"
#include "game/player/relay_limits.hpp"
#include "game/world_model/mining_tables.hpp"
#include "game/world_model/terrain.hpp"

namespace game::interaction {

using namespace world_model;

namespace {
// The lookup and the creation in projectiles() share this name, so a layer made once is found the
// next time.
constexpr const char* PROJECTILES = "Projectiles";
// One NaN or infinite component fails the whole vector. Coordinates from other peers pass through
// here before they reach a position or a cell lookup.
bool finite(eng::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

// ---------------------------------------------------------------------------------------------------------
// The pearl object

void VorblitePearl::fixed_update(double dt) {
  // end_at only queues the removal, so another step may still come; this test keeps `landed` from
  // being emitted twice.
  if (ended_) return;
  age += dt;
  // Gravity is applied before the move. With gravity 1000, dt 0.1 and velocity.y -300, the speed
  // becomes -200 and the pearl rises 20 px in this step.
  velocity.y += ctx().physics().default_gravity() * dt;
  const eng::Vec2 from = global_position(), to = from + velocity * dt;
  // The ray covers the whole path of the step, so a fast pearl cannot jump over a thin tile
  // between two positions.
  const auto hit = ctx().physics().ray(from, to, eng::QueryFilter{eng::TERRAIN_MASK, true, false, 1});
  if (hit) {
    end_at(hit->position);
    return;
  }
  // Adds a world-space step to a local position, which holds as long as the parent is neither
  // rotated nor scaled.
  position = position + (to - from);
  // Running out of lifetime counts as a landing too: the host then looks for a spot from the point
  // in mid-air.
  if (age >= max_lifetime) end_at(global_position());
}

// The pearl is moved to the end point first, and the signal goes out before the object is queued
// for removal. Look-alikes stay silent, so one flight gives one landing.
void VorblitePearl::end_at(eng::Vec2 p) {
  ended_ = true;
  position = position + (p - global_position());
  if (!visual_only) landed.emit(p, pearl_id);
  free_later();
}

void VorblitePearl::draw(eng::DrawList& d) { d.circle({0, 0}, PEARL_DRAW_RADIUS_PX, {0.55f, 0.2f, 0.85f, 1}); }

// ---------------------------------------------------------------------------------------------------------
// The facet

void Pearl::register_rpcs(eng::RpcPart<Pearl>& t) {
  using eng::RpcMode, eng::Transfer;
  const eng::RpcSpec local_u{RpcMode::AnyPeer, true, Transfer::Unreliable};
  t.bind_call<eng::Vec2, int>("srv_request_throw_pearl", {RpcMode::AnyPeer, false, Transfer::Reliable, PEARL_THROWS_PER_SEC},
                              [](Pearl& p, eng::Vec2 target, int pid) { p.srv_request_throw_pearl(target, pid); });
  t.bind_call<int, eng::Vec2, eng::Vec2, double>(
      "cli_spawn_pearl_proxy", local_u,
      [](Pearl& p, int id, eng::Vec2 s, eng::Vec2 v, double life) { p.cli_spawn_pearl_proxy(id, s, v, life); });
  t.bind_call<>("cli_consume_selected_pearl_if_any", local_u, [](Pearl& p) { p.cli_consume_selected_pearl_if_any(); });
  t.bind_call<eng::Vec2>("cli_force_warp_self", local_u, [](Pearl& p, eng::Vec2 pos) { p.cli_force_warp_self(pos); });
  t.bind_call<eng::Vec2>("cli_play_teleport_fx", local_u, [](Pearl& p, eng::Vec2 pos) { p.cli_play_teleport_fx(pos); });
}

// The tree test comes first, so outside the tree the answer is false without asking for the
// context.
bool Pearl::is_host() const { return world_.is_inside_tree() && world_.ctx().net().is_server(); }

eng::Entity2D& Pearl::projectiles() {
  if (auto* p = dynamic_cast<eng::Entity2D*>(world_.find(PROJECTILES))) return *p;
  return *world_.make_child<eng::Entity2D>(PROJECTILES);
}

// The fields are set before add(), because ready() copies initial_velocity into the velocity that
// the flight uses. The parent owns the pearl; the returned pointer does not.
VorblitePearl* Pearl::make_pearl(eng::PeerId owner, int id, eng::Vec2 start, eng::Vec2 velocity, double lifetime,
                                 bool visual_only) {
  auto pearl = std::make_unique<VorblitePearl>();
  pearl->owner_pid = owner;
  pearl->pearl_id = id;
  pearl->initial_velocity = velocity;
  pearl->max_lifetime = lifetime;
  pearl->visual_only = visual_only;
  eng::Entity2D& parent = projectiles();
  // With the parent at (100, 0), a start at (130, 50) becomes the local position (30, 50).
  pearl->position = start - parent.global_position();
  return parent.add(std::move(pearl));
}

// The throw sound plays here without waiting for the host. The result says only that the request
// was sent, not that a pearl will fly.
bool Pearl::_request_throw_pearl(eng::Vec2 target) {
  eng::Net& net = world_.ctx().net();
  if (eng::Entity2D* me = hooks.live_player ? hooks.live_player(net.unique_id()) : nullptr)
    play_sound_at(world_, assets_, THROW, me->global_position(), PEARL_SOUND_DB);
  net.call_host(world_, "srv_request_throw_pearl", target, int(net.unique_id()));
  return true;
}

void Pearl::srv_request_throw_pearl(eng::Vec2 target, int) {
  if (!is_host() || !finite(target)) return;
  eng::Net& net = world_.ctx().net();
  const eng::PeerId s = net.rpc_sender();
  const eng::PeerId thrower = s == 0 ? eng::SERVER_PEER : s;  // never the id the request names
  // A pearl may be aimed anywhere; it flies from the thrower.
  eng::Entity2D* p = game::actor_in_reach(hooks.live_player, thrower, target, game::ANY_REACH_PX).player;
  if (!p) return;
  // Entries leave _pearls when their landing is handled, so each landing gives its thrower a place
  // back.
  int flying = 0;
  for (const auto& [id, f] : _pearls) flying += f.thrower == thrower;
  if (flying >= PEARLS_IN_FLIGHT_MAX) return;
  const eng::Vec2 start = p->global_position();
  const eng::Vec2 d = target - start;
  const double len = std::hypot(d.x, d.y);
  // An offset of (30, 40) has length 50 and gives the direction (0.6, 0.8). Aiming exactly at the
  // own position gives a zero direction, and just the upward part of the throw remains.
  const eng::Vec2 dir = len > 0 ? d * (1.0 / len) : eng::Vec2{};
  const eng::Vec2 velocity = dir * PEARL_THROW_SPEED + eng::Vec2{0, -PEARL_UP_THROW};
  const int id = _pearl_seq++;
  VorblitePearl* pearl = make_pearl(thrower, id, start, velocity, PEARL_MAX_LIFETIME_S, false);
  pearl->landed.connect([this](eng::Vec2 at, int pid) { _on_pearl_landed(at, pid); }, world_.lifetime());
  // The landing handler ignores ids that have no record here, so the record must exist before the
  // pearl can land.
  _pearls[id] = {thrower, pearl->ref_as<VorblitePearl>()};
  net.rpc(world_, "cli_spawn_pearl_proxy", id, start, velocity, PEARL_MAX_LIFETIME_S);
  // The pearl is taken from the hotbar only after the host has accepted the throw; a refused
  // request costs nothing.
  net.rpc_to(thrower, world_, "cli_consume_selected_pearl_if_any");
}

bool Pearl::_cell_is_solid(Cell c) const {
  const eng::TileLayer* g = terrain_.ground();
  return g && g->cell_source(c) >= 0;
}

std::optional<eng::Vec2> Pearl::_find_safe_teleport_pos(eng::Vec2 landing) const {
  const eng::TileLayer* g = terrain_.ground();
  if (!g || !finite(landing)) return std::nullopt;
  Cell c = g->world_to_cell(landing);
  // y grows downward. A landing in (5, 10) with tiles at rows 8 to 10 climbs to (5, 7); the tile
  // right below then stops the second loop at once.
  for (int i = 0; i < SAFE_SPOT_MAX_STEPS && _cell_is_solid(c); ++i) --c.y;
  // When no floor turns up within the step limit, the cell in open air is still accepted if it
  // passes the bounds below.
  for (int i = 0; i < SAFE_SPOT_MAX_STEPS && !_cell_is_solid({c.x, c.y + 1}); ++i) ++c.y;
  // Still inside a tile after 40 cells, beyond the right edge, or down in the abyss: no safe spot.
  if (_cell_is_solid(c)) return std::nullopt;
  if (chunk_index_for_cell_x(c.x) >= terrain_.state().max_right_chunks) return std::nullopt;
  const eng::Vec2 centre = g->cell_to_world(c);
  if (centre.y > Player::ABYSS_Y) return std::nullopt;
  return centre;
}

// Taking the record out first makes each landing count once. Without a safe spot nobody moves, but
// the effect still plays near the raw landing point.
void Pearl::_on_pearl_landed(eng::Vec2 pos, int pearl_id) {
  const auto it = _pearls.find(pearl_id);
  if (it == _pearls.end()) return;
  const eng::PeerId thrower = it->second.thrower;
  _pearls.erase(it);
  const std::optional<eng::Vec2> spot = _find_safe_teleport_pos(pos);
  const eng::Vec2 target = (spot ? *spot : pos) - eng::Vec2{0, SAFE_SPOT_RAISE_PX};
  eng::Net& net = world_.ctx().net();
  // The thrower may have gone during the flight, so it is looked up again. Both the host's copy
  // and the thrower's own machine are moved.
  if (spot && hooks.live_player && hooks.live_player(thrower)) {
    _force_server_warp(thrower, target);
    net.rpc_to(thrower, world_, "cli_force_warp_self", target);
  }
  net.rpc(world_, "cli_play_teleport_fx", target);
}

namespace {
void warp(eng::Entity2D& body, eng::Vec2 pos) {
  auto* p = dynamic_cast<Player*>(&body);
  // The old place is kept before the move, because the fall reset needs to know where the player
  // came from.
  const eng::Vec2 before = body.global_position();
  body.position = body.position + (pos - before);
  if (p) p->reset_fall_state_after_teleport(before);
}
}  // namespace

void Pearl::_force_server_warp(eng::PeerId pid, eng::Vec2 pos) {
  if (eng::Entity2D* p = hooks.live_player ? hooks.live_player(pid) : nullptr) warp(*p, pos);
}

void Pearl::cli_spawn_pearl_proxy(int id, eng::Vec2 start, eng::Vec2 velocity, double lifetime) {
  // The host already flies the real pearl and needs no look-alike.
  if (is_host() || !finite(start) || !finite(velocity) || !std::isfinite(lifetime)) return;
  // The clamp keeps a received lifetime from holding the look-alike longer than a real pearl may
  // last.
  make_pearl(0, id, start, velocity, std::clamp(lifetime, 0.0, PEARL_MAX_LIFETIME_S), true);
}

void Pearl::cli_consume_selected_pearl_if_any() {
  if (hooks.consume_selected_pearl) hooks.consume_selected_pearl();
}

void Pearl::cli_force_warp_self(eng::Vec2 pos) {
  if (!finite(pos)) return;
  eng::Entity2D* me = hooks.live_player ? hooks.live_player(world_.ctx().net().unique_id()) : nullptr;
  if (!me) return;
  warp(*me, pos);
  // Without this reset the camera would glide across the whole distance of the warp.
  if (auto* p = dynamic_cast<Player*>(me); p && p->cam) p->cam->reset_smoothing();
}

void Pearl::cli_play_teleport_fx(eng::Vec2 pos) {
  // Each machine draws its own variant, so two peers may hear different sounds for the same
  // landing.
  const std::string_view path = world_.ctx().rng().randi_range(0, 1) == 0 ? TELEPORT_1 : TELEPORT_2;
  play_sound_at(world_, assets_, path, pos, PEARL_SOUND_DB);
}

}  // namespace game::interaction
