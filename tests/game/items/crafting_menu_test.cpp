// The recipe table and the crafting panel: every recipe from a fixture inventory, the refunds, the price
// texts, the pages and the reach of a crafting table.
#include "game/items/crafting_menu.hpp"

#include <gtest/gtest.h>

#include "engine/input/keys.hpp"
#include "game/items/tool_durability.hpp"
#include "game/world_model/items.hpp"
#include "panel_fixture.hpp"

namespace game::items {
namespace {
namespace wm = world_model;
using eng::Record;
using items_test::Panels;
using items_test::stack;

// Puts a recipe's price into the inventory (an any-of price spread over its variants) with `short_by` units
// fewer of the last cost. Returns the total the price asks per item id (the variants as their first id).
void stock_price(Panels& p, const RecipeRow& row, int short_by) {
  for (int c = 0; c < row.cost_count; ++c) {
    const RecipeCost& cost = row.cost[size_t(c)];
    int n = cost.count - (c == row.cost_count - 1 ? short_by : 0);
    // Half of it in the hotbar, to show that both containers pay.
    for (int v = 0; n > 0; v = (v + 1) % cost.id_count) {
      const int part = std::max(1, n / (cost.id_count > 1 ? 2 : 1) / 2);
      if (v % 2 == 0)
        p.inv->try_add(cost.ids[size_t(v)], part);
      else
        p.hb->try_add(cost.ids[size_t(v)], part);
      n -= part;
    }
  }
}

TEST(Recipes, TheTableHas29RowsInPanelOrderAndNoneCostsAnItemWithItsOwnData) {
  const auto rows = _build_recipes_from_world(true);
  ASSERT_EQ(rows.size(), 29u);
  EXPECT_EQ(rows.front().id_out, wm::ITEM_CRAFT);
  EXPECT_EQ(rows.back().id_out, wm::ITEM_GOLDENBERRY);
  EXPECT_TRUE(_build_recipes_from_world(false).empty());
  for (const RecipeRow& r : rows) {
    SCOPED_TRACE(std::string(r.label));
    EXPECT_EQ(r.atlas_ac, r.tile_ac);
    EXPECT_EQ(r.icon_path.empty(), r.atlas_ac.x >= 0) << "a row shows either its tile or its picture";
    for (int c = 0; c < r.cost_count; ++c)
      for (int v = 0; v < r.cost[size_t(c)].id_count; ++v) EXPECT_FALSE(is_meta_bearing(r.cost[size_t(c)].ids[size_t(v)]));
  }
}

TEST(Crafting, EveryRecipeTakesItsPriceAndGivesOneUnitAndTooLittleChangesNothing) {
  Panels p;
  p.frames(1);
  auto empty_all = [&p] {
    for (auto& s : p.hb->slots()) s = empty_slot();
    for (auto& s : p.inv->slots()) s = empty_slot();
  };
  for (const RecipeRow& row : RECIPES) {
    SCOPED_TRACE(std::string(row.label));
    empty_all();
    stock_price(p, row, 0);
    ASSERT_TRUE(p.craft->is_craftable(row));
    ASSERT_TRUE(p.craft->_attempt_craft(row));
    const auto after = p.totals();
    EXPECT_EQ(after, (std::map<int64_t, int64_t>{{row.id_out, 1}})) << "the price is gone, one product is there";
    const Record& got = p.hb->slots()[0];
    EXPECT_EQ(got["id"], row.id_out) << "the product goes to the hotbar first";
    if (is_tool_id(row.id_out))
      EXPECT_EQ(got["meta"], (Record{{"max", max_for(row.id_out)}, {"dur", max_for(row.id_out)}, {"used", false}}));
    if (row.id_out == wm::ITEM_VORBLITE_BOX) EXPECT_EQ(got["meta"]["box"]["slots"].size(), 32u);

    empty_all();
    Panels& poor = p;
    stock_price(poor, row, 1);
    const auto before = poor.totals();
    const Record hb_before = Record(poor.hb->slots()), inv_before = Record(poor.inv->slots());
    EXPECT_FALSE(poor.craft->is_craftable(row));
    EXPECT_FALSE(poor.craft->_attempt_craft(row));
    EXPECT_EQ(poor.totals(), before);
    EXPECT_EQ(Record(poor.hb->slots()), hb_before);
    EXPECT_EQ(Record(poor.inv->slots()), inv_before);
  }
}

// The price list as the game's recipe book gives it, written out here and not read from the table it checks:
// one output each, and what it costs. LOGS stands for logs of any variant, paid here in plain logs.
TEST(Crafting, EveryRecipeCostsWhatThePriceListSays) {
  constexpr int64_t LOGS = wm::ITEM_LOG;
  struct Price {
    int64_t out;
    std::vector<std::pair<int64_t, int>> cost;
  };
  const Price book[] = {
      {wm::ITEM_CRAFT, {{LOGS, 10}}},
      {wm::ITEM_OVEN, {{wm::ITEM_STONE, 25}}},
      {wm::ITEM_STICK, {{LOGS, 1}}},
      {wm::ITEM_WOODEN_AXE, {{LOGS, 10}, {wm::ITEM_STICK, 10}, {wm::ITEM_STRING, 3}}},
      {wm::ITEM_WOODEN_PICKAXE, {{LOGS, 14}, {wm::ITEM_STICK, 10}, {wm::ITEM_STRING, 5}}},
      {wm::ITEM_WOODEN_SHOVEL, {{LOGS, 16}, {wm::ITEM_STICK, 6}, {wm::ITEM_STRING, 3}}},
      {wm::ITEM_WOODEN_SWORD, {{LOGS, 20}, {wm::ITEM_STICK, 6}, {wm::ITEM_STRING, 8}}},
      {wm::ITEM_STONE_AXE, {{wm::ITEM_STONE, 10}, {wm::ITEM_STICK, 10}, {wm::ITEM_STRING, 5}}},
      {wm::ITEM_STONE_PICKAXE, {{wm::ITEM_STONE, 14}, {wm::ITEM_STICK, 10}, {wm::ITEM_STRING, 5}}},
      {wm::ITEM_STONE_SHOVEL, {{wm::ITEM_STONE, 16}, {wm::ITEM_STICK, 6}, {wm::ITEM_STRING, 7}}},
      {wm::ITEM_STONE_SWORD, {{wm::ITEM_STONE, 20}, {wm::ITEM_STICK, 6}, {wm::ITEM_STRING, 8}}},
      {wm::ITEM_IRON_AXE, {{wm::ITEM_IRON, 10}, {wm::ITEM_STICK, 10}, {wm::ITEM_STRING, 5}}},
      {wm::ITEM_IRON_PICKAXE, {{wm::ITEM_IRON, 14}, {wm::ITEM_STICK, 10}, {wm::ITEM_STRING, 5}}},
      {wm::ITEM_IRON_SHOVEL, {{wm::ITEM_IRON, 16}, {wm::ITEM_STICK, 6}, {wm::ITEM_STRING, 7}}},
      {wm::ITEM_IRON_SWORD, {{wm::ITEM_IRON, 20}, {wm::ITEM_STICK, 6}, {wm::ITEM_STRING, 8}}},
      {wm::ITEM_VORBLITE_AXE, {{wm::ITEM_VORBLITE, 10}, {wm::ITEM_STICK, 10}, {wm::ITEM_STRING, 5}}},
      {wm::ITEM_VORBLITE_PICKAXE, {{wm::ITEM_VORBLITE, 14}, {wm::ITEM_STICK, 10}, {wm::ITEM_STRING, 5}}},
      {wm::ITEM_VORBLITE_SHOVEL, {{wm::ITEM_VORBLITE, 16}, {wm::ITEM_STICK, 6}, {wm::ITEM_STRING, 7}}},
      {wm::ITEM_VORBLITE_SWORD, {{wm::ITEM_VORBLITE, 20}, {wm::ITEM_STICK, 6}, {wm::ITEM_STRING, 8}}},
      {wm::ITEM_VORBLE_CRYSTAL, {{wm::ITEM_VORBLITE, 1}, {wm::ITEM_STONE, 4}}},
      {wm::ITEM_VORBLITE_ANCHOR_0, {{wm::ITEM_VORBLITE, 2}, {wm::ITEM_STONE, 4}}},
      {wm::ITEM_VORBLITE_BOX, {{wm::ITEM_VORBLITE, 1}, {wm::ITEM_STONE, 8}}},
      {wm::ITEM_VORBLITE_PEARL, {{wm::ITEM_VORBLITE, 1}, {wm::ITEM_IRON, 4}}},
      {wm::ITEM_LIGHTER, {{wm::ITEM_IRON, 5}, {wm::ITEM_COAL, 5}}},
      {wm::ITEM_DYNAMITE, {{wm::ITEM_SAND, 5}}},
      {wm::ITEM_ZOU, {{wm::ITEM_GOLD, 5}}},
      {wm::ITEM_SPYGLASS, {{wm::ITEM_GOLD, 5}, {wm::ITEM_IRON, 5}}},
      {wm::ITEM_GOLDEN_CAKE, {{wm::ITEM_CAKE, 1}, {wm::ITEM_GOLD, 5}}},
      {wm::ITEM_GOLDENBERRY, {{wm::ITEM_VORBLEBERRY, 1}, {wm::ITEM_GOLD, 5}}},
  };
  ASSERT_EQ(std::size(book), RECIPES.size());
  Panels p;
  p.frames(1);
  for (size_t i = 0; i < std::size(book); ++i) {
    const Price& want = book[i];
    const RecipeRow& row = RECIPES[i];
    SCOPED_TRACE(std::string(row.label));
    EXPECT_EQ(row.id_out, want.out);
    // The listed price buys exactly one product and leaves nothing over; one unit short of any part of it
    // buys nothing.
    for (int short_part = -1; short_part < int(want.cost.size()); ++short_part) {
      for (auto& s : p.hb->slots()) s = empty_slot();
      for (auto& s : p.inv->slots()) s = empty_slot();
      for (int c = 0; c < int(want.cost.size()); ++c)
        p.inv->try_add(want.cost[size_t(c)].first, want.cost[size_t(c)].second - (c == short_part ? 1 : 0));
      const auto before = p.totals();
      if (short_part < 0) {
        EXPECT_TRUE(p.craft->_attempt_craft(row));
        EXPECT_EQ(p.totals(), (std::map<int64_t, int64_t>{{want.out, 1}}));
      } else {
        EXPECT_FALSE(p.craft->_attempt_craft(row)) << "short of part " << short_part;
        EXPECT_EQ(p.totals(), before);
      }
    }
  }
}

TEST(Crafting, TakesVariantByVariantInventoryFirstAndCraftsManyUntilThePriceRunsOut) {
  Panels p;
  p.frames(1);
  const RecipeRow& stick = RECIPES[2];
  p.inv->slots()[0] = stack(wm::ITEM_LOG, 4);
  p.hb->slots()[1] = stack(wm::ITEM_DARK_LOG, 6);
  EXPECT_TRUE(p.craft->_attempt_craft(stick));
  EXPECT_EQ(p.inv->slots()[0]["count"], 3);
  EXPECT_EQ(p.hb->slots()[1]["count"], 6) << "the dark logs stay";
  int made = 1;
  while (p.craft->_attempt_craft(stick)) ++made;
  EXPECT_EQ(made, 10);
  EXPECT_EQ(p.totals(), (std::map<int64_t, int64_t>{{wm::ITEM_STICK, 10}}));

  Panels q;  // 3 logs in the inventory, 3 in the hotbar and 4 bush logs in the inventory
  q.frames(1);
  q.inv->slots()[0] = stack(wm::ITEM_LOG, 3);
  q.hb->slots()[2] = stack(wm::ITEM_LOG, 3);
  q.inv->slots()[1] = stack(wm::ITEM_BUSH_LOG, 4);
  EXPECT_TRUE(q.craft->_attempt_craft(RECIPES[0]));
  EXPECT_EQ(q.totals(), (std::map<int64_t, int64_t>{{wm::ITEM_CRAFT, 1}}));
  EXPECT_EQ(q.hb->slots()[0]["id"], wm::ITEM_CRAFT);

  // Every slot occupied and no room for the product: the price goes back. When the price empties a slot, the
  // product goes there.
  Panels full;
  full.frames(1);
  for (auto& s : full.hb->slots()) s = stack(wm::ITEM_COAL, 64);
  for (auto& s : full.inv->slots()) s = stack(wm::ITEM_COAL, 64);
  full.inv->slots()[5] = stack(wm::ITEM_SAND, 6);
  const auto before = full.totals();
  EXPECT_FALSE(full.craft->_attempt_craft(RECIPES[24]));
  EXPECT_EQ(full.totals(), before);
  full.inv->slots()[5] = stack(wm::ITEM_SAND, 5);
  EXPECT_TRUE(full.craft->_attempt_craft(RECIPES[24]));
  EXPECT_EQ(full.inv->slots()[5], stack(wm::ITEM_DYNAMITE, 1));
}

TEST(Crafting, PriceTextsAndPages) {
  Panels p;
  p.frames(1);
  CraftingMenu& c = *p.craft;
  EXPECT_EQ(c._cost_string(RECIPES[2]), "1 log of any variant");
  EXPECT_EQ(c._cost_string(RECIPES[1]), "25 stones");
  EXPECT_EQ(c._cost_string(RECIPES[3]), "10 logs of any variant, 10 sticks, 3 strings");
  EXPECT_EQ(c._cost_string(RECIPES[28]), "1 vorble berry, 5 golds");
  RecipeRow mixed = RECIPES[0];
  mixed.cost[0] = {{wm::ITEM_LOG, wm::ITEM_STONE, 0, 0}, 2, true, 2};
  EXPECT_EQ(c._cost_string(mixed), "2 logs or stones");
  EXPECT_EQ(c.page_count(), 5);
  EXPECT_EQ(c.buttons_on_page(), 6);
  p.put({1, 0}, wm::T_CRAFT);
  c.toggle_visible();
  p.frames(1);
  p.click(Panels::centre(c._prev_rect()));
  EXPECT_EQ(c._page, 0) << "no page before the first";
  for (int i = 0; i < 6; ++i) p.click(Panels::centre(c._next_rect()));
  EXPECT_EQ(c._page, 4);
  EXPECT_EQ(c.buttons_on_page(), 5);
  c.toggle_visible();
  c.toggle_visible();
  EXPECT_EQ(c._page, 4) << "the page shown last is shown again";
  // A click on a recipe button crafts it: the fourth button of the last page is the golden cake slice.
  p.inv->try_add(wm::ITEM_CAKE, 1);
  p.inv->try_add(wm::ITEM_GOLD, 5);
  p.click(Panels::centre(c._button_rect(3)));
  EXPECT_EQ(p.totals(), (std::map<int64_t, int64_t>{{wm::ITEM_GOLDEN_CAKE, 1}}));
  p.click(Panels::centre(c._close_rect()));
  EXPECT_FALSE(c.is_open());
}

TEST(Crafting, OpensOnlyWithinTwoCellsOfATableAndClosesWhenThePlayerWalksAway) {
  Panels p;
  p.put({2, -2}, wm::T_CRAFT);
  p.move_player_to({-1, 0});
  p.key(eng::keys::C);
  EXPECT_FALSE(p.craft->is_open()) << "3 cells away";
  p.move_player_to({0, 0});
  p.key(eng::keys::C);
  EXPECT_TRUE(p.craft->is_open());
  p.move_player_to({-1, 0});
  p.frames(1);
  EXPECT_FALSE(p.craft->is_open());
  p.move_player_to({0, 0});
  p.key(eng::keys::C);
  p.key(eng::keys::C);
  EXPECT_FALSE(p.craft->is_open()) << "pressed while shown, it closes";
}

}  // namespace
}  // namespace game::items
