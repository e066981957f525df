// Three peers at one storage box over the in-memory hub: the host and two joiners, the box standing in the
// first joiner's cell so that every player is within reach; and the readers of each peer's items.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/net/memory_transport.hpp"
#include "engine/net/net.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/items/box_menu.hpp"
#include "game/items/box_meta.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/tiles.hpp"

namespace box_test {

using namespace hosting_test;
using eng::Record;
using game::items::VorbliteBoxMenu;

// The panel joins its role at its first opening; before that it is found under the HUD.
inline VorbliteBoxMenu* panel(Instance& i) {
  eng::Node* hud = i.screen() ? i.screen()->find("HUD") : nullptr;
  return hud ? dynamic_cast<VorbliteBoxMenu*>(hud->find("VorbliteBoxMenu")) : nullptr;
}
inline game::items::Hotbar* hotbar(Instance& i) { return i.tree().first_in_role_as<game::items::Hotbar>("hotbar"); }
inline game::items::InventoryMenu* inventory(Instance& i) {
  return i.tree().first_in_role_as<game::items::InventoryMenu>("inventory");
}

inline void add_slots(std::map<int64_t, int64_t>& total, const std::vector<Record>& slots) {
  for (const Record& s : slots)
    if (!game::items::slot_empty(s)) total[game::items::slot_id(s)] += game::items::slot_count(s);
}

// What a peer holds: its hotbar, its inventory and the box panel's carry.
inline std::map<int64_t, int64_t> carried(Instance& i) {
  std::map<int64_t, int64_t> t;
  add_slots(t, hotbar(i)->slots());
  add_slots(t, inventory(i)->slots());
  if (auto* p = panel(i)) add_slots(t, {p->_carry});
  return t;
}

inline std::vector<Record> host_slots(Instance& host, eng::Vec2i cell) {
  const Record* e = world(host)->boxes.entry(cell);
  if (!e) return {};
  return (*e)["box"]["slots"].get<std::vector<Record>>();
}

// A box item holding `levels` - 1 boxes inside one another, the innermost holding `inner`.
inline Record nested_box(int levels, const Record& inner = game::items::empty_stack()) {
  Record item = inner;
  for (int l = 0; l < levels; ++l) {
    Record outer = game::items::ensure_for_slot({{"id", world_model::ITEM_VORBLITE_BOX}, {"count", 1}});
    outer["meta"]["box"]["slots"][0] = item;
    item = outer;
  }
  return item;
}

struct BoxWorld {
  Harness h{[] {
    auto o = opts();
    o.real_enet = false;
    return o;
  }()};
  Instance& host = host_world(h, "BoxWorld");
  Instance* c1 = nullptr;
  Instance* c2 = nullptr;
  eng::Vec2i cell;

  BoxWorld() {
    c1 = &join(h, "c1");
    EXPECT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(*c1, 2); })) << log_of(host);
    c2 = &join(h, "c2");
    EXPECT_TRUE(h.run_until([&] { return has_players(host, 3) && has_players(*c2, 3); }));
    h.frames(120);
    // The box stands in the middle joiner's cell: every player is within two cells.
    eng::Entity2D* p2 = hs(host).players.get(c1->net().unique_id());
    cell = world(host)->ground->world_to_cell(p2->global_position());
    world(host)->edits.broadcast_set_cell(cell, world_model::T_VORBLITE_BOX);
    world(host)->boxes.place_vorblite_box(cell, Record::object());
    h.frames(10);
  }
  bool open(Instance& i) {
    world(i)->boxes.send_open(cell);
    return h.run_until([&] { return panel(i) && panel(i)->is_open(); }, 120);
  }
  // Puts a stack straight into the host's box, as if a player had.
  void stock(int idx, const Record& stack) {
    Record& e = world(host)->boxes._ensure_box_record(game::items::BoxTable::_cell_key(cell));
    e["box"]["slots"][size_t(idx)] = stack;
    e["rev"] = e["rev"].get<int64_t>() + 1;
  }
};

}  // namespace box_test
