// A hand-made joiner against the shipped host with an honest joiner connected: it reports positions its
// player could never reach, asks from there, asks while dead, floods drops, box moves and commits, and asks
// for its desired spawn and the world's dropped items long after its join. Each once worked; now the host
// keeps its accepted position, refuses and answers.
#include <gtest/gtest.h>

#include <string>

#include "engine/net/wire.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/interaction/pickups.hpp"
#include "game/items/box_meta.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/player/player.hpp"
#include "game/player/relay_limits.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/mining_tables.hpp"
#include "game/world_model/tiles.hpp"
#include "support/hostile_values.hpp"
#include "support/raw_client.hpp"

namespace {

using namespace hosting_test;
using eng::Record;
using eng::Vec2;
using testsupport::RawClient;
using world_model::Cell;

constexpr double CELL = world_model::CELL_SIZE_PX;

Record vec(Vec2 v) { return Record::array({v.x, v.y}); }
Record cell(Cell c) { return Record::array({c.x, c.y}); }

// The host, an honest joiner and a hand-made joiner whose fallback player stands in the world.
struct Hostile {
  Harness h{opts()};
  Instance& host = host_world(h);
  Instance& honest = join(h, "honest");
  std::unique_ptr<RawClient> raw;
  eng::PeerId raw_id = 0;
  std::string raw_path;

  Hostile() {
    EXPECT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(honest, 2); }));
    raw = std::make_unique<RawClient>(h.host_port());
    raw->keep_ops();
    bool said = false;
    EXPECT_TRUE(h.run_until(
        [&] {
          if (raw->pump() && !said) {
            raw->hello();
            raw->flush();
            said = true;
          }
          return host.net().peers().size() == 2;
        },
        300));
    for (eng::PeerId p : host.net().peers())
      if (p != honest.net().unique_id()) raw_id = p;
    EXPECT_TRUE(h.run_until(
        [&] {
          raw->pump();
          return has_players(host, 3) && has_players(honest, 3);
        },
        300));
    raw_path = raw_player()->path_from(host.screen());
    // Everyone starts side by side: the host moves the hand-made player well away (a place it approves).
    hw().hosting._server_dev_tp_coords(raw_id, honest_on_host()->position + Vec2{60 * CELL, -2 * CELL});
    frames(60);
    // Past the join window, where a state beyond the bound puts the owner back.
    h.clock().advance(game::hosting::DESIRED_SPAWN_WINDOW_SEC);
    frames(5);
  }
  eng::Entity2D* raw_player() { return hs(host).players.get(raw_id); }
  eng::Entity2D* honest_on_host() { return hs(host).players.get(honest.net().unique_id()); }
  game::World& hw() { return *world(host); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      raw->flush();
      raw->pump();
      h.frame();
      raw->pump();
    }
  }
  void call(const std::string& op, Record args) { raw->rpc("World", op, std::move(args)); }
  void state(Vec2 pos) { raw->state(raw_path, Record::array({vec(pos)})); }
  // A free cell `dx` cells beside the player's own, with ground made under it.
  Cell cell_beside(eng::Entity2D& p, int dx) {
    const Cell pc = hw().ground->world_to_cell(p.global_position());
    return {pc.x + dx, pc.y};
  }
};

TEST(HostileRequests, EveryRequestAPlayerCanMakeHasARateOfItsOwn) {
  Hostile t;
  int requests = 0;
  for (const auto& op : testsupport::every_operation(t.host.net(), t.host.screen())) {
    if (!op.entry->name.starts_with("srv_")) continue;
    ++requests;
    EXPECT_GT(op.entry->spec.max_per_sec, 0) << op.path << " " << op.entry->name;
  }
  EXPECT_GT(requests, 30);
}

