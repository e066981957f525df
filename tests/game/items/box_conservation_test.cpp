// Three peers playing at random around shared storage boxes never make or lose an item: opens, closes, every
// move of the box panel, placing and breaking boxes (boxes inside boxes among them), drops and pickups, deaths,
// Leaves and rejoins, and the host killed and started again from its files, while reliable messages arrive
// late (in their order) and unreliable ones are lost or overtaken. At the end, every item's total over the
// players' slots, carries, boxes, dropped items and player files is what it was, and every peer sees every
// box as the host holds it.
//
// One seed runs with the suite; `--gtest_also_run_disabled_tests --gtest_filter='DISABLED_ManySeeds/*'` runs
// twenty more.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/rng.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/net/memory_transport.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/player/damage.hpp"
#include "game/player/death_screen.hpp"
#include "game/player/player.hpp"
#include "game/player/vitals_world.hpp"
#include "game/session/game_session.hpp"
#include "game/session/player_save.hpp"
#include "box_fixture.hpp"

namespace {

using namespace box_test;
namespace wm = world_model;
using Totals = std::map<int64_t, int64_t>;

// A stack and everything its boxes hold, level by level.
void add_stack(Totals& t, const Record& s) {
  std::vector<const Record*> todo{&s};
  while (!todo.empty()) {
    const Record& r = *todo.back();
    todo.pop_back();
    if (!r.is_object() || game::items::slot_empty(r)) continue;
    t[game::items::slot_id(r)] += game::items::slot_count(r);
    if (game::items::slot_id(r) != wm::ITEM_VORBLITE_BOX || !game::items::has_meta(r)) continue;
    const Record& m = r["meta"];
    if (m.contains("box") && m["box"].is_object() && m["box"].contains("slots") && m["box"]["slots"].is_array())
      for (const Record& inner : m["box"]["slots"]) todo.push_back(&inner);
  }
}

struct Peer {
  Instance* inst = nullptr;
  bool joiner = false;
  bool away = false;      // left the world; its items are in its player file
  int dead_frames = -1;   // frames until it asks to respawn, −1 while alive
  std::string world_id;
};

size_t present(const std::vector<Peer>& peers) {
  return size_t(std::count_if(peers.begin(), peers.end(), [](const Peer& p) { return !p.away; }));
}

bool in_world(Peer& p) { return !p.away && world(*p.inst) && hs(*p.inst).local_player.get(); }


game::Player* me(Peer& p) { return dynamic_cast<game::Player*>(hs(*p.inst).local_player.get()); }

// Everything every peer holds or the host keeps, placed boxes as box items. Cakes are left out: the world lays
// new ones as it grows.
Totals totals(Instance& host, std::vector<Peer>& peers) {
  Totals t;
  for (Peer& p : peers) {
    Instance& i = *p.inst;
    if (p.away) {
      const Record file = i.ctx->singleton<game::PlayerSave>()._read_or_default(p.world_id);
      for (const char* key : {"hotbar", "inventory"})
        if (file.contains(key) && file[key].is_array())
          for (const Record& s : file[key]) add_stack(t, s);
      continue;
    }
    for (const Record& s : hotbar(i)->slots()) add_stack(t, s);
    for (const Record& s : inventory(i)->slots()) add_stack(t, s);
    add_stack(t, inventory(i)->carry);
    if (auto* bp = panel(i)) add_stack(t, bp->_carry);
  }
  // A placed box is the box item standing in the world, with what it holds.
  for (const auto& [key, e] : hs(host).records.server_boxes) {
    Record placed{{"id", wm::ITEM_VORBLITE_BOX}, {"count", 1}};
    if (e.is_object() && e.contains("box")) placed["meta"] = Record{{"box", e["box"]}};
    add_stack(t, placed);
  }
  for (const auto& [id, r] : world(host)->pickups.server_pickups()) {
    Record s{{"id", r.item_id}, {"count", 1}};
    if (r.meta.is_object() && !r.meta.empty()) s["meta"] = r.meta;
    add_stack(t, s);
  }
  t.erase(wm::ITEM_CAKE);
  std::erase_if(t, [](const auto& e) { return e.second == 0; });
  return t;
}

void stock(Instance& i, int n) {
  auto* hb = hotbar(i);
  auto* inv = inventory(i);
  hb->try_add(wm::ITEM_COAL, 40 + n);
  hb->try_add(wm::ITEM_STONE, 70);
  hb->add_with_meta(wm::ITEM_WOODEN_SWORD, 1, Record::object());
  hb->add_with_meta(wm::ITEM_VORBLITE_BOX, 1, nested_box(2, {{"id", wm::ITEM_IRON}, {"count", 9}})["meta"]);
  // A box at the nesting limit: it can be placed and broken, never put into a box.
  hb->add_with_meta(wm::ITEM_VORBLITE_BOX, 1,
                    nested_box(game::items::BOX_NEST_MAX, {{"id", wm::ITEM_IRON}, {"count", 2}})["meta"]);
  inv->add_with_meta(wm::ITEM_VORBLITE_BOX, 1, nested_box(3, {{"id", wm::ITEM_GOLD}, {"count", 3}})["meta"]);
  inv->add_with_meta(wm::ITEM_VORBLITE_BOX, 1, Record::object());
  inv->try_add(wm::ITEM_RAW_IRON, 30);
  inv->try_add(wm::ITEM_STICK, 20 + n);
}

std::vector<eng::Vec2i> boxes_near(Instance& i) {
  std::vector<eng::Vec2i> out;
  game::World* w = world(i);
  const eng::Vec2i at = w->ground->world_to_cell(hs(i).local_player.get()->global_position());
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) {
      const eng::Vec2i c = at + eng::Vec2i{dx, dy};
      if (w->ground->cell_source(c) == wm::SRC && w->ground->cell_atlas(c) == wm::T_VORBLITE_BOX) out.push_back(c);
    }
  return out;
}

