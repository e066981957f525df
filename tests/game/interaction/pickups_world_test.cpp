// Dropped items in running worlds: a host and two joiners over loopback, the drop of a broken block, the
// grant to the nearest player, drops from the hotbar, the joiner's copy of every record, and saved pickups.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/record.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/platform/files.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/items/hotbar.hpp"
#include "game/player/player.hpp"
#include "game/items/item_slot.hpp"
#include "game/session/world_save.hpp"
#include "game/world_model/items.hpp"
#include "game/interaction/interaction_peers.hpp"

namespace {

using namespace hosting_test;
using namespace interaction_test;
using world_model::Cell;

TEST(PickupsWorld, ABrokenBlocksDropShowsOnEveryPeerAndGoesToTheNearestPlayerOnly) {
  ThreeWorlds t;
  t.spread_out((*t.c1));
  const int log_item = world_model::atlas_to_item_id(world_model::T_LOG);
  const Cell target = t.free_cell_beside((*t.c1));
  world((*t.host))->edits.broadcast_set_cell(target, world_model::T_LOG);
  t.h.frames(3);
  for (Instance* i : t.all) EXPECT_EQ(world(*i)->ground->cell_atlas(target), world_model::T_LOG) << i->tag;

  ASSERT_TRUE(world((*t.c1))->breaking._try_break_at_world(world((*t.c1))->ground->cell_to_world(target)));
  t.h.frames(2);
  EXPECT_EQ(world((*t.host))->ground->cell_source(target), -1);
  ASSERT_EQ(world((*t.host))->pickups.server_pickups().size(), 1u);
  for (Instance* i : t.all) EXPECT_EQ(world(*i)->pickups.shown_count(), 1u) << i->tag;

  ASSERT_TRUE(t.h.run_until([&] { return carried((*t.c1), log_item) == 1; }, 300));
  t.h.frames(30);
  EXPECT_EQ(carried((*t.c1), log_item), 1);
  EXPECT_EQ(carried((*t.c2), log_item), 0);
  EXPECT_EQ(carried((*t.host), log_item), 0);
  EXPECT_TRUE(world((*t.host))->pickups.server_pickups().empty());
  for (Instance* i : t.all) EXPECT_EQ(world(*i)->pickups.shown_count(), 0u) << i->tag;
}

TEST(PickupsWorld, TheHotbarsDropIsCheckedByTheHostAndComesBackToItsDropper) {
  ThreeWorlds t;
  t.spread_out((*t.c1));
  hotbar((*t.c1))->try_add(world_model::ITEM_DIRT, 3);
  const eng::Vec2 at = own((*t.c1))->global_position();
  // More than any slot holds, an unknown item, nothing: all refused by the host.
  game::World& cw = *world((*t.c1));
  auto ask = [&](int64_t item, int64_t n, eng::Vec2 pos) {
    cw.ctx().net().call_host(cw, "srv_request_drop", item, n, pos, eng::Record());
  };
  ask(world_model::ITEM_DIRT, 65, at);
  ask(world_model::ITEM_COUNT, 1, at);
  ask(world_model::ITEM_DIRT, 0, at);
  ask(world_model::ITEM_WOODEN_SWORD, 2, at);  // a tool's slot holds one
  t.h.frames(3);
  EXPECT_TRUE(world((*t.host))->pickups.server_pickups().empty());
  // Far from the dropper, it lands at the dropper instead, which takes it straight back.
  ask(world_model::ITEM_DIRT, 1, at + eng::Vec2{2000, 0});
  ASSERT_TRUE(t.h.run_until([&] { return carried((*t.c1), world_model::ITEM_DIRT) == 4; }, 120));
  hotbar((*t.c1))->consume_item_id(world_model::ITEM_DIRT, 1);
  // This machine splits a larger rest by the slot's cap, so two tools are two pickups; both come back.
  cw.pickups.request_drop(world_model::ITEM_WOODEN_SWORD, 2, at, eng::Record());
  t.h.frames(2);
  EXPECT_EQ(world((*t.host))->pickups.server_pickups().size() + size_t(carried(*t.c1, world_model::ITEM_WOODEN_SWORD)),
            2u);
  ASSERT_TRUE(t.h.run_until([&] { return carried((*t.c1), world_model::ITEM_WOODEN_SWORD) == 2; }, 120));

  // Q drops the selected slot's item ahead of the player, out of the pull; walking there takes it again.
  hotbar((*t.c1))->_set_selected(0, false);
  eng::InputEvent q;
  q.kind = eng::InputEvent::Kind::Key;
  q.keycode = eng::keys::Q;
  q.pressed = true;
  (*t.c1).ctx->input().inject(q);
  t.h.frames(2);
  EXPECT_EQ(carried((*t.c1), world_model::ITEM_DIRT), 2);
  ASSERT_EQ(world((*t.host))->pickups.server_pickups().size(), 1u);
  const eng::Vec2 dropped = world((*t.host))->pickups.server_pickups().begin()->second.pos;
  EXPECT_NEAR(std::abs(dropped.x - at.x), 135, 25);
  world((*t.host))->hosting._server_dev_tp_coords((*t.c1).net().unique_id(), dropped);
  ASSERT_TRUE(t.h.run_until([&] { return carried((*t.c1), world_model::ITEM_DIRT) == 3; }, 400));
  EXPECT_EQ(carried((*t.c1), world_model::ITEM_WOODEN_SWORD), 2);
  EXPECT_TRUE(world((*t.host))->pickups.server_pickups().empty());
}

// The host grants a dropped item to an asker whose player stands within 160 px of its own copy of the item, and
// not one pixel farther. The host's copy is held still, so the distance is exactly the one set.
TEST(PickupsWorld, TheHostsReachForAPickupIs160PxAndNotOneMore) {
  ThreeWorlds t;
  t.spread_out(*t.c1);
  Instance& c1 = *t.c1;
  game::World& hw = *world(*t.host);
  const int stone = world_model::ITEM_STONE;
  struct Case {
    double dx;
    bool taken;
  };
  for (Case c : {Case{161, false}, Case{160, true}}) {
    SCOPED_TRACE(c.dx);
    const int before = carried(c1, stone);
    const eng::Vec2 feet = hs(*t.host).players.get(c1.net().unique_id())->global_position();
    const int64_t pid = hw.pickups._server_spawn_pickup(stone, feet + eng::Vec2{0, -600}, world_model::T_STONE, 0);
    ASSERT_GT(pid, 0);
    t.h.frames(2);
    auto* item = hw.pickups.shown(pid);
    ASSERT_TRUE(item);
    item->set_fixed_update_enabled(false);
    item->set_update_enabled(false);
    item->set_global_position(feet + eng::Vec2{c.dx, 0});
    c1.net().call_host(*world(c1), "srv_request_pickup", pid);
    t.h.frames(5);
    EXPECT_EQ(hw.pickups.server_pickups().contains(pid), !c.taken);
    EXPECT_EQ(carried(c1, stone), before + (c.taken ? 1 : 0));
  }
}

// Two joiners ask for the same item in the same frame: one of them gets it, once.
TEST(PickupsWorld, TwoPlayersAskingForOneItemAtOnceMakeOneGrant) {
  ThreeWorlds t;
  t.spread_out(*t.c1);
  Instance& c1 = *t.c1;
  Instance& c2 = *t.c2;
  game::World& hw = *world(*t.host);
  const eng::Vec2 at = own(c1)->global_position();
  hw.hosting._server_dev_tp_coords(c2.net().unique_id(), at + eng::Vec2{60, -40});
  t.h.frames(60);
  t.clear_dropped_items();
  const int stone = world_model::ITEM_STONE;
  const int64_t pid = hw.pickups._server_spawn_pickup(stone, at + eng::Vec2{30, -600}, world_model::T_STONE, 0);
  ASSERT_GT(pid, 0);
  t.h.frames(2);
  auto* item = hw.pickups.shown(pid);
  ASSERT_TRUE(item);
  item->set_fixed_update_enabled(false);
  item->set_global_position(at + eng::Vec2{30, -20});
  c1.net().call_host(*world(c1), "srv_request_pickup", pid);
  c2.net().call_host(*world(c2), "srv_request_pickup", pid);
  t.h.frames(10);
  EXPECT_EQ(carried(c1, stone) + carried(c2, stone), 1);
  EXPECT_EQ(carried(*t.host, stone), 0);
  EXPECT_FALSE(hw.pickups.server_pickups().contains(pid));
  for (Instance* i : t.all) EXPECT_EQ(world(*i)->pickups.shown(pid), nullptr) << i->tag;
}

TEST(PickupsWorld, ADeadPlayerNeitherAsksForNorIsGrantedThePickupsBesideItsBody) {
  ThreeWorlds t;
  t.spread_out(*t.c1);
  Instance& c1 = *t.c1;
  game::World& hw = *world(*t.host);
  const eng::PeerId c1_id = c1.net().unique_id();
  dynamic_cast<game::Player*>(own(c1))->_die();
  ASSERT_TRUE(t.h.run_until([&] {
    auto* seen = dynamic_cast<game::Player*>(hs(*t.host).players.get(c1_id));
    return seen && seen->is_dead();
  }, 120));
  t.h.frames(30);
  t.clear_dropped_items();
  const int held = carried(c1, world_model::ITEM_DIRT);

  const int64_t pid = hw.pickups._server_spawn_pickup(world_model::ITEM_DIRT, own(c1)->global_position(), {-1, -1}, 0);
  t.h.frames(120);
  EXPECT_EQ(hw.pickups.server_pickups().count(pid), 1u);
  // Asked for all the same (an old or a hostile machine): the host refuses.
  world(c1)->ctx().net().call_host(*world(c1), "srv_request_pickup", pid, int64_t(-1));
  t.h.frames(5);
  EXPECT_EQ(hw.pickups.server_pickups().count(pid), 1u);
  EXPECT_EQ(carried(c1, world_model::ITEM_DIRT), held);
}

TEST(PickupsWorld, IdsAreNeverReusedAndALateJoinerGetsEveryRecord) {
  Harness h(opts());
  Instance& host = host_world(h);
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 1); }));
  game::World& hw = *world(host);
  const eng::Vec2 far{-30000, 2000};
  std::vector<int64_t> ids;
  for (int i = 0; i < 4; ++i)
    ids.push_back(hw.pickups._server_spawn_pickup(world_model::ITEM_DIRT, far + eng::Vec2{40.0 * i, 0}, {-1, -1}, 0));
  hw.pickups._server_despawn_pickup(ids[1]);
  const int64_t again = hw.pickups._server_spawn_pickup(world_model::ITEM_COAL, far, {-1, -1}, 0);
  // Ids follow on from the cakes seeded on the first chunks.
  const int64_t first = ids[0];
  EXPECT_GE(first, 1);
  EXPECT_EQ(ids, (std::vector<int64_t>{first, first + 1, first + 2, first + 3}));
  EXPECT_EQ(again, first + 4);
  // Cakes: none within 28 px of another.
  EXPECT_GT(hw.pickups._server_spawn_pickup(world_model::ITEM_CAKE, far + eng::Vec2{0, -500}, {-1, -1}, 0), 0);
  EXPECT_EQ(hw.pickups._server_spawn_pickup(world_model::ITEM_CAKE, far + eng::Vec2{10, -500}, {-1, -1}, 0), -1);

  Instance& late = join(h, "late");
  ASSERT_TRUE(h.run_until([&] {
    return has_players(late, 2) && world(late)->pickups.shown_count() == hw.pickups.server_pickups().size();
  }));
  for (const auto& [id, r] : hw.pickups.server_pickups()) {
    const game::interaction::Pickup* p = world(late)->pickups.shown(id);
    ASSERT_TRUE(p) << id;
    EXPECT_EQ(p->item_id, r.item_id);
  }
}