TEST(HostileRequests, AStateBeyondThePlayersMovementIsNotTakenTheOwnerIsPutBackOnceAndItsRequestsFailFromThere) {
  Hostile t;
  const int forced_before = t.raw->ops("cli_force_player_pos");
  const Vec2 start = t.raw_player()->position;
  const Vec2 beside_honest = t.honest_on_host()->position + Vec2{20, 0};
  ASSERT_GT(std::abs(beside_honest.x - start.x), 30 * CELL) << "the two stand apart";
  const Cell under_honest = t.hw().ground->world_to_cell(t.honest_on_host()->position) + eng::Vec2i{0, 1};
  const int under_before = t.hw().ground->cell_source(under_honest);
  ASSERT_GE(under_before, 0) << "the honest player stands on ground";
  const int honest_health = dynamic_cast<game::Player*>(t.honest_on_host())->health;

  // One state beside the honest player, then more of the same: the host keeps the accepted position and
  // answers the first one only.
  for (int i = 0; i < 10; ++i) {
    t.state(beside_honest);
    t.frames(2);
  }
  EXPECT_EQ(t.raw_player()->position, start);
  EXPECT_EQ(t.raw->ops("cli_force_player_pos") - forced_before, 1);
  EXPECT_EQ(hs(t.host).put_backs, 1);
  EXPECT_EQ(hs(t.honest).players.get(t.raw_id)->position, start) << "nobody else sees it moved";

  // Asked for from there, nothing happens to the honest player's surroundings or to its health.
  for (int i = 0; i < 8; ++i) {
    t.call("srv_request_break", Record::array({cell(under_honest), 0}));
    t.call("srv_request_click_hit", Record::array({int64_t(t.honest.net().unique_id()), 0}));
    t.h.clock().advance(0.5);
    t.frames(1);
  }
  EXPECT_EQ(t.hw().ground->cell_source(under_honest), under_before);
  EXPECT_EQ(dynamic_cast<game::Player*>(t.honest_on_host())->health, honest_health);

  // A step the player can make is taken again, and after it the bound starts from there.
  const Vec2 step = start + Vec2{30, 0};
  t.state(step);
  t.frames(2);
  EXPECT_EQ(t.raw_player()->position, step);
  EXPECT_EQ(t.raw->ops("cli_force_player_pos") - forced_before, 1);
}

TEST(HostileRequests, ADeadPlayerDropsLightsOpensAndThrowsNothing) {
  Hostile t;
  eng::Entity2D& me = *t.raw_player();
  const Cell dyn = t.cell_beside(me, 1), box = t.cell_beside(me, -1);
  t.hw().edits.broadcast_set_cell(dyn, world_model::T_DYNAMITE);
  t.hw().edits.broadcast_set_cell(box, world_model::T_VORBLITE_BOX);
  t.hw().boxes.place_vorblite_box(box, Record::object());
  t.frames(3);
  // The player says it died: the host's copy is dead, and stays listed until it respawns.
  t.raw->rpc(t.raw_path, "srv_relay_death_fx", Record::array({vec(me.position), false}));
  t.frames(3);
  ASSERT_TRUE(dynamic_cast<game::Player*>(&me)->is_dead());
  const size_t pickups_before = t.hw().pickups.server_pickups().size();
  t.call("srv_request_drop", Record::array({world_model::ITEM_DIRT, 64, vec(me.position), Record()}));
  t.call("srv_request_ignite_dynamite", Record::array({cell(dyn), world_model::ITEM_LIGHTER}));
  t.call("srv_request_open_box", Record::array({cell(box)}));
  t.call("srv_request_throw_pearl", Record::array({vec(me.position + Vec2{300, -100}), 0}));
  t.frames(5);
  EXPECT_EQ(t.hw().pickups.server_pickups().size(), pickups_before);
  EXPECT_EQ(t.hw().ground->cell_atlas(dyn), world_model::T_DYNAMITE) << "not lit";
  EXPECT_EQ(t.raw->ops("cli_open_box"), 0);
  EXPECT_EQ(t.raw->ops("cli_spawn_pearl_proxy"), 0);
  // The refused drop is answered, so the dropper keeps its items.
  EXPECT_EQ(t.raw->ops("cli_drop_refused"), 1);
}

