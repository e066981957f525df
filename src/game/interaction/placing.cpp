// The placement request, the host's placement and the pending placement's payment.
#include "game/interaction/placing.hpp"

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/interaction/breaking.hpp"
#include "game/interaction/selected_item.hpp"
#include "game/interaction/tile_edits.hpp"
#include "game/player/actor_reach.hpp"
#include "game/player/player.hpp"
#include "game/player/relay_limits.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/mining_tables.hpp"

namespace game::interaction {

using namespace world_model;

namespace {

constexpr std::array<Cell, 4> SIDES{Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}};

}  // namespace

void Placing::register_rpcs(eng::RpcPart<Placing>& t) {
  t.bind_call<eng::Vec2i, eng::Vec2i, eng::Record>(
      "srv_request_place", {eng::RpcMode::AnyPeer, false, eng::Transfer::Unreliable, CELL_REQUESTS_PER_SEC},
      [](Placing& p, eng::Vec2i cell, eng::Vec2i tile, const eng::Record& slot) { p.srv_request_place(cell, tile, slot); },
      eng::Record::object());
  t.bind_call<eng::Vec2i, eng::Vec2i>("cli_placed", {eng::RpcMode::AnyPeer, false, eng::Transfer::Reliable},
                                      [](Placing& p, eng::Vec2i cell, eng::Vec2i tile) { p.cli_placed(cell, tile); });
}

double Placing::now() const { return world_.is_inside_tree() ? world_.ctx().clock().monotonic_sec() : 0.0; }

bool Placing::_within_reach(Cell cell) const {
  eng::Entity2D* me = hooks.local_player ? hooks.local_player() : nullptr;
  if (!me || !terrain_.ground()) return false;
  return _chebyshev(terrain_.ground()->world_to_cell(me->global_position()), cell) <= BREAK_REACH_CELLS;
}

bool Placing::_cell_is_build_target(Cell cell) const {
  const eng::TileLayer* g = terrain_.ground();
  if (!g) return false;
  if (g->cell_source(cell) < 0) return true;
  return g->cell_source(cell) == SRC && g->cell_atlas(cell) == T_CAVESTONE;
}

bool Placing::_can_place_at(Cell cell) const {
  if (!_within_reach(cell) || !_cell_is_build_target(cell)) return false;
  for (Cell d : SIDES)
    if (terrain_.ground()->cell_source(cell + d) >= 0) return true;
  return false;
}

void Placing::_request_place_at_cell(Cell cell) {
  const std::optional<SelectedSlot> selected = hooks.selected_slot ? hooks.selected_slot() : std::nullopt;
  if (!selected) return;
  const int item = selected_item_id(world_.ctx().tree());
  if (item == ITEM_NONE || !_can_place_at(cell)) return;
  const AtlasCoords ac = item_id_to_atlas(item, cell.x, cell.y, terrain_.state().appearance_seed);
  if (ac.x < 0) return;
  const eng::Record source = selected->slot.is_object() ? selected->slot : eng::Record::object();
  // Every unit of the slot is promised to another placement still on its way: a second one would be paid
  // by nothing (and a box's contents would be filed twice).
  if (promised_from(selected->index, item, cell) >= eng::rec::get_int(source, "count", 0)) return;
  _pending_place[cell] = PendingPlace{item, ac, now(), selected->index, source};
  // The host knows its own refusal at once: that promise is released now rather than after the timeout.
  if (!_try_place_at_cell(cell, ac, source)) _pending_place.erase(cell);
}

int Placing::promised_from(int slot_index, int item, Cell except) const {
  const double t = now();
  int n = 0;
  for (const auto& [cell, p] : _pending_place)
    n += cell != except && p.slot_index == slot_index && p.item == item && t - p.since <= PENDING_PLACE_TTL_SEC;
  return n;
}

bool Placing::_try_place_at_cell(Cell cell, AtlasCoords tile, const eng::Record& source) {
  eng::Net& net = world_.ctx().net();
  if (net.is_server()) return _server_place_cell(cell, tile, net.unique_id(), source);
  net.call_host(world_, "srv_request_place", cell, tile, source);
  return true;
}

