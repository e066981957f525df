// Random sequences of panel actions never make or lose items: only a recipe's price and product and the
// oven's fuel and smelting change the totals held by the player and the oven.
#include <gtest/gtest.h>

#include "engine/core/rng.hpp"
#include "game/items/recipes.hpp"
#include "game/world_model/items.hpp"
#include "panel_fixture.hpp"

namespace game::items {
namespace {
namespace wm = world_model;
using eng::Record;
using items_test::Panels;

// The log variants count as one kind, since a recipe may take any mix of them.
int64_t kind_of(int64_t id) {
  // Any variant is mapped to ITEM_LOG; other ids pass through unchanged.
  for (int64_t v : log_variants())
    if (v == id) return wm::ITEM_LOG;
  return id;
}

// Merges totals whose ids share a kind: two log variants with 64 and 30 become one entry of 94.
// Zero entries are removed, because a map with a zero and a map without the key would compare as
// different.
std::map<int64_t, int64_t> by_kind(const std::map<int64_t, int64_t>& totals) {
  std::map<int64_t, int64_t> out;
  for (const auto& [id, n] : totals) out[kind_of(id)] += n;
  std::erase_if(out, [](const auto& e) { return e.second == 0; });
  return out;
}

// Complements the totals check, which would not notice a stack that grew past its cap while
// another shrank. An empty slot, id 0, is held only to a count that is not negative.
void expect_sane(Panels& p) {
  auto check = [](const Record& s, int cap) {
    const int64_t n = eng::rec::get_int(s, "count", 0);
    EXPECT_GE(n, 0);
    if (eng::rec::get_int(s, "id", 0) != 0) EXPECT_LE(n, cap) << s.dump();
  };
  for (const Record& s : p.hb->slots()) check(s, stack_cap_for(eng::rec::get_int(s, "id", 0)));
  for (const Record& s : p.inv->slots()) check(s, stack_cap_for(eng::rec::get_int(s, "id", 0)));
  check(p.oven->slot_out, STACK_MAX);
}

TEST(PanelConservation, RandomMovesSplitsCraftsAndClosesKeepEveryItemsTotal) {
  // Fixed seeds make a failing run repeatable, and the trace names the seed.
  for (uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    Panels p;
    p.frames(1);
    eng::Rng rng(seed);
    const std::pair<int, int> stock[] = {
        {wm::ITEM_LOG, 64},  {wm::ITEM_DARK_LOG, 30}, {wm::ITEM_BUSH_LOG, 12}, {wm::ITEM_STONE, 90},
        {wm::ITEM_STICK, 40}, {wm::ITEM_STRING, 25},  {wm::ITEM_IRON, 40},     {wm::ITEM_COAL, 12},
        {wm::ITEM_RAW_IRON, 10}, {wm::ITEM_RAW_GOLD, 8}, {wm::ITEM_SAND, 20},   {wm::ITEM_GOLD, 30},
        {wm::ITEM_VORBLITE, 6},  {wm::ITEM_CAKE, 2},    {wm::ITEM_VORBLEBERRY, 2}};
    for (const auto& [id, n] : stock)
      if (int left = p.hb->try_add(id, n)) p.inv->try_add(id, left);
    // Read from what the player really holds, so stock that found no room in either container is
    // not expected later.
    std::map<int64_t, int64_t> expected = by_kind(p.totals());
    int crafts = 0, smelted = 0;
    for (int step = 0; step < 1500; ++step) {
      // randi_range includes both ends, so this gives the ten actions 0 to 9.
      const int action = int(rng.randi_range(0, 9));
      const int slot = int(rng.randi_range(0, InventoryMenu::SLOT_COUNT - 1));
      switch (action) {
        // The selected slot is the hotbar's side of the swaps below, so changing it spreads them
        // over the whole bar.
        case 0: p.hb->_set_selected(int(rng.randi_range(0, Hotbar::SLOT_COUNT - 1)), false); break;
        case 1: p.inv->_swap_with_hotbar(slot); break;
        case 2:
        case 3: p.inv->_carry_click(slot); break;
        case 4: p.inv->toggle_visible(); break;  // closing mid-carry gives the carry back
        case 5: {
          const RecipeRow& row = RECIPES[size_t(rng.randi_range(0, RECIPE_COUNT - 1))];
          // The expected totals change only when the craft reports success; a refused craft must
          // leave the items as they were.
          if (p.craft->_attempt_craft(row)) {
            ++crafts;
            // The first id stands for the whole cost entry, as kind_of folds the log variants into
            // one.
            for (int c = 0; c < row.cost_count; ++c)
              expected[kind_of(row.cost[size_t(c)].ids[0])] -= row.cost[size_t(c)].count;
            expected[row.id_out] += 1;
          }
          break;
        }
        case 6:
          if (p.inv->_attempt_craft_table()) {
            expected[wm::ITEM_LOG] -= InventoryMenu::CRAFT_COST_LOGS;
            expected[wm::ITEM_CRAFT] += 1;
          }
          break;
        case 7:
          p.oven->_swap_with_hotbar_for(rng.randi_range(0, 1) ? OvenMenu::OvenSlot::Input : OvenMenu::OvenSlot::Fuel);
          break;
        case 8: p.oven->_click_output_slot(); break;
        case 9: {
          // The oven burns fuel and smelts ore; what it did is read off its own slots.
          const Record in0 = p.oven->slot_input, fuel0 = p.oven->slot_fuel, out0 = p.oven->slot_out;
          // Up to 400 frames are about 6.7 seconds, so one step can finish an item begun earlier
          // and smelt another five-second one after it.
          p.frames(int(rng.randi_range(1, 400)));
          // The differences are valid because nothing but the frames touches the oven between the
          // snapshot and this point.
          const int64_t burnt = eng::rec::get_int(fuel0, "count", 0) - eng::rec::get_int(p.oven->slot_fuel, "count", 0);
          const int64_t made = eng::rec::get_int(p.oven->slot_out, "count", 0) - eng::rec::get_int(out0, "count", 0);
          EXPECT_EQ(eng::rec::get_int(in0, "count", 0) - eng::rec::get_int(p.oven->slot_input, "count", 0), made)
              << "one ore for each ingot";
          // The id comes from the snapshot, since burning the last piece resets the slot's id to
          // 0. The ore below is named the same way, while the product is read from the slot
          // afterwards, as the output may have been empty before.
          if (burnt > 0) expected[kind_of(eng::rec::get_int(fuel0, "id", 0))] -= burnt;
          if (made > 0) {
            expected[eng::rec::get_int(in0, "id", 0)] -= made;
            expected[eng::rec::get_int(p.oven->slot_out, "id", 0)] += made;
            smelted += int(made);
          }
          break;
        }
      }
      // by_kind drops zeros, so an expected total that was used up has to disappear here too.
      std::erase_if(expected, [](const auto& e) { return e.second == 0; });
      ASSERT_EQ(by_kind(p.totals()), expected) << "after step " << step << ", action " << action;
      expect_sane(p);
    }
    // Guards against a run in which nearly every action was refused and the totals matched for
    // want of change.
    EXPECT_GT(crafts, 5);
    EXPECT_GT(smelted, 0);
  }
}

}  // namespace
}  // namespace game::items
