// What a broken tile drops by tile and tool, and the host's break on one machine: what it leaves
// behind, the dropped items it spawns and the wear of the mining tool.
#include "game/interaction/breaking.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/world_model/items.hpp"

namespace {

using namespace game::interaction;
using namespace world_model;

TEST(BreakDrop, DropsFollowTileAndTool) {
  struct Case {
    AtlasCoords ac;
    int item;
    std::optional<int> drop;  // none: nothing drops
    int min_units, max_units;
    bool sprite;
  };
  const Case cases[] = {
      {T_IRONSTONE, ITEM_WOODEN_PICKAXE, std::nullopt, 0, 0, false},
      {T_IRONSTONE, ITEM_STONE_PICKAXE, ITEM_RAW_IRON, 1, 4, true},
      {T_GOLDSTONE, ITEM_IRON_PICKAXE, ITEM_RAW_GOLD, 1, 4, true},
      {T_VORBLITESTONE, ITEM_STONE_PICKAXE, std::nullopt, 0, 0, false},
      {T_COALSTONE, ITEM_WOODEN_PICKAXE, ITEM_COAL, 1, 4, true},
      {T_STONE, ITEM_NONE, std::nullopt, 0, 0, false},
      {T_STONE, ITEM_IRON_SHOVEL, std::nullopt, 0, 0, false},
      {T_STONE, ITEM_WOODEN_PICKAXE, ITEM_STONE, 1, 1, false},
      {T_DEEP, ITEM_NONE, ITEM_DIRT, 1, 1, false},
      {T_SURFACE_VARIANTS[3], ITEM_NONE, ITEM_GRASS, 1, 1, false},
      {T_BUSH_LEAVES_BERRIES, ITEM_NONE, ITEM_VORBLEBERRY, 1, 4, true},
      {T_DYNAMITE, ITEM_NONE, ITEM_DYNAMITE, 1, 1, false},
  };
  eng::Rng rng(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ac.x) + "," + std::to_string(c.ac.y) + " item " + std::to_string(c.item));
    for (int n = 0; n < 40; ++n) {
      const auto d = decide_break_drop(c.ac, 0, c.item, false, rng);
      ASSERT_EQ(d.has_value(), c.drop.has_value());
      if (!d) continue;
      EXPECT_EQ(d->item, *c.drop);
      EXPECT_GE(d->units, c.min_units);
      EXPECT_LE(d->units, c.max_units);
      EXPECT_EQ(d->shown_ac, c.sprite ? NO_TILE : c.ac);
    }
  }
  // A blast's own cell drops nothing, except that a storage box always drops with its contents.
  EXPECT_FALSE(decide_break_drop(T_DEEP, 0, ITEM_NONE, true, rng));
  const auto box = decide_break_drop(T_VORBLITE_BOX, 0, ITEM_NONE, true, rng);
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->box);
}

TEST(BreakDrop, LuckyBlocksDropOneRandomItemButNeverTheVictoryBlock) {
  eng::Rng rng(11);
  std::set<int> items;
  for (int n = 0; n < 3000; ++n) {
    const auto d = decide_break_drop(T_LUCKY, 0, ITEM_NONE, false, rng);
    ASSERT_TRUE(d);
    EXPECT_GE(d->units, LUCKY_MIN_STACK);
    EXPECT_LE(d->units, LUCKY_MAX_STACK);
    EXPECT_EQ(d->shown_ac, NO_TILE);
    items.insert(d->item);
  }
  EXPECT_FALSE(items.contains(ITEM_VICTORY));
  EXPECT_FALSE(items.contains(ITEM_NONE));
  EXPECT_EQ(items.size(), size_t(ITEM_COUNT - 2));
}