std::optional<eng::Vec2i> free_cell_near(Instance& i, eng::Rng& rng) {
  game::World* w = world(i);
  const eng::Vec2i at = w->ground->world_to_cell(hs(i).local_player.get()->global_position());
  std::vector<eng::Vec2i> free;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      if (w->placing._can_place_at(at + eng::Vec2i{dx, dy})) free.push_back(at + eng::Vec2i{dx, dy});
  if (free.empty()) return std::nullopt;
  return free[size_t(rng.randi_range(0, int(free.size()) - 1))];
}

void respawn(Peer& p) {
  game::World* w = world(*p.inst);
  if (game::DeathScreen* d = game::death_screen_of(*w)) d->hide_death();
  game::request_respawn(*w, true);  // keeping the inventory: a respawn without it empties the slots by design
  p.dead_frames = -1;
}

bool rejoin(BoxWorld& b, Peer& p, size_t players) {
  // As the first join did: from a bare screen (the lobby has a joining path of its own).
  p.inst->net().close();
  p.inst->tree().change_screen_now(std::make_unique<eng::Node>("Screen"));
  EXPECT_EQ(game::join_world(*p.inst->ctx, "127.0.0.1", b.h.host_port()), eng::Err::Ok);
  p.away = false;
  const bool ok = b.h.run_until([&] { return has_players(*p.inst, players) && hs(*p.inst).local_player.get(); }, 600);
  return ok;
}

// The host goes without saving anything more and starts again from its files; the joiners join again.
void restart_host(BoxWorld& b, std::vector<Peer>& peers) {
  Instance& host = b.host;
  const uint16_t port = b.h.host_port();
  host.net().close();
  host.tree().change_screen_now(std::make_unique<eng::Node>("Screen"));
  b.h.frames(30);
  ASSERT_EQ(host.net().create_server(port, eng::DEFAULT_MAX_CLIENTS, "127.0.0.1"), eng::Err::Ok);
  set_session(host, "BoxWorld", false);
  game::open_world_screen(*host.ctx);
  ASSERT_TRUE(b.h.run_until([&] { return has_players(host, 1); }, 600));
  size_t n = 1;
  for (Peer& p : peers) {
    if (!p.joiner) continue;
    // The host's going sends every joiner to the lobby.
    ASSERT_TRUE(b.h.run_until([&] { return !world(*p.inst); }, 600)) << p.inst->tag;
    p.away = false;
    p.dead_frames = -1;
    ASSERT_TRUE(rejoin(b, p, ++n)) << p.inst->tag;
  }
  b.h.frames(60);
}

// The parts of the play that wait on faults outside the boxes: a player's own placement of a box pays for it
// once, Leave waits for the requests still on their way, and the host saves what changed within about a
// second, so that starting it again from its files neither brings back nor loses items.
struct Knobs {
  bool places = false;
  bool leaves = false;
  bool host_restart = false;
};

