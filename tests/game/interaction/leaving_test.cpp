// Leave never loses an item: a joiner's link closes only once the host has answered what it asked for, what was
// never answered stays in its player file, and what lay in the oven goes back into the slots or drops.
#include <gtest/gtest.h>

#include "engine/net/memory_transport.hpp"
#include "game/interaction/interaction_peers.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/items/oven_menu.hpp"
#include "game/session/game_session.hpp"
#include "game/world_model/items.hpp"

namespace {

using namespace hosting_test;
using namespace interaction_test;

bool in_lobby(Instance& i) { return i.screen() && i.screen()->name() == "Lobby"; }

TEST(Leaving, WhatTheOvenHeldGoesBackIntoTheSlotsAndWhatHasNoRoomDropsAtThePlayer) {
  ThreeWorlds t;
  t.spread_out(*t.c1);
  Instance& c1 = *t.c1;
  const std::string id = c1.ctx->singleton<game::GameSession>().current_world_id;
  // Room for two raw iron only: the rest of the slots hold full stacks of stone.
  for (eng::Record& s : hotbar(c1)->slots()) s = eng::Record{{"id", world_model::ITEM_STONE}, {"count", 64}};
  auto* inv = c1.tree().first_in_role_as<game::items::InventoryMenu>("inventory");
  for (eng::Record& s : inv->slots()) s = eng::Record{{"id", world_model::ITEM_STONE}, {"count", 64}};
  inv->slots()[0] = eng::Record{{"id", world_model::ITEM_RAW_IRON}, {"count", 62}};
  auto* oven = c1.tree().first_in_role_as<game::items::OvenMenu>("oven");
  ASSERT_NE(oven, nullptr);
  oven->slot_input = eng::Record{{"id", world_model::ITEM_RAW_IRON}, {"count", 5}};

  game::leave_to_lobby(*c1.ctx);
  ASSERT_TRUE(t.h.run_until([&] { return in_lobby(c1); }, 300));
  t.h.frames(10);
  EXPECT_EQ(in_player_file(c1, id, world_model::ITEM_RAW_IRON), 64);
  EXPECT_EQ(on_ground(*t.host, world_model::ITEM_RAW_IRON), 3);
}

TEST(Leaving, APickupAskedForJustBeforeLeaveEndsInTheFileOrOnTheGround) {
  ThreeWorlds t;
  t.spread_out(*t.c1);
  Instance& c1 = *t.c1;
  const std::string id = c1.ctx->singleton<game::GameSession>().current_world_id;
  const int64_t pid = world(*t.host)->pickups._server_spawn_pickup(
      world_model::ITEM_DIRT, own(c1)->global_position() + eng::Vec2{0, -10}, {-1, -1}, 0);
  // Leave is pressed right after the joiner asked, before the host's grant has come.
  ASSERT_TRUE(t.h.run_until([&] {
    auto* p = world(c1)->pickups.shown(pid);
    return p && p->waiting_ack();
  }, 120));
  game::leave_to_lobby(*c1.ctx);
  ASSERT_TRUE(t.h.run_until([&] { return in_lobby(c1); }, 300));
  t.h.frames(10);
  EXPECT_EQ(in_player_file(c1, id, world_model::ITEM_DIRT) + on_ground(*t.host, world_model::ITEM_DIRT), 1);
}

TEST(Leaving, ADropTheHostNeverAnsweredBeforeLeaveIsKeptInThePlayerFile) {
  auto o = opts();
  o.real_enet = false;
  ThreeWorlds t(o);
  t.spread_out(*t.c1);
  Instance& c1 = *t.c1;
  const std::string id = c1.ctx->singleton<game::GameSession>().current_world_id;
  hotbar(c1)->try_add(world_model::ITEM_DIRT, 3);
  t.h.frames(10);
  // Nothing reaches the host for longer than Leave waits.
  const uint16_t host_port = t.h.host_port();
  t.h.memory()->add_rule({[host_port](const eng::MemoryPacket& p) { return p.to_port == host_port; },
                          eng::MemoryRule::Action::Drop, 0, -1});
  int slot = -1;
  for (int s = 0; s < game::items::Hotbar::SLOT_COUNT; ++s)
    if (game::items::slot_id(hotbar(c1)->slots()[size_t(s)]) == world_model::ITEM_DIRT) slot = s;
  // The drop key's steps: one unit leaves the selected slot, and the host is asked to drop it.
  hotbar(c1)->_set_selected(slot, false);
  const game::items::Taken one = hotbar(c1)->drop_one();
  ASSERT_TRUE(hotbar(c1)->request_drop_at_player(one.id, 1, one.meta));
  ASSERT_EQ(carried(c1, world_model::ITEM_DIRT), 2);
  game::leave_to_lobby(*c1.ctx);
  t.h.frames(30);
  EXPECT_FALSE(in_lobby(c1));  // still waiting for the answer
  ASSERT_TRUE(t.h.run_until([&] { return in_lobby(c1); }, 300));
  t.h.memory()->clear_rules();
  EXPECT_EQ(in_player_file(c1, id, world_model::ITEM_DIRT), 3);
  EXPECT_EQ(on_ground(*t.host, world_model::ITEM_DIRT), 0);
}

}  // namespace