void Placing::on_tile_changed(Cell cell) {
  if (_pending_place.empty()) return;
  // A tile that lands late still pays (its promise was released, not its payment); only entries of requests
  // that were refused long ago are forgotten, so they never pay for someone else's block.
  const double t = now();
  for (auto it = _pending_place.begin(); it != _pending_place.end();)
    it = t - it->second.since > PENDING_PLACE_FORGET_SEC ? _pending_place.erase(it) : std::next(it);
  auto it = _pending_place.find(cell);
  if (it == _pending_place.end() || !terrain_.ground()) return;
  // Another tile in the cell means this machine's request was refused: nothing to pay.
  if (terrain_.ground()->cell_source(cell) != SRC || terrain_.ground()->cell_atlas(cell) != it->second.ac) {
    _pending_place.erase(it);
    return;
  }
  // A joiner pays only when the host says the tile is its own: the same tile laid there by someone else first
  // used to be paid for too, and the placer lost an item.
  if (world_.ctx().net().is_server()) _pay_placed(cell, it->second.ac);
}

void Placing::cli_placed(Cell cell, AtlasCoords tile) {
  if (world_.ctx().net().is_server() || world_.ctx().net().rpc_sender() != eng::SERVER_PEER) return;
  _pay_placed(cell, tile);
}

void Placing::_pay_placed(Cell cell, AtlasCoords tile) {
  auto it = _pending_place.find(cell);
  if (it == _pending_place.end() || it->second.ac != tile) return;
  const PendingPlace p = it->second;
  _pending_place.erase(it);
  if (hooks.pay_one) hooks.pay_one(p.item, p.slot_index, p.slot);
}

bool Placing::is_placeable_tile(Cell cell, AtlasCoords tile) const {
  if (!in_atlas(tile)) return false;
  for (int item = ITEM_NONE + 1; item < ITEM_COUNT; ++item)
    if (item_id_to_atlas(item, cell.x, cell.y, terrain_.state().appearance_seed) == tile) return true;
  return false;
}

bool Placing::_server_place_cell(Cell cell, AtlasCoords tile, eng::PeerId actor, const eng::Record& slot) {
  eng::Net& net = world_.ctx().net();
  const eng::TileLayer* g = terrain_.ground();
  if (!net.is_server() || !g) return false;
  if (!game::actor_in_reach(breaking_.hooks.live_player, actor, breaking_._cell_world_center(cell),
                            game::cells_reach_px(BREAK_REACH_CELLS)))
    return false;
  // The host keeps no one's hotbar, but it places only a tile that some item places there.
  if (!is_placeable_tile(cell, tile)) return false;
  if (g->cell_source(cell) >= 0) {
    const AtlasCoords here = g->cell_atlas(cell);
    if (g->cell_source(cell) != SRC || (here != T_CAVESTONE && here != T_WATER)) return false;
  }
  if (tile == T_VORBLE_CRYSTAL) {
    const Cell below{cell.x, cell.y + 1};
    if (g->cell_source(below) != SRC || g->cell_atlas(below) != T_STONE) return false;
  }
  edits_.broadcast_set_cell(cell, tile);
  // Sent after the tile, in order with it: the placer pays for this block and no one else's.
  if (actor != net.unique_id()) net.rpc_to(actor, world_, "cli_placed", cell, tile);
  if (breaking_.hooks.dig_sound) breaking_.hooks.dig_sound(material_for_ac(tile), breaking_._cell_world_center(cell));
  if (tile == T_VORBLITE_BOX && hooks.place_vorblite_box) hooks.place_vorblite_box(cell, slot);
  if (hooks.items_moved) hooks.items_moved();
  return true;
}

void Placing::srv_request_place(Cell cell, AtlasCoords tile, const eng::Record& slot) {
  eng::Net& net = world_.ctx().net();
  if (!net.is_server()) return;
  const eng::PeerId s = net.rpc_sender();
  _server_place_cell(cell, tile, s == 0 ? eng::SERVER_PEER : s, slot.is_object() ? slot : eng::Record::object());
}

}  // namespace game::interaction