void play(uint64_t seed, Knobs knobs) {
  BoxWorld b;
  std::vector<Peer> peers{{&b.host, false}, {b.c1, true}, {b.c2, true}};
  int n = 0;
  for (Peer& p : peers) {
    stock(*p.inst, n++);
    p.world_id = p.inst->ctx->singleton<game::GameSession>().current_world_id;
  }
  // More boxes around the first joiner, placed by the host with boxes and items inside.
  eng::Rng setup;
  setup.seed(seed);
  for (int k = 0; k < 3; ++k)
    if (auto cell = free_cell_near(*b.c1, setup)) {
      world(b.host)->edits.broadcast_set_cell(*cell, wm::T_VORBLITE_BOX);
      Record inner = nested_box(k + 2, {{"id", wm::ITEM_STICK}, {"count", 4 + k}});
      inner["meta"]["box"]["slots"][5] = {{"id", wm::ITEM_COAL}, {"count", 11}};
      world(b.host)->boxes.place_vorblite_box(*cell, {{"id", wm::ITEM_VORBLITE_BOX}, {"count", 1}, {"meta", inner["meta"]}});
      b.h.frames(2);
    }
  b.h.frames(30);
  // The fixture's box stands where the first joiner stood; everyone comes back to it at the end.
  const eng::Vec2 home = world(b.host)->ground->cell_to_world(b.cell);
  const Totals start = totals(b.host, peers);
  ASSERT_GT(start.at(wm::ITEM_VORBLITE_BOX), 5);

  eng::Rng rng;
  rng.seed(seed);
  eng::Rng net_rng;
  net_rng.seed(seed * 7919 + 1);
  auto& hub = *b.h.memory();
  auto bad_network = [&] {
    hub.clear_rules();
    hub.add_rule({[&](const eng::MemoryPacket& pk) {
                    return pk.channel == eng::Channel::Unreliable && net_rng.randi_range(0, 4) == 0;
                  },
                  eng::MemoryRule::Action::Drop, 0, -1});
    for (int ticks : {2, 6})
      hub.add_rule({[&](const eng::MemoryPacket&) { return net_rng.randi_range(0, 5) == 0; },
                    eng::MemoryRule::Action::Delay, ticks, -1});
  };
  bad_network();
  const int restart_at = knobs.host_restart ? int(rng.randi_range(300, 500)) : -1;
  int placed = 0, broken = 0, moves = 0, deaths = 0, leaves = 0;
  for (int step = 0; step < 800; ++step) {
    if (step == restart_at) {
      // Quiet for two seconds first, so that what the host saves soon after a change is on disk.
      hub.clear_rules();
      for (Peer& p : peers)
        if (in_world(p) && panel(*p.inst) && panel(*p.inst)->is_open()) panel(*p.inst)->_commit_and_close();
      b.h.frames(120);
      restart_host(b, peers);
      if (::testing::Test::HasFatalFailure()) return;
      bad_network();
    }
    Peer& p = peers[size_t(rng.randi_range(0, 2))];
    Instance& i = *p.inst;
    if (p.away) {
      // Back only once the Leave is over: its link closes when the host has answered all it sent.
      if (!world(i) && rng.randi_range(0, 3) == 0) {
        ASSERT_TRUE(rejoin(b, p, present(peers) + 1)) << i.tag;
      }
      b.h.frame();
      continue;
    }
    if (!in_world(p)) {
      b.h.frame();
      continue;
    }
    if (p.dead_frames >= 0) {
      if (p.dead_frames-- == 0) respawn(p);
      b.h.frame();
      continue;
    }
    VorbliteBoxMenu* bp = panel(i);
    ASSERT_NE(bp, nullptr);
    const int idx = int(rng.randi_range(0, 31));
    switch (rng.randi_range(0, 15)) {
      case 0:
      case 1:
        if (!bp->is_open())
          if (auto near = boxes_near(i); !near.empty()) bp->request_open(near[size_t(rng.randi_range(0, int(near.size()) - 1))]);
        break;
      case 2: if (bp->is_open()) bp->_commit_and_close(); break;
      case 3: bp->_swap_with_hotbar_from_box(idx), ++moves; break;
      case 4: bp->_quick_move_to_player(idx), ++moves; break;
      case 5: bp->_quick_move_one_to_player(idx), ++moves; break;
      case 6:
      case 7: bp->_click_slot(idx), ++moves; break;
      case 8: hotbar(i)->_set_selected(int(rng.randi_range(0, 6)), false); break;
      case 9: {
        if (!knobs.places) break;
        // Place a box from the hotbar.
        auto* hb = hotbar(i);
        for (int s = 0; s < 7; ++s)
          if (game::items::slot_id(hb->slots()[size_t(s)]) == wm::ITEM_VORBLITE_BOX) {
            hb->_set_selected(s, false);
            if (auto cell = free_cell_near(i, rng)) {
              world(i)->placing._request_place_at_cell(*cell);
              ++placed;
            }
            break;
          }
        break;
      }
      case 10:
        if (auto near = boxes_near(i); !near.empty() && rng.randi_range(0, 1) == 0) {
          const eng::Vec2i cell = near[size_t(rng.randi_range(0, int(near.size()) - 1))];
          if (cell != b.cell) {
            i.net().call_host(*world(i), "srv_request_break", cell, 0);
            ++broken;
          }
        }
        break;
      case 11: {
        // The drop key: one of the selected slot's items.
        eng::InputEvent ev;
        ev.kind = eng::InputEvent::Kind::Key;
        ev.keycode = eng::keys::Q;
        ev.pressed = true;
        i.ctx->input().inject(ev);
        b.h.frame();
        ev.pressed = false;
        i.ctx->input().inject(ev);
        break;
      }
      case 12:
        if (rng.randi_range(0, 5) == 0) {
          game::apply_damage(*me(p), 100);
          p.dead_frames = int(rng.randi_range(0, 20));
          ++deaths;
        }
        break;
      case 13:
        if (knobs.leaves && p.joiner && rng.randi_range(0, 4) == 0) {
          game::leave_to_lobby(*i.ctx);
          p.away = true;
          ++leaves;
        }
        break;
      default: b.h.frames(int(rng.randi_range(1, 20))); break;
    }
    if (rng.randi_range(0, 2) != 0) b.h.frame();
  }
  // Everything settles: the network is whole again, everyone is back and alive, every panel closed.
  hub.clear_rules();
  for (Peer& p : peers) {
    if (p.away) {
      ASSERT_TRUE(b.h.run_until([&] { return !world(*p.inst); }, 600)) << p.inst->tag;
      ASSERT_TRUE(rejoin(b, p, present(peers) + 1)) << p.inst->tag;
    }
    if (p.dead_frames >= 0) respawn(p);
  }
  // Everyone back where the play began, near every box, and kept there (a rejoined player may stand where
  // its ground has not arrived yet).
  auto hold_home = [&] {
    for (Peer& p : peers) {
      me(p)->position = home;
      me(p)->velocity = {};
    }
  };
  for (int f = 0; f < 30; ++f) hold_home(), b.h.frame();
  b.h.frames(120);
  for (Peer& p : peers)
    if (panel(*p.inst)->is_open()) panel(*p.inst)->_commit_and_close();
  b.h.frames(300);
  EXPECT_GT(moves, 100);
  if (knobs.places) EXPECT_GT(placed, 0);
  EXPECT_GT(broken, 0);
  EXPECT_GT(deaths, 0);
  if (knobs.leaves) EXPECT_GT(leaves, 0);
  EXPECT_EQ(totals(b.host, peers), start);
  // Every peer within reach of a box sees it as the host holds it.
  int views = 0;
  std::vector<eng::Vec2i> cells;
  for (const auto& [key, e] : hs(b.host).records.server_boxes) {
    const auto comma = key.find(',');
    cells.push_back({std::stoi(key.substr(0, comma)), std::stoi(key.substr(comma + 1))});
  }
  for (const eng::Vec2i c : cells)
    for (Peer& p : peers) {
      const auto near = boxes_near(*p.inst);
      if (c != b.cell && std::find(near.begin(), near.end(), c) == near.end()) continue;
      VorbliteBoxMenu* bp = panel(*p.inst);
      bp->request_open(c);
      const bool opened = b.h.run_until(
          [&] {
            hold_home();
            return bp->is_open() && bp->cell == c;
          },
          60);
      // The box every peer stood by from the start opens for each of them.
      if (c == b.cell) EXPECT_TRUE(opened) << p.inst->tag;
      if (!opened) continue;
      b.h.frames(5);
      EXPECT_EQ(bp->box["slots"].get<std::vector<Record>>(), host_slots(b.host, c)) << p.inst->tag;
      bp->_commit_and_close();
      ++views;
    }
  EXPECT_GE(views, 3);
}

class BoxConservation : public ::testing::TestWithParam<uint64_t> {};
class BoxConservationWithEverything : public ::testing::TestWithParam<uint64_t> {};

TEST_P(BoxConservation, ThreePeersPlayingAtRandomKeepEveryItemsTotalAndTheHostsBoxes) { play(GetParam(), {}); }
TEST_P(BoxConservationWithEverything, ThreePeersPlayingAtRandomKeepEveryItemsTotalAndTheHostsBoxes) {
  play(GetParam(), {true, true, true});
}

INSTANTIATE_TEST_SUITE_P(OneSeed, BoxConservation, ::testing::Values(uint64_t(1)));
INSTANTIATE_TEST_SUITE_P(DISABLED_ManySeeds, BoxConservation, ::testing::Range(uint64_t(2), uint64_t(22)));
INSTANTIATE_TEST_SUITE_P(DISABLED_ManySeeds, BoxConservationWithEverything, ::testing::Range(uint64_t(1), uint64_t(21)));

}  // namespace