TEST(HostileRequests, AFloodOfDropsMakesAtMostAFullInventoryOfPickupsAndEveryRefusedOneIsAnswered) {
  Hostile t;
  const Vec2 at = t.raw_player()->position;
  constexpr int SENT = 2000;
  for (int i = 0; i < SENT; ++i) {
    t.call("srv_request_drop", Record::array({world_model::ITEM_DIRT, 64, vec(at), Record()}));
    if (i % 100 == 99) {
      // Spread over time, so that the rate is not all that stops it.
      t.h.clock().advance(2.0);
      t.frames(3);
    }
  }
  // Every drop is answered one way or the other (the reliable stream may still be on its way).
  t.h.run_until(
      [&] {
        t.raw->flush();
        t.raw->pump();
        return t.raw->ops("cli_drop_refused") + t.hw().pickups.live_drops_of(t.raw_id) / 64 >= SENT;
      },
      600);
  const int made = t.hw().pickups.live_drops_of(t.raw_id);
  EXPECT_LE(made, game::interaction::MAX_LIVE_DROPS_PER_PEER);
  EXPECT_GE(made, game::interaction::MAX_LIVE_DROPS_PER_PEER - 64);
  EXPECT_LE(t.hw().pickups.server_pickups().size(), size_t(game::interaction::MAX_LIVE_DROPS_PER_PEER) + 64);
  // Every drop the host did not make is answered as refused, with its whole count.
  const int refused = t.raw->ops("cli_drop_refused");
  EXPECT_EQ(refused + made / 64, SENT);
  EXPECT_EQ(t.honest.net().status(), eng::ConnStatus::Connected);
  // The honest joiner shows what the host holds, no more.
  EXPECT_LE(world(t.honest)->pickups.shown_count(), t.hw().pickups.server_pickups().size());
}

TEST(HostileRequests, BoxMovesAndCommitsPastTheirRateAreRefusedAndWhatWasGivenComesBack) {
  Hostile t;
  eng::Entity2D& me = *t.raw_player();
  const Cell box = t.cell_beside(me, 1);
  t.hw().edits.broadcast_set_cell(box, world_model::T_VORBLITE_BOX);
  t.hw().boxes.place_vorblite_box(box, Record::object());
  t.frames(3);
  int saves = 0;
  t.hw().boxes.hooks.save_world = [&saves] { ++saves; };
  constexpr int PUTS = 300, COMMITS = 2000;
  const Record stack{{"id", world_model::ITEM_DIRT}, {"count", 1}};
  for (int i = 0; i < PUTS; ++i) t.call("srv_box_put", Record::array({cell(box), -1, stack, 0}));
  t.frames(10);
  const int saves_for_puts = saves;  // each accepted move asks for a save soon as well
  for (int i = 0; i < COMMITS; ++i) t.call("srv_container_commit", Record::array({cell(box), Record::object()}));
  t.frames(10);
  saves -= saves_for_puts;
  int stored = 0;
  for (const Record& s : (*t.hw().boxes.entry(box))["box"]["slots"]) stored += int(game::items::slot_count(s));
  EXPECT_LE(stored, int(game::BOX_MOVES_PER_SEC));
  EXPECT_GT(stored, 0);
  // Every put is answered once, and nothing is lost: what the box did not take went back to the asker.
  const auto answers = t.raw->args_of("cli_box_return");
  EXPECT_EQ(int(answers.size()), PUTS);
  int returned = 0;
  for (const Record& a : answers) returned += int(game::items::slot_count(a[1]));
  EXPECT_EQ(returned + stored, PUTS);
  EXPECT_LE(saves, int(game::BOX_COMMITS_PER_SEC));
  EXPECT_GE(saves, 1);
}

TEST(HostileRequests, TheDesiredSpawnWindowClosesAfterTheJoinAndTheWorldsItemsAreSentOncePerJoin) {
  Hostile t;  // past the window already
  const Vec2 start = t.raw_player()->position;
  t.call("srv_set_desired_spawn", Record::array({vec(t.honest_on_host()->position)}));
  t.frames(3);
  EXPECT_EQ(t.raw_player()->position, start);
  // The world's dropped items: once per join, however often asked.
  t.hw().pickups._server_spawn_pickup(world_model::ITEM_DIRT, start, {-1, -1}, 0);
  t.frames(2);
  const int spawned_before = t.raw->ops("cli_spawn_pickup");
  for (int i = 0; i < 6; ++i) {
    t.call("srv_world_ready", Record::array());
    t.h.clock().advance(1.0);
    t.frames(1);
  }
  t.frames(3);
  const int answers = t.raw->ops("cli_spawn_pickup") - spawned_before;
  EXPECT_LE(answers, int(t.hw().pickups.server_pickups().size()));
  EXPECT_GE(answers, 1);
}

}  // namespace

