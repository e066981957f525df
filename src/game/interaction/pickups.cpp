// Dropped items on the host and on every peer, and the pickup objects that drift and ask.
#include "game/interaction/pickups.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/scene/timer.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/player/actor_reach.hpp"
#include "game/player/player.hpp"
#include "game/player/relay_limits.hpp"
#include "game/world_model/art.hpp"
#include "game/world_model/asset_caches.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/terrain.hpp"
#include "game/world_model/world_assets.hpp"

namespace game::interaction {

using namespace world_model;

namespace {

// The meta of unit i of a drop: a record stands for every unit's (a box, a tool), a list gives each its own.
std::vector<eng::Record> meta_list(const eng::Record& meta, int64_t units) {
  // The result can be shorter than `units`, and is empty when the meta is neither a record nor a
  // list. Callers use an empty record for an index past its end.
  std::vector<eng::Record> out;
  if (meta.is_object()) {
    out.push_back(meta);
  } else if (meta.is_array()) {
    for (const auto& m : meta) {
      if (int64_t(out.size()) >= units) break;
      // An entry that is no record becomes an empty one instead of being skipped, so the later
      // entries keep their unit's index. Five entries for three units give three.
      out.push_back(m.is_object() ? m : eng::Record::object());
    }
  }
  return out;
}

}  // namespace

// --- The pickup object -------------------------------------------------------------------------------

Pickup::Pickup(Pickups& owner, int64_t pid, int item, eng::Record m)
    : eng::Entity2D("Pickup_" + std::to_string(pid)), item_id(item), pickup_id(pid), meta(std::move(m)), owner_(owner) {}

void Pickup::enter_tree() {
  join_role("pickup");
  // The delay is read here, so a change to magnet_delay after the pickup has entered the tree has
  // no effect on the countdown.
  magnet_cd_ = magnet_delay;
}

// A pickup is in one of three situations: waiting for the host's answer, coasting because there is
// no player, or drifting with a player to follow. The first two return early, so only the last can
// send a request.
void Pickup::fixed_update(double dt) {
  age_ += dt;
  if (bump_age_) {
    *bump_age_ += dt;
    // This is the length of the bump in draw(): 0.06 s of growing and 0.12 s of shrinking.
    if (*bump_age_ > 0.18) bump_age_.reset();
  }
  // A negative value means that no request is open. While one is, the pickup neither moves nor
  // asks again, which limits it to one request per wait.
  if (waiting_for_ >= 0) {
    waiting_for_ += dt;
    // No removal came: the request or its answer was lost, or the host refused. Float again.
    if (waiting_for_ >= PICKUP_ACK_TIMEOUT_SEC) {
      waiting_for_ = -1;
      visible = true;
    }
    return;
  }
  eng::Entity2D* player = owner_.own_player();
  if (!player || player->is_queued_for_free()) {
    // The damping does not depend on the step length: after 0.5 s a hundredth of the speed is
    // left, after 1 s a ten-thousandth, however many steps that took.
    velocity = velocity * std::pow(0.0001, dt);
    position = position + velocity * dt;
    return;
  }
  // The countdown runs only on steps with a player and no open request.
  magnet_cd_ = std::max(0.0, magnet_cd_ - dt);
  const eng::Vec2 to = player->global_position() - global_position();
  const double d = to.length();
  // The lower bound on d keeps the division below away from zero when the pickup sits exactly on
  // the player.
  if (magnet_cd_ <= 0 && d < magnet_radius && d > 1e-6) {
    // This is full speed toward the player: an offset of (30, 40) at distance 50 with a top speed
    // of 100 gives (60, 80).
    const eng::Vec2 want = to * (max_speed / d);
    const eng::Vec2 diff = want - velocity;
    const double step = accel * dt;
    // The velocity turns toward the wanted one by at most accel * dt. Snapping when the rest is no
    // larger than that prevents overshoot, and also avoids dividing by a zero difference.
    velocity = diff.length() <= step ? want : velocity + diff * (step / diff.length());
  } else {
    velocity = velocity * std::pow(0.0001, dt);
  }
  position = position + velocity * dt;
  // d was measured before this step's move, and the magnet delay does not hold the request back.
  // It comes last because on the host the answer can queue this object for removal within the
  // call.
  if (d < PICKUP_ASK_RADIUS_PX) owner_._request_server_pickup(*this);
}

void Pickup::_bump_if_full() {
  // A running bump is not restarted: a full player standing nearby leads here on every step, and
  // resetting the age each time would hold the animation at its start.
  if (!bump_age_) bump_age_ = 0.0;
}

// Hides the pickup as if it were taken, but keeps the object: either cli_despawn_pickup removes it
// or the timeout in fixed_update shows it again.
void Pickup::_hold_for_answer() {
  waiting_for_ = 0;
  visible = false;
  velocity = {};
}

void Pickup::draw(eng::DrawList& d) {
  double s = 0.6;
  if (bump_age_) {
    const double t = *bump_age_;
    // The scale goes from 0.6 to 0.7 at t = 0.06 and back to 0.6 at t = 0.18; at t = 0.12 it is
    // about 0.67.
    s = t < 0.06 ? 0.6 + 0.1 * std::sin(t / 0.06 * M_PI / 2) : 0.7 - 0.1 * (1 - std::cos((t - 0.06) / 0.12 * M_PI / 2));
  }
  // The spawn bob: up in the first half of the bob's time, back down in the second.
  double lift = 0;
  // The lift changes the picture and not the position, so the distances for magnet and pickup are
  // unaffected. A float_time of 0 fails the test and is never divided by.
  if (age_ < float_time) lift = float_up * std::sin(age_ / float_time * M_PI);
  if (texture) {
    const eng::Vec2 size{texture->width() * s, texture->height() * s};
    d.texture(texture, {{-size.x / 2, -size.y / 2 - lift}, size});
  } else {
    const double side = 40 * s;
    d.rect({{-side / 2, -side / 2 - lift}, {side, side}}, eng::Color{0.8, 0.8, 0.8, 1});
  }
}

// --- The facet ---------------------------------------------------------------------------------------

void Pickups::register_rpcs(eng::RpcPart<Pickups>& t) {
  using eng::RpcMode, eng::Transfer;
  const eng::RpcSpec local_r{RpcMode::AnyPeer, true, Transfer::Reliable};
  const eng::RpcSpec local_u{RpcMode::AnyPeer, true, Transfer::Unreliable};
  t.bind_call<int64_t, int64_t, eng::Vec2, eng::Vec2i, int64_t, eng::Record>(
      "cli_spawn_pickup", local_r,
      [](Pickups& p, int64_t pid, int64_t item, eng::Vec2 pos, eng::Vec2i ac, int64_t alt, const eng::Record& meta) {
        p.cli_spawn_pickup(pid, item, pos, ac, alt, meta);
      },
      eng::Record::object());
  t.bind_call<int64_t>("cli_despawn_pickup", local_r, [](Pickups& p, int64_t pid) { p.cli_despawn_pickup(pid); });
  t.bind_call<int64_t, int64_t>(
      "srv_request_pickup", {RpcMode::AnyPeer, false, Transfer::Unreliable, PICKUP_REQUESTS_PER_SEC}, [](Pickups& p, int64_t pid, int64_t by) { p.srv_request_pickup(pid, by); },
      int64_t(-1));
  // A lost grant or drop would destroy an item: both travel reliably.
  t.bind_call<int64_t, int64_t, eng::Record>(
      "cli_give_item_with_meta_hotbar_first", local_r,
      [](Pickups& p, int64_t item, int64_t n, const eng::Record& meta) {
        p.cli_give_item_with_meta_hotbar_first(item, n, meta);
      });
  // This one may get lost: it costs a sound, not an item.
  t.bind_call<>("cli_play_pickup", local_u, [](Pickups& p) { p.cli_play_pickup(); });
  t.bind_call<int64_t, int64_t, eng::Record>(
      "cli_drop_refused", local_r,
      [](Pickups& p, int64_t item, int64_t n, const eng::Record& meta) { p.cli_drop_refused(item, n, meta); });
  t.bind_call<int64_t, int64_t, eng::Vec2, eng::Record>(
      "srv_request_drop", {RpcMode::AnyPeer, false, Transfer::Reliable, DROP_REQUESTS_PER_SEC, true},
      [](Pickups& p, int64_t item, int64_t n, eng::Vec2 pos, const eng::Record& meta) {
        p.srv_request_drop(item, n, pos, meta);
      },
      eng::Record());
}

// A sender of 0 means that the method was called directly on this machine and not by a remote
// peer; it then counts as the host.
eng::PeerId Pickups::actor() const {
  const eng::PeerId s = world_.ctx().net().rpc_sender();
  return s == 0 ? eng::SERVER_PEER : s;
}

eng::Entity2D& Pickups::pickup_layer() {
  if (auto* layer = dynamic_cast<eng::Entity2D*>(world_.find(PICKUPS_LAYER_NAME))) return *layer;
  return world_;
}

bool Pickups::_cake_nearby(eng::Vec2 pos, double radius) const {
  for (const auto& [id, r] : server_pickups_)
    if (r.item_id == ITEM_CAKE && (r.pos - pos).length() <= radius) return true;
  return false;
}

// Gives the new id, or -1 when this machine is not the host or a cake is refused. Callers must
// check for -1 before they file anything under the id.
int64_t Pickups::_server_spawn_pickup(int item_id, eng::Vec2 pos, AtlasCoords ac, int alt,
                                      const eng::Record& options) {
  eng::Context& ctx = world_.ctx();
  if (!ctx.net().is_server()) return -1;
  eng::Record meta = eng::Record::object();
  if (options.is_object())
    if (auto it = options.find("meta"); it != options.end() && it->is_object()) meta = *it;
  const std::string reason = eng::rec::get_text(options, "reason", "seed");
  if (item_id == ITEM_CAKE) {
    const bool bypass = eng::rec::get_bool(options, "bypass_cake_ban", false);
    // Rounds down, not toward zero: a small negative x belongs to column -1, where a plain cast
    // would put it into column 0.
    const int column = int(std::floor(pos.x / CELL_SIZE_PX));
    // With no column list attached, the ban does not apply.
    if (!bypass && collected_cake_columns &&
        std::find(collected_cake_columns->begin(), collected_cake_columns->end(), column) !=
            collected_cake_columns->end()) {
      ctx.log().trace("[CAKE] Blocked respawn at column " + std::to_string(column) + " (reason=" + reason + ")");
      return -1;
    }
    if (!eng::rec::get_bool(options, "bypass_cake_nearby", false) && _cake_nearby(pos)) {
      ctx.log().trace("[CAKE] Skipped: nearby cake exists");
      return -1;
    }
  }
  const int64_t id = next_pickup_id_++;
  PickupRecord r;
  r.id = id;
  r.item_id = item_id;
  r.pos = pos;
  r.ac = ac;
  r.alt = alt;
  r.meta = meta;
  // This record, not the object on screen, decides whether a pickup still exists when someone asks
  // for it.
  server_pickups_[id] = r;
  ctx.net().rpc(world_, "cli_spawn_pickup", id, int64_t(item_id), pos, ac, int64_t(alt), meta);
  return id;
}

// Any removal of a cake by the host marks its column as collected, whether a player took it or the
// cactus cull removed it.
void Pickups::_server_despawn_pickup(int64_t pid) {
  eng::Context& ctx = world_.ctx();
  if (!ctx.net().is_server()) return;
  if (auto it = server_pickups_.find(pid); it != server_pickups_.end()) {
    if (it->second.item_id == ITEM_CAKE && collected_cake_columns && collected_cake_cells) {
      const Cell cell = terrain_.ground() ? terrain_.ground()->world_to_cell(it->second.pos)
                                          : world_model::world_to_cell(it->second.pos);
      if (std::find(collected_cake_columns->begin(), collected_cake_columns->end(), cell.x) ==
          collected_cake_columns->end())
        collected_cake_columns->push_back(cell.x);
      const auto& surf = terrain_.state().last_surface_y_for_x;
      const auto s = surf.find(cell.x);
      // The remembered surface row is preferred to the cake's own: a cake at (12, 30) in a column
      // with surface row 28 is marked as (12, 28).
      const Cell marked{cell.x, s != surf.end() ? s->second : cell.y};
      if (std::find(collected_cake_cells->begin(), collected_cake_cells->end(), marked) == collected_cake_cells->end())
        collected_cake_cells->push_back(marked);
    }
    // Both maps are cleared together; an entry left in dropper_of_ would keep counting against its
    // dropper's limit.
    server_pickups_.erase(it);
    dropper_of_.erase(pid);
  }
  // Sent even when the host has no such record; a peer that does not know the id ignores it.
  ctx.net().rpc(world_, "cli_despawn_pickup", pid);
}

void Pickups::_server_cactus_cull_pickups() {
  if (!world_.ctx().net().is_server() || !terrain_.ground()) return;
  // The ids are gathered first, because the despawn erases from the very map this loop walks
  // through.
  std::vector<int64_t> culled;
  for (const auto& [id, r] : server_pickups_) {
    const Cell c = terrain_.ground()->world_to_cell(r.pos);
    if (terrain_.ground()->cell_source(c) == SRC && terrain_.ground()->cell_atlas(c) == T_CACTUS) culled.push_back(id);
  }
  for (int64_t id : culled) _server_despawn_pickup(id);
}

// May repeat a record the peer already has: cli_spawn_pickup replaces an object with the same id.
void Pickups::send_all_to(eng::PeerId peer) {
  eng::Net& net = world_.ctx().net();
  if (!net.is_server()) return;
  for (const auto& [id, r] : server_pickups_)
    net.rpc_to(peer, world_, "cli_spawn_pickup", id, r.item_id, r.pos, r.ac, int64_t(r.alt),
               r.meta.is_object() ? r.meta : eng::Record::object());
}

std::vector<PickupRecord> Pickups::records() const {
  std::vector<PickupRecord> out;
  out.reserve(server_pickups_.size());
  for (const auto& [id, r] : server_pickups_) out.push_back(r);
  return out;
}

// The first valid request wins. It removes the record before the grant goes out, so a second
// request for the same id finds nothing and ends without an answer.
void Pickups::srv_request_pickup(int64_t pid, int64_t by_peer_id) {
  eng::Net& net = world_.ctx().net();
  if (!net.is_server()) return;
  auto it = server_pickups_.find(pid);
  if (it == server_pickups_.end()) return;
  // Only the host's own direct call may name the taker.
  eng::PeerId taker = actor();
  if (net.rpc_sender() == 0 && by_peer_id > 0) taker = eng::PeerId(by_peer_id);
  if (hooks.may_take && !hooks.may_take(taker)) return;  // leaving: the grant could come after its link closed
  const Pickup* own = shown(pid);
  // The record keeps the place of the spawn, while the host's own object drifts. The reach is
  // measured from the object when there is one.
  const eng::Vec2 ref = own ? own->global_position() : it->second.pos;
  if (!game::actor_in_reach(hooks.live_player, taker, ref, PICKUP_TAKE_RADIUS_PX)) return;
  // A copy is needed, since the despawn on the next line erases the record that the iterator
  // points to.
  const PickupRecord taken = it->second;
  _server_despawn_pickup(pid);
  // Each record stands for a single unit, so the grant is always for one.
  if (taken.item_id != ITEM_NONE)
    net.rpc_to(taker, world_, "cli_give_item_with_meta_hotbar_first", taken.item_id, int64_t(1),
               taken.meta.is_object() ? taken.meta : eng::Record::object());
  net.rpc_to(taker, world_, "cli_play_pickup");
  if (hooks.relay_pickup_sound) hooks.relay_pickup_sound(taker, ref);
  if (hooks.items_moved) hooks.items_moved();
}

// Counts just the units that came from this peer's drop requests and still lie about; other
// spawned items have no entry here.
int Pickups::live_drops_of(eng::PeerId peer) const {
  return int(std::count_if(dropper_of_.begin(), dropper_of_.end(), [peer](const auto& e) { return e.second == peer; }));
}

void Pickups::_refuse_drop(eng::PeerId dropper, int64_t item_id, int64_t count, const eng::Record& meta) {
  eng::Net& net = world_.ctx().net();
  // A refusal of the host's own drop is handled by a direct call and needs no message.
  if (dropper == net.unique_id()) cli_drop_refused(item_id, count, meta);
  else net.rpc_to(dropper, world_, "cli_drop_refused", item_id, count, meta);
}

void Pickups::srv_request_drop(int64_t item_id, int64_t count, eng::Vec2 pos, const eng::Record& meta) {
  eng::Net& net = world_.ctx().net();
  // Requests that fail the checks on count, item id or stack size end without an answer. From the
  // player lookup on, a refusal hands the items back.
  if (!net.is_server() || count <= 0) return;
  if (item_id <= ITEM_NONE || item_id >= ITEM_COUNT) return;
  // The host keeps no one's hotbar: it refuses what no slot can hold and a place away from the dropper.
  const int cap = hooks.stack_cap ? hooks.stack_cap(int(item_id)) : 64;
  if (count > cap) return;
  const eng::PeerId dropper = actor();
  // The dropper has given the items up already: a drop the host does not make is answered, and the items
  // go back to it (a flood past the rate, a dead or unlisted dropper, too many of its drops lying about).
  const bool finite_pos = std::isfinite(pos.x) && std::isfinite(pos.y);
  // A place that is not finite is swapped for the origin only for this lookup, where the distance
  // does not matter; the real replacement follows below.
  eng::Entity2D* player =
      game::actor_in_reach(hooks.live_player, dropper, finite_pos ? pos : eng::Vec2{}, ANY_REACH_PX).player;
  // The limit is tested for the whole request: with 5 units lying about, a request for 3 needs
  // room for 8, or all 3 are refused.
  if (!player || net.over_rate() || live_drops_of(dropper) + count > MAX_LIVE_DROPS_PER_PEER) {
    _refuse_drop(dropper, item_id, count, meta);
    return;
  }
  // The dropper has given the item up already: a place away from its player (as the host sees it, a little
  // behind a moving player) is moved to the player rather than refused.
  if (!finite_pos || (player->global_position() - pos).length() > DROP_REACH_PX)
    pos = player->global_position();
  const std::vector<eng::Record> metas = meta_list(meta, count);
  AtlasCoords ac = item_id_to_atlas(int(item_id), 0, 0, terrain_.state().appearance_seed);
  // Any negative column becomes (-1, -1), which sends _pickup_texture past its tile branch to the
  // item's sprite.
  if (ac.x < 0) ac = {-1, -1};
  // A tool's slot holds one, so a tool drops once.
  for (int64_t i = 0; i < count; ++i) {
    // The two draws on x add up to at most 16 px to either side, with places near the middle more
    // likely. y starts 6 px above the drop.
    eng::Vec2 p = pos + eng::Vec2{rng_.randf_range(-10, 10), -6};
    p.x += rng_.randf_range(-6, 6);
    // The ban keeps collected cakes from respawning; a cake that a player drops must be allowed in
    // such a column.
    eng::Record options{{"reason", "player_drop"}, {"bypass_cake_ban", true}};
    if (item_id == ITEM_CAKE) {
      for (int k = 0; k < CAKE_SHIFT_TRIES && _cake_nearby(p); ++k)
        p = p + eng::Vec2{rng_.randf_range(-18, 18), rng_.randf_range(-6, 6)};
      // A dropped cake has left its hotbar already: it keeps moving aside, ever further, and never vanishes.
      for (int k = 1; k <= CAKE_EXTRA_SHIFT_TRIES && _cake_nearby(p); ++k)
        p.x += rng_.randf_range(-CAKE_NEARBY_PX * k, CAKE_NEARBY_PX * k);
      // The last resort when every shift failed: otherwise the spawn would refuse the cake and the
      // dropper would lose it.
      if (_cake_nearby(p)) options["bypass_cake_nearby"] = true;
    }
    options["meta"] = size_t(i) < metas.size() ? metas[size_t(i)] : eng::Record::object();
    const int64_t id = _server_spawn_pickup(int(item_id), p, ac, 0, options);
    // Only a unit that really spawned counts toward the dropper's limit.
    if (id >= 0) dropper_of_[id] = dropper;
  }
  if (hooks.items_moved) hooks.items_moved();
}

void Pickups::request_drop(int item_id, int count, eng::Vec2 pos, const eng::Record& meta) {
  // The host takes at most one slot's worth per request: a larger rest goes as several.
  const int cap = std::max(1, hooks.stack_cap ? hooks.stack_cap(item_id) : 1);
  eng::Net& net = world_.ctx().net();
  if (!net.is_server()) {
    const double now = world_.ctx().clock().monotonic_sec();
    // A drop that stays unanswered for DROP_ANSWER_SEC is taken as made and no longer kept for
    // giving back.
    std::erase_if(sent_drops_, [now](const SentDrop& d) { return now - d.sent > DROP_ANSWER_SEC; });
    if (count > 0) sent_drops_.push_back({item_id, count, meta.is_object() ? meta : eng::Record::object(), now});
  }
  // With a cap of 64, a drop of 150 goes out as requests for 64, 64 and 22.
  for (int left = count; left > 0; left -= cap)
    net.call_host(world_, "srv_request_drop", int64_t(item_id), int64_t(std::min(left, cap)), pos, meta);
}

std::vector<SentDrop> Pickups::take_unanswered_drops() {
  const double now = world_.ctx().clock().monotonic_sec();
  std::erase_if(sent_drops_, [now](const SentDrop& d) { return now - d.sent > DROP_ANSWER_SEC; });
  // Hands the list over and leaves it empty, so a second call cannot give the same items back
  // again.
  return std::exchange(sent_drops_, {});
}

void Pickups::cli_spawn_pickup(int64_t pid, int64_t item_id, eng::Vec2 pos, eng::Vec2i ac, int64_t alt,
                               const eng::Record& meta) {
  // Unlike a grant or a drop, a spawn accepts ITEM_NONE.
  if (item_id < ITEM_NONE || item_id >= ITEM_COUNT) return;
  if (auto old = pickups_.find(pid); old != pickups_.end()) {
    // The host may send a record again (a joiner's burst): one object per id.
    if (Pickup* p = old->second.get()) p->free_later();
    pickups_.erase(old);
  }
  auto obj = std::make_unique<Pickup>(*this, pid, int(item_id), meta.is_object() ? meta : eng::Record::object());
  obj->position = pos;
  obj->z_index = 4;
  obj->z_relative = false;
  // The texture may be null; draw() then shows a plain grey square.
  obj->texture = _pickup_texture(int(item_id), ac, int(alt));
  Pickup* p = pickup_layer().add(std::move(obj));
  pickups_[pid] = p->ref_as<Pickup>();
}

// An unknown id is normal here, because the host announces a removal even without a record. The
// object itself may also be gone already while its entry remains.
void Pickups::cli_despawn_pickup(int64_t pid) {
  auto it = pickups_.find(pid);
  if (it == pickups_.end()) return;
  if (Pickup* p = it->second.get(); p && !p->is_queued_for_free()) p->free_later();
  pickups_.erase(it);
}

void Pickups::cli_give_item_with_meta_hotbar_first(int64_t item_id, int64_t amount, const eng::Record& meta) {
  if (item_id <= ITEM_NONE || item_id >= ITEM_COUNT || amount <= 0) return;
  const eng::Record m = meta.is_object() ? meta : eng::Record::object();
  // `rest` is what did not fit: of 5 granted units with room for 3, 2 are dropped again at the
  // player. Without the hook nothing fits.
  const int rest = hooks.add_with_meta ? hooks.add_with_meta(int(item_id), int(amount), m) : int(amount);
  if (rest <= 0) return;
  eng::Entity2D* player = own_player();
  if (player) request_drop(int(item_id), rest, player->global_position(), m);
}

void Pickups::cli_drop_refused(int64_t item_id, int64_t amount, const eng::Record& meta) {
  if (item_id <= ITEM_NONE || item_id >= ITEM_COUNT || amount <= 0 || amount > MAX_LIVE_DROPS_PER_PEER) return;
  // These units are answered: Leave must not give them back a second time.
  int64_t answered = amount;
  // Walks the open drops of this item from the oldest on. With two entries of 6 and a refusal of
  // 8, the first is erased and the second keeps 4.
  for (auto it = sent_drops_.begin(); it != sent_drops_.end() && answered > 0;) {
    if (it->item_id != item_id) {
      ++it;
      continue;
    }
    const int64_t n = std::min<int64_t>(answered, it->count);
    it->count -= int(n);
    answered -= n;
    it = it->count <= 0 ? sent_drops_.erase(it) : it + 1;
  }
  // Each unit keeps its own meta where the drop listed them.
  const std::vector<eng::Record> metas = meta_list(meta, amount);
  int rest = 0;
  std::vector<eng::Record> rest_metas;
  for (int64_t i = 0; i < amount;) {
    const bool own = meta.is_array();
    const eng::Record m = size_t(i) < metas.size() ? metas[size_t(i)] : eng::Record::object();
    // A list is put back unit by unit, so each one gets its own record. Otherwise the whole amount
    // goes in a single call and the loop runs once.
    const int n = own ? 1 : int(amount);
    const int left = hooks.add_with_meta ? hooks.add_with_meta(int(item_id), n, m) : n;
    rest += left;
    // Every unit that found no slot adds its record, which keeps rest_metas as long as `rest`.
    for (int k = 0; k < left; ++k) rest_metas.push_back(m);
    i += n;
  }
  if (rest <= 0) return;
  // No slot takes it back: it is asked for again a little later, until the host takes it.
  const eng::Record rest_meta = meta.is_array() ? eng::Record(rest_metas) : meta;
  // The counter gives each retry a timer name of its own, so several refusals can wait side by
  // side.
  auto* timer = world_.make_child<eng::Timer>("DropRetry_" + std::to_string(++drop_retries_), DROP_RETRY_SEC, true, true);
  eng::NodeRef<eng::Timer> tref = timer->ref_as<eng::Timer>();
  timer->timeout.connect(
      [this, tref, item_id, rest, rest_meta] {
        // The timer is released before the new request. If the host refuses again, that answer
        // starts another timer.
        if (eng::Timer* t = tref.get()) t->free_later();
        eng::Entity2D* player = own_player();
        if (player) request_drop(int(item_id), rest, player->global_position(), rest_meta);
      },
      world_.lifetime());
}

void Pickups::cli_play_pickup() {
  if (hooks.play_pickup) hooks.play_pickup();
}

// An object already queued for removal counts as not shown, although its entry may still be in the
// map.
Pickup* Pickups::shown(int64_t pid) const {
  auto it = pickups_.find(pid);
  if (it == pickups_.end()) return nullptr;
  Pickup* p = it->second.get();
  return p && !p->is_queued_for_free() ? p : nullptr;
}

std::vector<Pickup*> Pickups::shown_all() const {
  std::vector<Pickup*> out;
  for (const auto& [id, ref] : pickups_)
    if (Pickup* p = ref.get(); p && !p->is_queued_for_free()) out.push_back(p);
  return out;
}

// A null pointer or an object that is not a Player counts as not dead.
bool Pickups::is_dead(const eng::Entity2D* player) {
  const auto* p = dynamic_cast<const Player*>(player);
  return p && p->is_dead();
}

bool Pickups::_client_can_take(int item_id, int amount) const {
  // Without the hook nothing can be taken, so no request leaves this machine.
  return hooks.space_for && hooks.space_for(item_id, amount) >= amount;
}

void Pickups::_request_server_pickup(Pickup& p) {
  // A dead player takes nothing: the host would refuse, and the items would be gone at the respawn. A leaving
  // one asks no more: the grant could arrive after its link closed.
  if (!asking || is_dead(own_player())) return;
  // Room is checked here before the host is asked, because the host keeps no hotbars. A full
  // player sees the bump instead of a request.
  if (!_client_can_take(p.item_id, p.count)) {
    p._bump_if_full();
    return;
  }
  eng::Net& net = world_.ctx().net();
  if (net.is_server())
    srv_request_pickup(p.pickup_id, net.unique_id());
  else
    net.call_host(world_, "srv_request_pickup", p.pickup_id);
  // The host's removal may already have run (the host takes at once): then the object is on its way out.
  if (!p.is_queued_for_free()) p._hold_for_answer();
}

// Looks for a picture in a fixed order: the cake's file, the given atlas tile, the item's sprite
// file, and last the item's icon tile.
std::shared_ptr<eng::Texture> Pickups::_pickup_texture(int item_id, AtlasCoords ac, int alt) {
  std::string key;
  std::string_view path;
  if (item_id == ITEM_CAKE) {
    path = PATH_CAKE;
  } else if (ac.x >= 0 && ac.y >= 0 && in_atlas(ac)) {
    // Tile (3, 1) with alternative 2 gets the key "tile:3,1:2". The prefix keeps tiles and files
    // apart in the one cache.
    key = "tile:" + std::to_string(ac.x) + "," + std::to_string(ac.y) + ":" + std::to_string(alt);
  } else {
    for (const SpriteEntry& s : ITEM_SPRITES)
      if (s.id == item_id && s.path) path = *s.path;
    if (path.empty()) {
      // The nine early blocks have no file: their tile's picture.
      const AtlasCoords icon = item_icon_tile(item_id);
      if (icon.x < 0) return nullptr;
      // An icon within the atlas takes the tile branch in this second call, so it goes no deeper.
      return _pickup_texture(item_id, icon, 0);
    }
  }
  if (key.empty()) key = "path:" + std::string(path);
  // The test is for the key and not for a picture, so a null result is remembered too and not
  // loaded again.
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  std::shared_ptr<eng::Texture> tex;
  if (!path.empty()) {
    tex = assets_._get_tex_from_path(path);
  } else if (world_model::TileImage img = assets_._texture_from_atlas_cached(SRC, ac, alt)) {
    tex = std::make_shared<eng::Texture>(*img);
  }
  textures_[key] = tex;
  return tex;
}

}  // namespace game::interaction
