// The mining tables: break times by tile and tool, reach, harvest rules, sound lists and the explosion mix.
#include "game/world_model/mining_tables.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/world_model/items.hpp"

namespace {

using namespace world_model;

// The expected values fit one rule: a base time per tile, less the seconds the matching tool
// saves, never under 0.05. Leaves start at 0.4, so a stone shovel's 0.3 leaves 0.1, while an iron
// shovel's 0.4 would leave 0 and is held at 0.05. A tool of another kind, a sword or a plain item
// leaves the base time as it is.
TEST(MiningTables, BreakTimesFollowMaterialLeavesAndTool) {
  struct Case {
    AtlasCoords ac;
    int item;
    double want;
  };
  const Case cases[] = {
      {T_STONE, ITEM_NONE, 5.0},          {T_STONE, ITEM_WOODEN_PICKAXE, 3.0},
      {T_STONE, ITEM_STONE_PICKAXE, 2.0}, {T_STONE, ITEM_IRON_PICKAXE, 1.0},
      {T_STONE, ITEM_VORBLITE_PICKAXE, 0.2}, {T_STONE, ITEM_IRON_SHOVEL, 5.0},
      {T_STONE, ITEM_IRON_AXE, 5.0},      {T_CAVESTONE, ITEM_NONE, 5.0},
      {T_LOG, ITEM_NONE, 3.0},            {T_LOG, ITEM_WOODEN_AXE, 2.0},
      {T_LOG, ITEM_STONE_AXE, 1.5},       {T_LOG, ITEM_IRON_AXE, 1.0},
      {T_LOG, ITEM_VORBLITE_AXE, 0.2},    {T_LOG, ITEM_IRON_PICKAXE, 3.0},
      {T_CRAFT, ITEM_NONE, 3.0},          {T_SURFACE_VARIANTS[0], ITEM_NONE, 0.6},
      {T_SURFACE_VARIANTS[0], ITEM_WOODEN_SHOVEL, 0.45}, {T_SURFACE_VARIANTS[0], ITEM_STONE_SHOVEL, 0.3},
      {T_SURFACE_VARIANTS[0], ITEM_IRON_SHOVEL, 0.2},    {T_SURFACE_VARIANTS[0], ITEM_VORBLITE_SHOVEL, 0.05},
      {T_DEEP, ITEM_STONE_SHOVEL, 0.3},   {T_MID_SNOW, ITEM_IRON_SHOVEL, 0.2},
      {T_MID_SAND, ITEM_NONE, 0.6},       {T_LEAVES, ITEM_NONE, 0.4},
      {T_LEAVES, ITEM_WOODEN_SHOVEL, 0.25}, {T_DARK_LEAVES, ITEM_STONE_SHOVEL, 0.1},
      {T_BUSH_LEAVES_BERRIES, ITEM_IRON_SHOVEL, 0.05}, {T_VORBLE_LEAVES, ITEM_VORBLITE_SHOVEL, 0.05},
      {T_BUSH_LEAVES, ITEM_IRON_SWORD, 0.4}, {T_STONE, ITEM_VORBLITE_SWORD, 5.0},
      {T_LOG, ITEM_STONE, 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ac.x) + "," + std::to_string(c.ac.y) + " item " + std::to_string(c.item));
    // The tolerance is needed because differences such as 0.6 - 0.4 are not exactly 0.2 in a
    // double.
    EXPECT_NEAR(_effective_break_time_for_ac(c.ac, c.item), c.want, 1e-9);
  }
}

// Ties the bonus table to the item predicates: a row for an item that is no mining tool, or one
// that saves no time, fails here.
TEST(MiningTables, BonusRowsMatchTheToolSets) {
  for (const auto& row : tool_break_bonus_table()) {
    SCOPED_TRACE(row.item);
    EXPECT_TRUE(_is_mining_tool(row.item));
    EXPECT_GT(row.seconds, 0.0);
  }
  // A tool held against the wrong material saves exactly zero seconds, so callers can subtract the
  // result without checking the pairing first.
  EXPECT_EQ(_tool_break_bonus_seconds(ITEM_WOODEN_PICKAXE, TileMaterial::Wood), 0.0);
  EXPECT_EQ(_tool_break_bonus_seconds(ITEM_WOODEN_SWORD, TileMaterial::Stone), 0.0);
  for (int id = 0; id < ITEM_COUNT; ++id) EXPECT_FALSE(_is_mining_tool(id) && _is_sword(id)) << id;
  EXPECT_TRUE(_is_pickaxe_item(ITEM_VORBLITE_PICKAXE));
  EXPECT_FALSE(_is_pickaxe_item(ITEM_VORBLITE_AXE));
}

// Distance is the larger of the two axis differences, so a diagonal step costs the same as a
// straight one: (0,0) to (-3,1) gives max(3, 1) = 3.
TEST(MiningTables, ReachIsChebyshev) {
  EXPECT_EQ(_chebyshev({0, 0}, {2, 2}), 2);
  EXPECT_EQ(_chebyshev({0, 0}, {-3, 1}), 3);
  EXPECT_EQ(_chebyshev({5, -1}, {5, 2}), 3);
  // The true difference is 4294967295, which does not fit an int.
  EXPECT_EQ(_chebyshev({INT32_MIN, 0}, {INT32_MAX, 0}), INT32_MAX);  // held, never overflows
}