namespace {

using namespace hosting_test;
using eng::Record;
using world_model::Cell;

int received(Instance& i, const std::string& op) {
  int n = 0;
  for (const auto& e : i.net().trace()) n += e.dir == eng::RpcTraceEntry::Dir::In && e.op == op;
  return n;
}

// The bursts a player makes pass every rate: a console give of 999 into full slots (sixteen drops at once),
// taking every slot of a box at once, lighting a row of dynamite.
TEST(HonestBursts, AGiveIntoFullSlotsEveryBoxSlotAtOnceAndARowOfFusesAllPass) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c = join(h, "c");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c, 2); }));
  h.frames(60);
  const eng::PeerId cid = c.net().unique_id();
  game::World& hw = *world(host);
  game::World& cw = *world(c);
  c.net().set_trace(true);
  // Every slot full of stone.
  const Record stones{{"id", world_model::ITEM_STONE}, {"count", 64}};
  auto* hb = c.tree().first_in_role_as<game::items::Hotbar>("hotbar");
  auto* inv = c.tree().first_in_role_as<game::items::InventoryMenu>("inventory");
  ASSERT_TRUE(hb && inv);
  for (Record& s : hb->slots()) s = stones;
  for (Record& s : inv->slots()) s = stones;
  const size_t pickups_before = hw.pickups.server_pickups().size();
  hw.console.hooks.give_item(*hs(host).players.get(cid), world_model::ITEM_DIRT, 999);
  h.frames(10);
  EXPECT_EQ(hw.pickups.live_drops_of(cid), 999);
  EXPECT_EQ(hw.pickups.server_pickups().size(), pickups_before + 999);
  EXPECT_EQ(received(c, "cli_drop_refused"), 0);
  // (The pile is cleared, or the emptied inventory's asks for it would fill the link's own budget.)
  std::vector<int64_t> pile;
  for (const auto& [id, r] : hw.pickups.server_pickups()) pile.push_back(id);
  for (int64_t id : pile) hw.pickups._server_despawn_pickup(id);
  h.frames(3);
  for (Record& s : inv->slots()) s = game::items::empty_stack();

  // A full box beside the player, emptied at once.
  const Cell box = hw.ground->world_to_cell(hs(host).players.get(cid)->global_position()) + eng::Vec2i{1, 0};
  hw.edits.broadcast_set_cell(box, world_model::T_VORBLITE_BOX);
  hw.boxes.place_vorblite_box(box, Record::object());
  const int box_slots = game::items::BOX_COLS * game::items::BOX_ROWS;
  Record full = Record{{"box", Record{{"slots", Record::array()}}}};
  for (int i = 0; i < box_slots; ++i) full["box"]["slots"].push_back(Record{{"id", world_model::ITEM_DIRT}, {"count", 64}});
  hw.boxes.place_vorblite_box(box, Record{{"id", world_model::ITEM_VORBLITE_BOX}, {"count", 1}, {"meta", full}});
  h.frames(3);
  ASSERT_EQ(game::items::slot_count((*hw.boxes.entry(box))["box"]["slots"][size_t(box_slots - 1)]), 64);
  for (int i = 0; i < box_slots; ++i)
    c.net().call_host(cw, "srv_box_take", box, i, int64_t(world_model::ITEM_DIRT), int64_t(64), int64_t(0));
  h.frames(5);
  for (const Record& s : (*hw.boxes.entry(box))["box"]["slots"]) EXPECT_TRUE(game::items::slot_empty(s));
  EXPECT_EQ(received(c, "cli_box_return"), box_slots);

  // A row of dynamite around the player, each lit at once.
  const Cell at = hw.ground->world_to_cell(hs(host).players.get(cid)->global_position());
  std::vector<Cell> fuses;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy : {-2, 2}) fuses.push_back({at.x + dx, at.y + dy});
  for (Cell f : fuses) hw.edits.broadcast_set_cell(f, world_model::T_DYNAMITE);
  h.frames(3);
  for (Cell f : fuses) c.net().call_host(cw, "srv_request_ignite_dynamite", f, int(world_model::ITEM_LIGHTER));
  h.frames(2);
  for (Cell f : fuses) EXPECT_TRUE(hw.explosives.fuse_left(f)) << f.x << "," << f.y;
}

}  // namespace
