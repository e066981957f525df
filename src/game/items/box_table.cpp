// The host's storage boxes: the table, the box check and the box calls.
#include "game/items/box_table.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/items/box_meta.hpp"
#include "game/items/item_slot.hpp"
#include "game/player/actor_reach.hpp"
#include "game/player/relay_limits.hpp"
#include "game/session/world_reach.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/mining_tables.hpp"
#include "game/world_model/tiles.hpp"

namespace game::items {

using eng::Record;
using world_model::Cell;

namespace {

constexpr int BOX_SLOTS = BOX_COLS * BOX_ROWS;

bool same_stack(const Record& a, const Record& b) {
  auto meta = [](const Record& s) {
    return s.is_object() && s.contains("meta") && s["meta"].is_object() ? s["meta"] : Record::object();
  };
  return slot_id(a) == slot_id(b) && slot_count(a) == slot_count(b) && meta(a) == meta(b);
}

// How many of `stack` slot `s` can take (0 when another item or a meta-bearing one stands there).
int64_t room_in(const Record& s, const Record& stack) {
  const int64_t id = slot_id(stack);
  const int64_t cap = std::min<int64_t>(stack_cap_for(id), BOX_SLOT_MAX);
  if (slot_empty(s)) return cap;
  if (slot_id(s) != id || cap <= 1 || has_meta(s) || has_meta(stack)) return 0;
  return std::max<int64_t>(0, cap - slot_count(s));
}

}  // namespace

std::optional<Record> checked_box_stack(const Record& stack, int enclosing) {
  if (!stack.is_object()) return std::nullopt;
  auto integer = [&](const char* key) -> std::optional<int64_t> {
    if (!stack.contains(key) || !stack[key].is_number()) return std::nullopt;
    return eng::rec::as_int(stack[key], 0);
  };
  const auto id = integer("id");
  const auto count = integer("count");
  if (!id || !count) return std::nullopt;
  if (*id == 0 && *count == 0) return empty_stack();
  if (!is_catalogue_item(*id) || *count < 1 || *count > std::min<int64_t>(stack_cap_for(*id), BOX_SLOT_MAX))
    return std::nullopt;
  const bool is_box = *id == world_model::ITEM_VORBLITE_BOX;
  // The stack itself is one level more than the boxes around it.
  if (is_box && enclosing + 1 > BOX_NEST_MAX) return std::nullopt;
  Record out = {{"id", *id}, {"count", *count}};
  const bool meta_given = stack.contains("meta") && !stack["meta"].is_null();
  if (meta_given && !stack["meta"].is_object()) return std::nullopt;
  if (!is_meta_bearing(*id) || !meta_given || stack["meta"].empty()) return is_box ? ensure_for_slot(out) : out;
  Record meta = stack["meta"];
  if (is_box && meta.contains("box")) {
    auto inner = checked_box_record(meta["box"], enclosing + 1);
    if (!inner) return std::nullopt;
    meta["box"] = std::move(*inner);
  }
  out["meta"] = std::move(meta);
  return is_box ? ensure_for_slot(out) : out;
}

std::optional<Record> checked_box_record(const Record& box, int level) {
  if (!box.is_object() || !box.contains("slots") || !box["slots"].is_array() ||
      box["slots"].size() != size_t(BOX_SLOTS))
    return std::nullopt;
  Record out = box;
  out.erase("_rev");
  for (Record& s : out["slots"]) {
    auto checked = checked_box_stack(s, level);
    if (!checked) return std::nullopt;
    s = std::move(*checked);
  }
  out["cols"] = BOX_COLS;
  out["rows"] = BOX_ROWS;
  return out;
}

void BoxTable::register_rpcs(eng::RpcPart<BoxTable>& t) {
  using eng::RpcMode, eng::Transfer;
  const eng::RpcSpec any_u_local{RpcMode::AnyPeer, true, Transfer::Unreliable, CLICK_REQUESTS_PER_SEC};
  // Over their rate, moves are answered as refused: what the asker gave up comes back to it.
  const eng::RpcSpec any_r{RpcMode::AnyPeer, false, Transfer::Reliable, BOX_MOVES_PER_SEC, true};
  const eng::RpcSpec commit_r{RpcMode::AnyPeer, false, Transfer::Reliable, BOX_COMMITS_PER_SEC};
  const eng::RpcSpec host_u_local{RpcMode::OwnerOnly, true, Transfer::Unreliable};
  const eng::RpcSpec host_r_local{RpcMode::OwnerOnly, true, Transfer::Reliable};
  t.bind_call<Cell>("srv_request_open_box", any_u_local, [](BoxTable& b, Cell c) { b.srv_request_open_box(c); });
  t.bind_call<Cell, int, Record, int64_t>(
      "srv_box_put", any_r,
      [](BoxTable& b, Cell c, int idx, const Record& s, int64_t dest) { b.srv_box_put(c, idx, s, dest); });
  t.bind_call<Cell, int, int64_t, int64_t, int64_t>(
      "srv_box_take", any_r, [](BoxTable& b, Cell c, int idx, int64_t id, int64_t count, int64_t dest) {
        b.srv_box_take(c, idx, id, count, dest);
      });
  t.bind_call<Cell, int, Record, Record, int64_t>(
      "srv_box_swap", any_r, [](BoxTable& b, Cell c, int idx, const Record& e, const Record& s, int64_t dest) {
        b.srv_box_swap(c, idx, e, s, dest);
      });
  t.bind_call<Cell, Record>("srv_container_commit", commit_r,
                            [](BoxTable& b, Cell c, const Record& box) { b.srv_container_commit(c, box); });
  t.bind_call<Cell, Record>("cli_open_box", host_u_local, [](BoxTable& b, Cell c, const Record& s) { b.cli_open_box(c, s); });
  t.bind_call<Cell, int, Record, int64_t>(
      "cli_box_slot", host_u_local,
      [](BoxTable& b, Cell c, int idx, const Record& s, int64_t rev) { b.cli_box_slot(c, idx, s, rev); });
  t.bind_call<Cell, Record>("cli_box_snapshot", host_u_local,
                            [](BoxTable& b, Cell c, const Record& s) { b.cli_box_snapshot(c, s); });
  t.bind_call<Cell, Record, int64_t>(
      "cli_box_return", host_r_local,
      [](BoxTable& b, Cell c, const Record& s, int64_t dest) { b.cli_box_return(c, s, dest); });
}

std::string BoxTable::_cell_key(Cell c) { return std::to_string(c.x) + "," + std::to_string(c.y); }

Record& BoxTable::_ensure_box_record(const std::string& key) {
  auto it = std::find_if(boxes_.begin(), boxes_.end(), [&](const auto& e) { return e.first == key; });
  if (it == boxes_.end()) {
    boxes_.emplace_back(key, Record::object());
    it = boxes_.end() - 1;
  }
  Record& e = it->second;
  if (!e.is_object()) e = Record::object();
  // A stored record is fitted to the grid, its slots to items of the catalogue and at most 64 of one.
  Record item = {{"id", world_model::ITEM_VORBLITE_BOX}, {"count", 1}};
  if (e.contains("box")) item["meta"] = Record{{"box", e["box"]}};
  e["box"] = ensure_for_slot(item)["meta"]["box"];
  if (!e.contains("rev") || !e["rev"].is_number_integer()) e["rev"] = 1;
  return e;
}

const Record* BoxTable::entry(Cell c) const {
  const std::string key = _cell_key(c);
  for (const auto& [k, e] : boxes_)
    if (k == key) return &e;
  return nullptr;
}

bool BoxTable::is_box_cell(Cell c) const {
  const eng::TileLayer* g = terrain_.ground();
  return g && game::cell_in_reach(c) && g->cell_source(c) == world_model::SRC &&
         g->cell_atlas(c) == world_model::T_VORBLITE_BOX;
}

void BoxTable::place_vorblite_box(Cell c, const Record& slot) {
  if (!world_.ctx().net().is_server()) return;
  // The reported slot passes the same check as everything else a peer sends; a record that fails it makes an
  // empty box.
  Record box;
  if (slot.is_object() && slot.contains("meta") && slot["meta"].is_object() && slot["meta"].contains("box"))
    if (auto checked = checked_box_record(ensure_for_slot({{"id", world_model::ITEM_VORBLITE_BOX},
                                                           {"count", 1},
                                                           {"meta", slot["meta"]}})["meta"]["box"],
                                          1))
      box = *checked;
  if (box.is_null()) box = ensure_for_slot({{"id", world_model::ITEM_VORBLITE_BOX}, {"count", 1}})["meta"]["box"];
  const Record* standing = entry(c);
  const int64_t rev = standing && (*standing).contains("rev") && (*standing)["rev"].is_number_integer()
                          ? (*standing)["rev"].get<int64_t>()
                          : 1;
  Record& e = _ensure_box_record(_cell_key(c));
  e = Record{{"box", std::move(box)}, {"rev", rev}};
}

std::optional<Record> BoxTable::take_box(Cell c) {
  const std::string key = _cell_key(c);
  auto it = std::find_if(boxes_.begin(), boxes_.end(), [&](const auto& e) { return e.first == key; });
  if (it == boxes_.end()) return std::nullopt;
  std::optional<Record> box;
  if (it->second.is_object() && it->second.contains("box")) box = it->second["box"];
  boxes_.erase(it);
  return box;
}

eng::PeerId BoxTable::_sender() const {
  const eng::PeerId s = world_.ctx().net().rpc_sender();
  return s == 0 ? eng::SERVER_PEER : s;  // 0: a direct call on the host
}

std::optional<eng::PeerId> BoxTable::_box_check(Cell c, int reach) const {
  eng::Net& net = world_.ctx().net();
  if (!net.is_server() || !is_box_cell(c)) return std::nullopt;
  const eng::PeerId actor = _sender();
  if (!game::actor_in_reach(hooks.live_player, actor, terrain_.ground()->cell_to_world(c), game::cells_reach_px(reach)))
    return std::nullopt;
  return actor;
}

Record BoxTable::_snapshot(const Record& e) const {
  Record snap = e["box"];
  snap["_rev"] = e["rev"];
  return snap;
}

void BoxTable::_answer_snapshot(eng::PeerId to, Cell c) {
  const Record snap = _snapshot(_ensure_box_record(_cell_key(c)));
  if (to == eng::SERVER_PEER)
    cli_box_snapshot(c, snap);
  else
    world_.ctx().net().rpc_to(to, world_, "cli_box_snapshot", c, snap);
}

void BoxTable::_answer(eng::PeerId to, Cell c, const Record& stack, int64_t dest) {
  const Record& sent = slot_empty(stack) ? empty_stack() : stack;
  if (to == eng::SERVER_PEER)
    cli_box_return(c, sent, dest);
  else
    world_.ctx().net().rpc_to(to, world_, "cli_box_return", c, sent, dest);
}

void BoxTable::refuse_box_request(eng::PeerId to, Cell c, const Record& handed_back, int64_t dest) {
  if (!world_.ctx().net().is_server()) return;
  _answer(to, c, handed_back, dest);
}

void BoxTable::_broadcast_slot(Cell c, int idx, Record& e) {
  e["rev"] = e["rev"].get<int64_t>() + 1;
  world_.ctx().net().rpc(world_, "cli_box_slot", c, idx, e["box"]["slots"][size_t(idx)], e["rev"].get<int64_t>());
  // Every accepted put, take and swap moved an item between a player and the box: the world's files follow
  // soon, not only at the panel's close.
  if (hooks.save_world) hooks.save_world();
}

void BoxTable::srv_request_open_box(Cell c) {
  const auto actor = _box_check(c);
  if (!actor) return;
  const Record snap = _snapshot(_ensure_box_record(_cell_key(c)));
  if (*actor == eng::SERVER_PEER)
    cli_open_box(c, snap);
  else
    world_.ctx().net().rpc_to(*actor, world_, "cli_open_box", c, snap);
}

// What a refused put or swap hands back: the stack as a player could hold it (a box at the nesting limit
// included), or nothing for a stack no player could hold.
static Record handed_back_of(const Record& stack) { return checked_box_stack(stack, 0).value_or(empty_stack()); }

// A put or swap that is refused now hands back what its asker gave up; it used to be dropped unanswered, which
// lost the stack the asker had already let go of.
void BoxTable::srv_box_put(Cell c, int idx, const Record& stack, int64_t dest) {
  if (!world_.ctx().net().is_server()) return;
  const eng::PeerId sender = _sender();
  auto checked = checked_box_stack(stack, 1);
  if (!checked || slot_empty(*checked)) return refuse_box_request(sender, c, handed_back_of(stack), dest);
  // Past its rate a move is refused like any other: what the asker gave up goes back to it.
  if (world_.ctx().net().over_rate()) return refuse_box_request(sender, c, *checked, dest);
  const auto actor = _box_check(c);
  if (!actor || (idx != -1 && (idx < 0 || idx >= BOX_SLOTS))) return refuse_box_request(sender, c, *checked, dest);
  Record& e = _ensure_box_record(_cell_key(c));
  Record& slots = e["box"]["slots"];
  Record rest = *checked;
  auto fill = [&](int i) {
    Record& slot = slots[size_t(i)];
    const int64_t n = std::min(room_in(slot, rest), slot_count(rest));
    if (n <= 0) return;
    if (slot_empty(slot)) {
      slot = rest;
      slot["count"] = n;
    } else {
      slot["count"] = slot_count(slot) + n;
    }
    rest["count"] = slot_count(rest) - n;
    _broadcast_slot(c, i, e);
  };
  if (idx >= 0) {
    fill(idx);
  } else {
    for (int i = 0; i < BOX_SLOTS && slot_count(rest) > 0; ++i)
      if (!slot_empty(slots[size_t(i)])) fill(i);
    for (int i = 0; i < BOX_SLOTS && slot_count(rest) > 0; ++i)
      if (slot_empty(slots[size_t(i)])) fill(i);
  }
  if (slot_count(rest) <= 0) return _answer(sender, c, empty_stack(), dest);
  // Items put back because the player had no room, and the box has none either, drop at the player.
  eng::Entity2D* p = idx == -1 && hooks.drop_at && hooks.live_player ? hooks.live_player(*actor) : nullptr;
  if (p) {
    hooks.drop_at(p->global_position(), rest);
    rest = empty_stack();
  }
  _answer(sender, c, rest, dest);
}

void BoxTable::srv_box_take(Cell c, int idx, int64_t expect_id, int64_t count, int64_t dest) {
  if (!world_.ctx().net().is_server()) return;
  const eng::PeerId sender = _sender();
  if (world_.ctx().net().over_rate()) return refuse_box_request(sender, c, empty_stack(), dest);
  const auto actor = _box_check(c);
  if (!actor || idx < 0 || idx >= BOX_SLOTS) return refuse_box_request(sender, c, empty_stack(), dest);
  Record& e = _ensure_box_record(_cell_key(c));
  Record& slot = e["box"]["slots"][size_t(idx)];
  if (slot_empty(slot) || slot_id(slot) != expect_id || count < 1) {
    refuse_box_request(sender, c, empty_stack(), dest);
    _answer_snapshot(sender, c);
    return;
  }
  const int64_t n = std::min(count, slot_count(slot));
  Record taken = slot;
  taken["count"] = n;
  if (n >= slot_count(slot))
    slot = empty_stack();
  else
    slot["count"] = slot_count(slot) - n;
  _broadcast_slot(c, idx, e);
  _answer(sender, c, taken, dest);
}

void BoxTable::srv_box_swap(Cell c, int idx, const Record& expect, const Record& stack, int64_t dest) {
  if (!world_.ctx().net().is_server()) return;
  const eng::PeerId sender = _sender();
  auto checked = checked_box_stack(stack, 1);
  if (!checked || slot_empty(*checked)) return refuse_box_request(sender, c, handed_back_of(stack), dest);
  if (world_.ctx().net().over_rate()) return refuse_box_request(sender, c, *checked, dest);
  const auto actor = _box_check(c);
  if (!actor || idx < 0 || idx >= BOX_SLOTS) return refuse_box_request(sender, c, *checked, dest);
  Record& e = _ensure_box_record(_cell_key(c));
  Record& slot = e["box"]["slots"][size_t(idx)];
  if (slot_empty(slot) || !same_stack(slot, expect)) {
    refuse_box_request(sender, c, *checked, dest);
    _answer_snapshot(sender, c);
    return;
  }
  Record out = slot;
  slot = *checked;
  _broadcast_slot(c, idx, e);
  _answer(sender, c, out, dest);
}

void BoxTable::srv_container_commit(Cell c, const Record&) {
  // The host holds every accepted change already; a commit only marks the close, after which the world is
  // saved. The panel closes itself a cell past the station reach, so the commit's reach is wider than the
  // moves' (it used to be the same, and a box closed by walking away was never saved).
  if (!_box_check(c, BOX_COMMIT_REACH_CELLS)) return;
  _world_changed_save_soon();
}

void BoxTable::_world_changed_save_soon() {
  if (hooks.save_world) hooks.save_world();
}

void BoxTable::cli_open_box(Cell c, const Record& snapshot) {
  // Only an answer to this machine's own open request opens the panel; the answer to a refresh that arrives
  // after the panel closed only brings the copy up to date.
  if (std::exchange(open_asked_, false)) {
    if (panel.open) panel.open(c, snapshot);
  } else if (panel.snapshot) {
    panel.snapshot(c, snapshot);
  }
}
void BoxTable::cli_box_slot(Cell c, int idx, const Record& s, int64_t new_rev) {
  if (panel.slot) panel.slot(c, idx, s, new_rev);
}
void BoxTable::cli_box_snapshot(Cell c, const Record& snapshot) {
  if (panel.snapshot) panel.snapshot(c, snapshot);
}
void BoxTable::cli_box_return(Cell c, const Record& stack, int64_t dest) {
  // Only the host sends these; what arrives is what this machine's own request gave away.
  if (!panel.returned) return;
  const int64_t d = std::clamp<int64_t>(dest, 0, 2);
  panel.returned(c, stack, BoxDest(d));
}

void BoxTable::send_open(Cell c) {
  open_asked_ = true;
  world_.ctx().net().call_host(world_, "srv_request_open_box", c);
}
void BoxTable::send_refresh(Cell c) { world_.ctx().net().call_host(world_, "srv_request_open_box", c); }
void BoxTable::send_put(Cell c, int idx, const Record& stack, BoxDest dest) {
  world_.ctx().net().call_host(world_, "srv_box_put", c, idx, stack, int64_t(dest));
}
void BoxTable::send_take(Cell c, int idx, int64_t id, int64_t count, BoxDest dest) {
  world_.ctx().net().call_host(world_, "srv_box_take", c, idx, id, count, int64_t(dest));
}
void BoxTable::send_swap(Cell c, int idx, const Record& expect, const Record& stack, BoxDest dest) {
  world_.ctx().net().call_host(world_, "srv_box_swap", c, idx, expect, stack, int64_t(dest));
}
void BoxTable::send_commit(Cell c, const Record& box) {
  world_.ctx().net().call_host(world_, "srv_container_commit", c, box);
}

}  // namespace game::items