TEST(MiningTables, HarvestNeedsTheRightPickaxe) {
  struct Case {
    AtlasCoords ac;
    int tool;
    bool want;
  };
  const Case cases[] = {
      {T_IRONSTONE, ITEM_WOODEN_PICKAXE, false}, {T_IRONSTONE, ITEM_STONE_PICKAXE, true},
      {T_GOLDSTONE, ITEM_STONE_PICKAXE, false},  {T_GOLDSTONE, ITEM_IRON_PICKAXE, true},
      {T_VORBLITESTONE, ITEM_VORBLITE_PICKAXE, true}, {T_COALSTONE, ITEM_WOODEN_PICKAXE, true},
      {T_STONE, ITEM_NONE, false},               {T_STONE, ITEM_IRON_SHOVEL, false},
      {T_LOG, ITEM_NONE, true},                  {T_DEEP, ITEM_NONE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ac.x) + "," + std::to_string(c.ac.y) + " tool " + std::to_string(c.tool));
    EXPECT_EQ(_can_harvest_tile_with_tool(c.ac, c.tool), c.want);
  }
  EXPECT_TRUE(_is_stone_like(T_VORBLITESTONE));
  // Cave wall takes as long to break as stone by hand, yet it does not count as stone-like.
  EXPECT_FALSE(_is_stone_like(T_CAVESTONE));
}

TEST(MiningTables, SoundListsByMaterial) {
  struct Case {
    TileMaterial m;
    // Expected list lengths; snow and gravel have four mining sounds, and snow reuses its digging
    // files for them.
    size_t mine, dig;
    std::string mine_prefix, dig_prefix;
  };
  const Case cases[] = {
      {TileMaterial::Grass, 6, 4, "sounds/grass/Grass_mining", "sounds/grass/Grass_dig"},
      {TileMaterial::Stone, 6, 4, "sounds/stone/Stone_mining", "sounds/stone/Stone_dig"},
      {TileMaterial::Wood, 6, 4, "sounds/wood/Wood_mining", "sounds/wood/Wood_dig"},
      {TileMaterial::Snow, 4, 4, "sounds/snow/Snow_dig", "sounds/snow/Snow_dig"},
      {TileMaterial::Sand, 5, 4, "sounds/sand/Sand_mining", "sounds/sand/Sand_dig"},
      {TileMaterial::Gravel, 4, 4, "sounds/gravel/Gravel_mining", "sounds/gravel/Gravel_dig"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(material_name(c.m)));
    auto mine = _mine_bank_for_material(c.m);
    auto dig = _dig_bank_for_material(c.m);
    ASSERT_EQ(mine.size(), c.mine);
    ASSERT_EQ(dig.size(), c.dig);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // path begins with the prefix.
    for (auto p : mine) EXPECT_EQ(std::string(p).rfind(c.mine_prefix, 0), 0u) << p;
    for (auto p : dig) EXPECT_EQ(std::string(p).rfind(c.dig_prefix, 0), 0u) << p;
  }
  // File numbers start at 1, so index 1 holds file 2.
  EXPECT_EQ(_mine_bank_for_material(TileMaterial::Stone)[1], "sounds/stone/Stone_mining2.ogg.mp3");
  EXPECT_EQ(_dig_bank_for_material(TileMaterial::Gravel)[0], "sounds/gravel/Gravel_dig1.ogg.mp3");
}

TEST(MiningTables, PickRandDrawsEveryMemberAndNoneFromEmpty) {
  eng::Rng rng;
  rng.seed(7);
  EXPECT_FALSE(_pick_rand({}, rng).has_value());
  std::set<std::string_view> seen;
  auto list = _dig_bank_for_material(TileMaterial::Wood);
  // With four entries, 200 draws miss a given one with a chance of about 1e-25, and the fixed seed
  // makes the outcome repeatable. The dereference relies on the list not being empty.
  for (int i = 0; i < 200; ++i) seen.insert(*_pick_rand(list, rng));
  EXPECT_EQ(seen.size(), list.size());
}

// The gain is 8 - 2 * log2(n) decibels, held at zero from 16 explosions on: n = 8 gives 8 - 6 = 2,
// and n = 100 would give about -5.3 without the floor.
TEST(MiningTables, MergedExplosionsGetQuieterDownToZero) {
  const std::pair<int, double> cases[] = {{1, 8.0}, {2, 6.0}, {3, 8.0 - 2.0 * std::log2(3.0)},
                                          {4, 4.0}, {8, 2.0}, {16, 0.0}, {100, 0.0}};
  for (auto [n, want] : cases) EXPECT_NEAR(explosion_gain_db(n), want, 1e-9) << n;
  EXPECT_DOUBLE_EQ(DYN_RADIUS_PX, 222.0);
}

}  // namespace
