// A host that dies without saving for leaving: what moved an item a second before is in the world's files, so
// the world it starts again from them and the joiner's player file never both hold one item.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include "engine/platform/files.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/interaction/interaction_peers.hpp"
#include "game/items/box_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/session/game_session.hpp"
#include "game/world_model/items.hpp"

namespace {

using namespace hosting_test;
using namespace interaction_test;
using world_model::Cell;

constexpr int SECOND = 60;  // frames

// The host dies: its world object goes with no save of leaving or closing, and its links drop. What the
// background writer had been handed it finishes, as a machine that dies a moment later would have. Then the
// host starts the world again from its files.
void crash_and_restart_host(ThreeWorlds& t) {
  Instance& host = *t.host;
  host.ctx->files().finish_writes();
  host.tree().change_screen_now(std::make_unique<eng::Node>("Crashed"));
  host.net().close();
  t.h.frames(10);
  ASSERT_EQ(host.net().create_server(0, 8), eng::Err::Ok);
  set_session(host, "Alpha", false);
  game::open_world_screen(*host.ctx);
  t.h.frames(10);
  ASSERT_NE(world(host), nullptr);
}

TEST(HostCrash, APickupTakenAndABlockBrokenASecondBeforeComeBackNowhere) {
  ThreeWorlds t;
  t.spread_out(*t.c1);
  Instance& c1 = *t.c1;
  game::World& hw = *world(*t.host);
  const int log_item = world_model::atlas_to_item_id(world_model::T_LOG);
  const Cell block = t.free_cell_beside(c1);
  hw.edits.broadcast_set_cell(block, world_model::T_LOG);
  hw.pickups._server_spawn_pickup(world_model::ITEM_DIRT, own(c1)->global_position() + eng::Vec2{0, -10},
                                  {-1, -1}, 0);
  // Both were there at the last save.
  hw.hosting.save_world();
  const std::string id = c1.ctx->singleton<game::GameSession>().current_world_id;
  ASSERT_FALSE(id.empty());

  ASSERT_TRUE(t.h.run_until([&] { return carried(c1, world_model::ITEM_DIRT) == 1; }, 300));
  ASSERT_TRUE(world(c1)->breaking._try_break_at_world(world(c1)->ground->cell_to_world(block)));
  ASSERT_TRUE(t.h.run_until([&] { return carried(c1, log_item) == 1; }, 300));
  t.h.frames(SECOND);
  ASSERT_EQ(in_player_file(c1, id, world_model::ITEM_DIRT), 1);
  ASSERT_EQ(in_player_file(c1, id, log_item), 1);

  crash_and_restart_host(t);
  game::World& again = *world(*t.host);
  EXPECT_EQ(on_ground(*t.host, world_model::ITEM_DIRT), 0);
  EXPECT_EQ(on_ground(*t.host, log_item), 0);
  EXPECT_FALSE(again.terrain.state().cell_overrides.count(block));
  EXPECT_TRUE(again.terrain.state().removed_cells.count(block));
}

TEST(HostCrash, WhatWasPutInABoxASecondBeforeIsInTheBoxWhetherOrNotItsPanelClosed) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed" : "left open");
    ThreeWorlds t;
    t.spread_out(*t.c1);
    Instance& c1 = *t.c1;
    game::World& hw = *world(*t.host);
    const Cell cell = hw.ground->world_to_cell(hs(*t.host).players.get(c1.net().unique_id())->global_position());
    hw.edits.broadcast_set_cell(cell, world_model::T_VORBLITE_BOX);
    hw.boxes.place_vorblite_box(cell, eng::Record::object());
    hotbar(c1)->try_add(world_model::ITEM_COAL, 5);
    t.h.frames(10);
    hw.hosting.save_world();
    const std::string id = c1.ctx->singleton<game::GameSession>().current_world_id;

    // The coal leaves the joiner's hotbar into the box.
    world(c1)->boxes.send_open(cell);
    game::items::VorbliteBoxMenu* panel = nullptr;
    ASSERT_TRUE(t.h.run_until([&] {
      panel = c1.tree().first_in_role_as<game::items::VorbliteBoxMenu>("vorblite_box_menu");
      return panel && panel->is_open();
    }, 120));
    for (int s = 0; s < game::items::Hotbar::SLOT_COUNT; ++s)
      if (game::items::slot_id(hotbar(c1)->slots()[size_t(s)]) == world_model::ITEM_COAL)
        hotbar(c1)->consume_from_index(s, 5);
    world(c1)->boxes.send_put(cell, -1, eng::Record{{"id", world_model::ITEM_COAL}, {"count", 5}},
                              game::items::BoxDest::Player);
    t.h.frames(3);
    if (close) panel->_commit_and_close();
    t.h.frames(SECOND);
    ASSERT_EQ(in_player_file(c1, id, world_model::ITEM_COAL), 0);

    crash_and_restart_host(t);
    const eng::Record* e = world(*t.host)->boxes.entry(cell);
    ASSERT_NE(e, nullptr);
    int coal = 0;
    for (const eng::Record& s : (*e)["box"]["slots"])
      if (game::items::slot_id(s) == world_model::ITEM_COAL) coal += int(game::items::slot_count(s));
    EXPECT_EQ(coal, 5);
  }
}

TEST(HostCrash, SeveralChangesWithinASecondMakeOneSave) {
  ThreeWorlds t;
  t.spread_out(*t.c1);
  Instance& c1 = *t.c1;
  hotbar(c1)->try_add(world_model::ITEM_DIRT, 3);
  t.h.frames(SECOND);  // the save soon after the start is done
  auto saves = std::make_shared<std::atomic<int>>(0);
  t.host->ctx->files().set_rename_step([saves](const std::filesystem::path& from, const std::filesystem::path& to) {
    if (to.filename() == "world.json") ++*saves;
    return std::rename(from.c_str(), to.c_str()) == 0;
  });
  // Three drops in three frames.
  for (int i = 0; i < 3; ++i) {
    for (int s = 0; s < game::items::Hotbar::SLOT_COUNT; ++s)
      if (game::items::slot_id(hotbar(c1)->slots()[size_t(s)]) == world_model::ITEM_DIRT) hotbar(c1)->_set_selected(s, false);
    const game::items::Taken one = hotbar(c1)->drop_one();
    ASSERT_TRUE(hotbar(c1)->request_drop_at_player(one.id, 1, one.meta));
    t.h.frame();
  }
  t.h.frames(SECOND);
  t.host->ctx->files().finish_writes();
  EXPECT_EQ(on_ground(*t.host, world_model::ITEM_DIRT), 3);
  EXPECT_EQ(saves->load(), 1);
  t.h.frames(SECOND);  // and nothing more without another change
  t.host->ctx->files().finish_writes();
  EXPECT_EQ(saves->load(), 1);
}

}  // namespace