TEST(PickupsWorld, SavedPickupsComeBackOnceAndCakesByTheNearbyRule) {
  Harness h(opts());
  {
    Instance& host = host_world(h, "Keep", true);
    ASSERT_TRUE(h.run_until([&] { return has_players(host, 1); }));
    game::World& hw = *world(host);
    hw.pickups._server_spawn_pickup(world_model::ITEM_DIRT, {-20000, 1500}, {-1, -1}, 0);
    eng::Record box = eng::Record::object();
    box["durability"] = 7;
    eng::Record opts_meta{{"meta", box}};
    hw.pickups._server_spawn_pickup(world_model::ITEM_WOODEN_SWORD, {-20100, 1500}, {-1, -1}, 0, opts_meta);
    hw.pickups._server_spawn_pickup(world_model::ITEM_CAKE, {-20300, 1500}, {-1, -1}, 0);
    hw.hosting.save_world();
    // Two cakes 10 px apart in the file, as an older save may hold them.
    const int64_t n = hw.terrain._chunk_index_from_world_x(-20300);
    const std::string path = game::WorldSave::_chunk_path("Keep", n);
    auto chunk = eng::read_json_file(host.ctx->files(), path, host.ctx->log());
    ASSERT_TRUE(chunk && chunk->contains("pickups"));
    (*chunk)["pickups"].push_back(eng::Record{{"item_id", world_model::ITEM_CAKE},
                                              {"pos", eng::Record::array({-20290.0, 1500.0})},
                                              {"ac", eng::Record::array({-1, -1})},
                                              {"alt", 0},
                                              {"meta", eng::Record::object()}});
    ASSERT_TRUE(host.ctx->files().write_text(path, eng::rec::dump_compact(*chunk)));
    game::leave_to_lobby(*host.ctx);
  }
  Instance& again = h.add_instance("host");
  again.net().create_server(0, 4, "127.0.0.1");
  set_session(again, "Keep", false);
  game::open_world_screen(*again.ctx);
  game::World& w = *world(again);
  // The three saved far away; the cakes the host seeded near the spawn come back as well, not twice.
  int far = 0, cakes = 0, swords = 0;
  int64_t highest = 0;
  for (const auto& [id, r] : w.pickups.server_pickups()) {
    highest = std::max(highest, id);
    if (r.pos.x > -10000) continue;
    ++far;
    cakes += r.item_id == world_model::ITEM_CAKE;
    if (r.item_id == world_model::ITEM_WOODEN_SWORD) {
      ++swords;
      EXPECT_EQ(eng::rec::get_int(r.meta, "durability", 0), 7);
    }
  }
  EXPECT_EQ(far, 3);
  EXPECT_EQ(cakes, 1);
  EXPECT_EQ(swords, 1);
  const size_t loaded = w.pickups.server_pickups().size();
  EXPECT_EQ(w.pickups.shown_count(), loaded);
  // The next id is never one of them.
  EXPECT_EQ(w.pickups.next_pickup_id(), highest + 1);
  // Saving again keeps exactly these.
  w.hosting.save_world();
  EXPECT_EQ(w.hosting.records_for_save().server_pickups.size(), loaded);
}

}  // namespace