TEST(HostBreak, LeavesCaveWallOrEmptySpawnsEachUnitAndWearsTheTool) {
  using namespace hosting_test;
  Harness h(opts());
  Instance& host = host_world(h);
  h.frames(2);
  game::World& w = *world(host);
  // The wear's effect on a hotbar is tested through the wiring with the tile edits (on the miner's own machine);
  // here a stand-in counts what the host's break asks for, as the host's own hotbar holds no tool. The drops are
  // the host's real pickup records.
  int wear = 0;
  w.breaking.hooks.wear_selected_tool = [&](int amount) { wear += amount; };
  std::vector<int> pickups;
  auto take_drops = [&] {
    pickups.clear();
    for (const auto& [id, r] : w.pickups.server_pickups()) pickups.push_back(int(r.item_id));
    w.pickups.clear_records();
  };

  take_drops();  // the cakes the host seeded on its first chunks
  const Cell a{2, -40}, b{3, -40}, c{4, -40};
  w.ground->set_cell(a, SRC, T_STONE);
  w.ground->set_cell(b, SRC, T_LOG);
  w.ground->set_cell(c, SRC, T_IRONSTONE);
  // A shovel on stone: cave wall, nothing dropped, the shovel still wears.
  EXPECT_TRUE(w.breaking._server_break_cell(a, game::hosting::SERVER_ID, ITEM_IRON_SHOVEL));
  EXPECT_EQ(w.ground->cell_atlas(a), T_CAVESTONE);
  EXPECT_EQ(w.terrain.state().cell_overrides.at(a), T_CAVESTONE);
  take_drops();
  EXPECT_TRUE(pickups.empty());
  EXPECT_EQ(wear, 1);
  // Cave wall is not breakable: a block never drops twice.
  EXPECT_FALSE(w.breaking._server_break_cell(a, game::hosting::SERVER_ID, ITEM_IRON_PICKAXE));
  // A log by hand: emptied, one log, no wear.
  EXPECT_TRUE(w.breaking._server_break_cell(b, game::hosting::SERVER_ID, ITEM_NONE));
  EXPECT_LT(w.ground->cell_source(b), 0);
  EXPECT_TRUE(w.terrain.state().removed_cells.contains(b));
  take_drops();
  EXPECT_EQ(pickups, std::vector<int>{ITEM_LOG});
  EXPECT_EQ(wear, 1);
  // Iron ore with a stone pickaxe: one to four separate raw iron.
  EXPECT_TRUE(w.breaking._server_break_cell(c, game::hosting::SERVER_ID, ITEM_STONE_PICKAXE));
  take_drops();
  EXPECT_GE(pickups.size(), 1u);
  EXPECT_LE(pickups.size(), 4u);
  for (int p : pickups) EXPECT_EQ(p, ITEM_RAW_IRON);
  EXPECT_EQ(wear, 2);
  // A protected cell stays.
  const Cell d{5, -40};
  w.ground->set_cell(d, SRC, T_STONE);
  w.mining.state()._protected_cells.insert(d);
  EXPECT_FALSE(w.breaking._server_break_cell(d, game::hosting::SERVER_ID, ITEM_NONE));
  EXPECT_EQ(w.ground->cell_atlas(d), T_STONE);
  // A storage box drops itself, even from a blast that drops nothing else; with the box's record when the host
  // holds one.
  const Cell e{6, -40}, f{7, -40};
  w.ground->set_cell(e, SRC, T_VORBLITE_BOX);
  w.ground->set_cell(f, SRC, T_VORBLITE_BOX);
  EXPECT_TRUE(w.breaking._server_break_cell(e, game::hosting::SERVER_ID, ITEM_NONE, true));
  ASSERT_EQ(w.pickups.server_pickups().size(), 1u);
  EXPECT_EQ(w.pickups.server_pickups().begin()->second.item_id, ITEM_VORBLITE_BOX);
  EXPECT_TRUE(w.pickups.server_pickups().begin()->second.meta.empty());
  w.pickups.clear_records();
  w.breaking.hooks.break_box = [](Cell) -> std::optional<eng::Record> { return eng::Record{{"uuid", "b1"}}; };
  EXPECT_TRUE(w.breaking._server_break_cell(f, game::hosting::SERVER_ID, ITEM_NONE));
  ASSERT_EQ(w.pickups.server_pickups().size(), 1u);
  EXPECT_EQ(eng::rec::get_text(w.pickups.server_pickups().begin()->second.meta["box"], "uuid", ""), "b1");
}

}  // namespace
