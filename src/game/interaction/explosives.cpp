// Lighting, fuses, detonations, blast damage and the explosion sounds.
#include "game/interaction/explosives.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/scene/timer.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/interaction/breaking.hpp"
#include "game/interaction/interaction_state.hpp"
#include "game/interaction/tile_edits.hpp"
#include "game/interaction/world_sound.hpp"
#include "game/player/actor_reach.hpp"
#include "game/player/damage.hpp"
#include "game/player/relay_limits.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/terrain.hpp"

namespace game::interaction {

using namespace world_model;

namespace {
// The host decides each explosion and the peers only play its sounds. A click becomes a request,
// handled directly on the host or sent to it, and the host checks tile and reach again before it
// lights a fuse or sets off a crystal. Lit charges wait in a list that the tick counts down, and a
// blast that meets more dynamite adds to the same list, which is how chains spread. Breaking goes
// through the shared break code, and damage is worked out from distance afterwards. Explosion
// sounds are gathered for a short window and played as one.
constexpr std::array<std::string_view, 4> EXPLOSIONS{EXPLOSION_1, EXPLOSION_2, EXPLOSION_3, EXPLOSION_4};
}  // namespace

// Damage and push fall off linearly. With base 6, strength 900 and radius 100, a target 50 away
// gets fall 0.5, so 3 damage and a push of length 450. At exactly the radius fall is 0, yet the
// target still takes the minimum of 1, with no push.
std::optional<BlastHit> blast_hit_at(eng::Vec2 centre, eng::Vec2 at, double radius, int base, double strength) {
  const eng::Vec2 d = at - centre;
  const double dist = std::hypot(d.x, d.y);
  // The negated test also turns away a NaN distance, which a plain `dist > radius` would let
  // through. The radius test keeps the division below from dividing by zero.
  if (!(dist <= radius) || radius <= 0) return std::nullopt;
  const double fall = (radius - dist) / radius;
  BlastHit hit;
  // The small subtraction stops ceil from adding a point when rounding leaves the product a hair
  // above a whole number.
  hit.damage = std::max(1, int(std::ceil(base * fall - 1e-9)));
  // Dividing by dist makes d a unit vector, so a target at the very centre must skip this line and
  // keep the default push.
  if (dist > 0) hit.push = d * (strength * fall / dist);
  return hit;
}

// The names bound here are the strings that the click handler and the host's broadcasts send, so
// both sides must change together.
void Explosives::register_rpcs(eng::RpcPart<Explosives>& t) {
  using eng::RpcMode, eng::Transfer;
  const eng::RpcSpec to_host_r{RpcMode::AnyPeer, false, Transfer::Reliable, CLICK_REQUESTS_PER_SEC};
  const eng::RpcSpec local_u{RpcMode::AnyPeer, true, Transfer::Unreliable};
  t.bind_call<eng::Vec2i, int>("srv_request_ignite_dynamite", to_host_r,
                               [](Explosives& e, eng::Vec2i c, int item) { e.srv_request_ignite_dynamite(c, item); });
  t.bind_call<eng::Vec2i>("srv_request_explode_crystal", to_host_r,
                          [](Explosives& e, eng::Vec2i c) { e.srv_request_explode_crystal(c); });
  t.bind_call<eng::Vec2i, double, eng::Vec2, bool>(
      "cli_on_dynamite_lit", local_u,
      [](Explosives& e, eng::Vec2i c, double fuse, eng::Vec2 centre, bool chain) {
        e.cli_on_dynamite_lit(c, fuse, centre, chain);
      },
      false);
  t.bind_call<eng::Vec2>("cli_on_explosion", local_u, [](Explosives& e, eng::Vec2 c) { e.cli_on_explosion(c); });
}

bool Explosives::is_host() const { return world_.is_inside_tree() && world_.ctx().net().is_server(); }

eng::Vec2 Explosives::cell_centre(Cell c) const { return breaking_._cell_world_center(c); }

// Source and atlas coordinates must both match, and without a ground layer no cell holds anything.
bool Explosives::holds(Cell c, AtlasCoords ac) const {
  const eng::TileLayer* g = terrain_.ground();
  return g && g->cell_source(c) == SRC && g->cell_atlas(c) == ac;
}

bool Explosives::_is_dynamite_cell(Cell c) const { return holds(c, T_DYNAMITE); }
bool Explosives::_is_crystal_cell(Cell c) const { return holds(c, T_VORBLE_CRYSTAL); }

// ---------------------------------------------------------------------------------------------------------
// Clicks

bool Explosives::on_world_click(eng::Vec2 mouse_world) {
  // An open modal leaves the click unhandled, before any hook or tile is looked at.
  if (hooks.modal_open && hooks.modal_open()) return false;
  const Cell c = breaking_._world_to_cell(mouse_world);
  if (hooks.anchor_click && hooks.anchor_click(c)) return true;
  const int item = hooks.selected_item ? hooks.selected_item() : int(ITEM_NONE);
  // A pearl click that its hook declines falls through to the tile rules below.
  if (item == ITEM_VORBLITE_PEARL && hooks.pearl_click && hooks.pearl_click(mouse_world)) return true;
  eng::Net& net = world_.ctx().net();
  if (item == ITEM_LIGHTER && _is_dynamite_cell(c)) {
    // The host calls the check with its own peer id while a client sends the request, so both pass
    // the same tests. The click counts as handled either way, even if the host later refuses it.
    if (net.is_server())
      _server_request_ignite(net.unique_id(), c, ITEM_LIGHTER);
    else
      net.call_host(world_, "srv_request_ignite_dynamite", c, int(ITEM_LIGHTER));
    return true;
  }
  // A crystal needs no particular item, unlike dynamite, which asks for the lighter.
  if (_is_crystal_cell(c)) {
    if (net.is_server())
      _server_request_explode_crystal(net.unique_id(), c);
    else
      net.call_host(world_, "srv_request_explode_crystal", c);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------------------
// Requests and fuses (host)

void Explosives::srv_request_ignite_dynamite(Cell c, int item) {
  if (!is_host()) return;
  const eng::PeerId s = world_.ctx().net().rpc_sender();
  // A sender of 0 stands for a call made by the host itself, so it is mapped to the host's peer
  // id.
  _server_request_ignite(s == 0 ? eng::SERVER_PEER : s, c, item);
}

void Explosives::srv_request_explode_crystal(Cell c) {
  if (!is_host()) return;
  const eng::PeerId s = world_.ctx().net().rpc_sender();
  _server_request_explode_crystal(s == 0 ? eng::SERVER_PEER : s, c);
}

void Explosives::_server_request_ignite(eng::PeerId actor, Cell c, int item) {
  // The tile is tested again here because it may have changed between the click on a client and
  // the request's arrival.
  if (!is_host() || item != ITEM_LIGHTER || !_is_dynamite_cell(c)) return;
  const double reach = game::cells_reach_px(BREAK_REACH_CELLS);
  if (!game::actor_in_reach(hooks.live_player, actor, breaking_._cell_world_center(c), reach)) return;
  _server_ignite_dynamite(c, DYN_FUSE_SEC);
  _consume_lighter_for(actor);
}

void Explosives::_server_request_explode_crystal(eng::PeerId actor, Cell c) {
  if (!is_host() || !_is_crystal_cell(c)) return;
  const double reach = game::cells_reach_px(BREAK_REACH_CELLS);
  if (!game::actor_in_reach(hooks.live_player, actor, breaking_._cell_world_center(c), reach)) return;
  _server_detonate_crystal(c);
}

// Wear is applied on the machine of the player who lit the fuse: a direct call when that is the
// host, otherwise a message to that one peer.
void Explosives::_consume_lighter_for(eng::PeerId pid) {
  eng::Net& net = world_.ctx().net();
  if (pid == net.unique_id())
    breaking_.cli_consume_lighter_durability();
  else
    net.rpc_to(pid, world_, "cli_consume_lighter_durability");
}

std::optional<double> Explosives::fuse_left(Cell c) const {
  for (const auto& [cell, left] : _lit_dynamite)
    if (cell == c) return left;
  return std::nullopt;
}

void Explosives::_server_ignite_dynamite(Cell c, double fuse_sec, bool by_chain) {
  // A charge already burning keeps its first fuse. One with 0.5 s left that a second blast reaches
  // still goes off in 0.5 s and is not announced again.
  if (!is_host() || fuse_left(c)) return;
  _lit_dynamite.emplace_back(c, fuse_sec);
  world_.ctx().net().rpc(world_, "cli_on_dynamite_lit", c, fuse_sec, cell_centre(c), by_chain);
}

void Explosives::_tick_dynamite(double dt) {
  if (!is_host() || _lit_dynamite.empty()) return;
  // Due cells are copied out before anything detonates, because a blast can append to the lit list
  // and that would invalidate the iterators of a loop still running over it.
  std::vector<Cell> due;
  for (auto& [cell, left] : _lit_dynamite) {
    left -= dt;
    if (left <= 0) due.push_back(cell);
  }
  if (due.empty()) return;
  std::erase_if(_lit_dynamite, [](const auto& e) { return e.second <= 0; });
  // Charges lit by these detonations join the list and count down from the next frame.
  for (const Cell c : due) _server_detonate_dynamite(c);
}

// ---------------------------------------------------------------------------------------------------------
// Detonations (host)

void Explosives::_server_detonate_blast(Cell c, const std::vector<Cell>& spare, int reach) {
  if (!is_host()) return;
  world_.ctx().net().rpc(world_, "cli_on_explosion", cell_centre(c));
  // The centre is broken on its own first, and the loop below then skips it.
  breaking_._server_break_cell(c, eng::SERVER_PEER, ITEM_NONE, true);
  // Column by column from the left, each from the top.
  for (int x = c.x - reach; x <= c.x + reach; ++x)
    for (int y = c.y - reach; y <= c.y + reach; ++y) {
      const Cell at{x, y};
      // A reach of 1 covers a 3 by 3 square, less the centre and the spared cells.
      if (at == c || std::find(spare.begin(), spare.end(), at) != spare.end()) continue;
      // Dynamite in the square is lit, not broken. Its random short fuse makes a chain run on over
      // several ticks instead of recursing within this call.
      if (_is_dynamite_cell(at)) {
        _server_ignite_dynamite(at, rng_.randf_range(DYN_CHAIN_MIN, DYN_CHAIN_MAX), true);
        continue;
      }
      if (breaking_._cell_is_breakable(at)) breaking_._server_break_cell(at, eng::SERVER_PEER, ITEM_NONE);
    }
}

void Explosives::_server_detonate_dynamite(Cell c) {
  _server_detonate_blast(c, {}, DYN_RADIUS_CELLS);
  // Damage depends on distance alone, so tiles between the centre and a player give no shelter.
  _server_apply_explosion_damage(cell_centre(c), DYN_RADIUS_PX, BLAST_BASE_DAMAGE, BLAST_BASE_PUSH);
}

void Explosives::_server_detonate_crystal(Cell c) {
  if (!is_host()) return;
  // Rows grow downwards, so a crystal at (10, 20) rests on (10, 21).
  const Cell support{c.x, c.y + 1};
  const bool was_stone = holds(support, T_STONE);
  // The spare list only keeps the square's loop off the support. The protected set covers breaks
  // that reach it another way, and it must be cleared after the blast or the cell would stay
  // unbreakable.
  st_._protected_cells.insert(support);
  _server_detonate_blast(c, {support}, CRYSTAL_BREAK_RADIUS_CELLS);
  st_._protected_cells.erase(support);
  _server_apply_explosion_damage(cell_centre(c), CRYSTAL_DAMAGE_RADIUS_PX, BLAST_BASE_DAMAGE, BLAST_BASE_PUSH);
  // The stone noted before the blast is put back if the support no longer holds it.
  if (was_stone && !holds(support, T_STONE)) breaking_.edits().broadcast_set_cell(support, T_STONE);
}

void Explosives::_server_apply_explosion_damage(eng::Vec2 centre, double radius, int base, double strength) {
  if (!is_host()) return;
  if (hooks.players)
    for (eng::Entity2D* p : hooks.players()) {
      const std::optional<BlastHit> hit = blast_hit_at(centre, p->global_position(), radius, base, strength);
      if (hit) send_damage(*p, hit->damage, hit->push);
    }
  // Creatures get the raw blast values, not a finished hit, so the hook applies them to each
  // creature itself.
  if (hooks.hurt_creatures) hooks.hurt_creatures(centre, radius, base, strength);
}

// ---------------------------------------------------------------------------------------------------------
// Every peer

void Explosives::cli_on_dynamite_lit(Cell, double, eng::Vec2 centre, bool by_chain) {
  // Only a fuse lit by hand is heard; one lit by a blast stays silent.
  if (!by_chain) play_sound_at(world_, assets_, FUSE, centre, FUSE_SOUND_DB);
}

void Explosives::cli_on_explosion(eng::Vec2 centre) {
  // A single NaN or infinite position would spoil the mean of the whole bucket.
  if (std::isfinite(centre.x) && std::isfinite(centre.y)) _queue_boom(centre);
}

void Explosives::_queue_boom(eng::Vec2 pos) {
  boom_bucket_.push_back(pos);
  // Only the first explosion starts the timer. Later ones join without extending the wait, so a
  // long chain can't keep putting off the sound.
  if (boom_bucket_.size() > 1) return;
  if (!boom_timer_) {
    auto timer = std::make_unique<eng::Timer>("BoomBucket", BOOM_BUCKET_SEC, true);
    // The world takes ownership of the timer and the member only points at it, so later buckets
    // reuse the same one.
    boom_timer_ = world_.add(std::move(timer));
    boom_timer_->timeout.connect([this] { _flush_boom_bucket(); }, world_.lifetime());
  }
  boom_timer_->start(BOOM_BUCKET_SEC);
}

void Explosives::_flush_boom_bucket() {
  const int n = int(boom_bucket_.size());
  if (n == 0) return;
  eng::Vec2 mean{};
  for (const eng::Vec2& p : boom_bucket_) mean = mean + p;
  // Booms at (0, 0) and (100, 0) are heard once at (50, 0), with the gain chosen from the count of
  // 2.
  mean = mean * (1.0 / n);
  // The bucket must be emptied here: the next explosion starts the timer only if it is the first
  // one in.
  boom_bucket_.clear();
  const std::string_view path = EXPLOSIONS[size_t(rng_.randi_range(0, int64_t(EXPLOSIONS.size()) - 1))];
  play_sound_at(world_, assets_, path, mean, explosion_gain_db(n));
}

}  // namespace game::interaction
