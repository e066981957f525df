// The inventory panel: exchanges with the hotbar, the carry, the crafting-table button, its keys and the
// states that keep it shut, and the player file's 32 entries with whatever is carried.
#include "game/items/inventory_menu.hpp"

#include <gtest/gtest.h>

#include "engine/input/keys.hpp"
#include "engine/platform/files.hpp"
#include "game/session/game_session.hpp"
#include "game/session/player_save.hpp"
#include "game/world_model/items.hpp"
#include "panel_fixture.hpp"

namespace game::items {
namespace {
namespace wm = world_model;
using items_test::Panels;
using items_test::stack;
using eng::Record;

TEST(InventoryExchange, MergesLikeStacksIntoTheInventorySlotElseSwapsWhole) {
  // 40 + 30 makes 70, so the inventory slot fills to 64 and 6 stay in the hotbar, while 20 + 30
  // fits whole and empties the hotbar slot. Swords do not stack, so they change places, each with
  // its own meta.
  struct Case {
    const char* name;
    Record inv, hb, inv_after, hb_after;
  } cases[] = {
      {"40 + 30 stone", stack(wm::ITEM_STONE, 40), stack(wm::ITEM_STONE, 30), stack(wm::ITEM_STONE, 64),
       stack(wm::ITEM_STONE, 6)},
      {"20 + 30 stone", stack(wm::ITEM_STONE, 20), stack(wm::ITEM_STONE, 30), stack(wm::ITEM_STONE, 50), empty_slot()},
      {"two swords keep their own wear", stack(wm::ITEM_WOODEN_SWORD, 1, {{"max", 60}, {"dur", 12}, {"used", true}}),
       stack(wm::ITEM_WOODEN_SWORD, 1, {{"max", 60}, {"dur", 60}, {"used", false}}),
       stack(wm::ITEM_WOODEN_SWORD, 1, {{"max", 60}, {"dur", 60}, {"used", false}}),
       stack(wm::ITEM_WOODEN_SWORD, 1, {{"max", 60}, {"dur", 12}, {"used", true}})},
      {"into an empty slot", empty_slot(), stack(wm::ITEM_COAL, 9), stack(wm::ITEM_COAL, 9), empty_slot()},
      {"different items", stack(wm::ITEM_LOG, 3), stack(wm::ITEM_COAL, 9), stack(wm::ITEM_COAL, 9),
       stack(wm::ITEM_LOG, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new set of panels for each case, so nothing left by one exchange can leak into the next.
    Panels p;
    p.hb->_set_selected(2, false);
    p.inv->slots()[5] = c.inv;
    p.hb->slots()[2] = c.hb;
    p.inv->_swap_with_hotbar(5);
    EXPECT_EQ(p.inv->slots()[5], c.inv_after);
    EXPECT_EQ(p.hb->slots()[2], c.hb_after);
  }
}

TEST(InventoryCarry, SplitsPlacesOneAndGoesBackHotbarFirstOnClosing) {
  Panels p;
  p.inv->slots()[0] = stack(wm::ITEM_STONE, 5);
  p.inv->slots()[1] = stack(wm::ITEM_STONE, 1);
  // With nothing carried, a click picks up half of the stack; a single item has no half to give.
  p.inv->_carry_click(1);
  EXPECT_EQ(p.inv->carry["id"], 0) << "a stack of one does not split";
  p.inv->_carry_click(0);
  // An odd stack gives the larger half to the carry: 5 becomes 3 carried and 2 left. The carry of
  // a plain item has no meta key, unlike the slots.
  EXPECT_EQ(p.inv->carry, (Record{{"id", wm::ITEM_STONE}, {"count", 3}}));
  EXPECT_EQ(p.inv->slots()[0]["count"], 2);
  // With something carried, the same click puts one item down, here into an empty slot, and the
  // carry falls from 3 to 2.
  p.inv->_carry_click(7);
  EXPECT_EQ(p.inv->slots()[7], stack(wm::ITEM_STONE, 1));
  EXPECT_EQ(p.inv->carry["count"], 2);
  p.inv->slots()[8] = stack(wm::ITEM_STONE, 64);
  p.inv->slots()[9] = stack(wm::ITEM_COAL, 4);
  p.inv->_carry_click(8);
  p.inv->_carry_click(9);
  EXPECT_EQ(p.inv->carry["count"], 2) << "a full stack or another item takes nothing";
  // Slot 1 holds the single stone that would not split earlier; now it accepts one from the carry
  // and becomes 2.
  p.inv->_carry_click(1);
  EXPECT_EQ(p.inv->slots()[1]["count"], 2);
  EXPECT_EQ(p.inv->carry["count"], 1);

  // Closing while carrying 3 stone, with the hotbar's only stone slot at 63 and no empty hotbar slot.
  Panels q;
  // Full stacks of coal block every slot, and slot 4 then gets room for exactly one stone, so the
  // returned carry has to overflow into the inventory.
  for (int i = 0; i < Hotbar::SLOT_COUNT; ++i) q.hb->slots()[size_t(i)] = stack(wm::ITEM_COAL, 64);
  q.hb->slots()[4] = stack(wm::ITEM_STONE, 63);
  q.inv->slots()[3] = stack(wm::ITEM_STONE, 6);
  q.inv->toggle_visible();
  // Splits the 6 into 3 carried and 3 left. On closing, one stone takes hotbar slot 4 from 63 to
  // 64 and the other two bring inventory slot 3 from 3 to 5.
  q.inv->_carry_click(3);
  ASSERT_EQ(q.inv->carry["count"], 3);
  q.inv->toggle_visible();
  EXPECT_FALSE(q.inv->is_open());
  EXPECT_EQ(q.hb->slots()[4]["count"], 64);
  EXPECT_EQ(q.inv->slots()[3], stack(wm::ITEM_STONE, 5)) << "the inventory tops up its own stack with the other 2";
  EXPECT_EQ(q.inv->carry["id"], 0);
}

TEST(InventoryCraftTable, TakesTenLogsInventoryFirstAndGivesBackWhenTheTableFitsNowhere) {
  Panels p;
  p.inv->slots()[0] = stack(wm::ITEM_LOG, 6);
  // Different kinds of log count towards the same price: 6 + 4 makes the 10 needed, and both slots
  // end up empty.
  p.inv->slots()[1] = stack(wm::ITEM_DARK_LOG, 4);
  EXPECT_TRUE(p.inv->_attempt_craft_table());
  EXPECT_EQ(p.hb->slots()[0], stack(wm::ITEM_CRAFT, 1));
  EXPECT_TRUE(slot_empty(p.inv->slots()[0]) && slot_empty(p.inv->slots()[1]));

  Panels mixed;  // 5 logs in the inventory, 8 dark logs in the hotbar
  mixed.inv->slots()[0] = stack(wm::ITEM_LOG, 5);
  mixed.hb->slots()[3] = stack(wm::ITEM_DARK_LOG, 8);
  // The inventory pays its 5 first, then the hotbar gives the missing 5 of its 8 and keeps 3.
  EXPECT_TRUE(mixed.inv->_attempt_craft_table());
  EXPECT_EQ(mixed.hb->slots()[3], stack(wm::ITEM_DARK_LOG, 3));

  Panels few;
  // One log short: the attempt must fail before anything is taken.
  few.inv->slots()[0] = stack(wm::ITEM_LOG, 9);
  EXPECT_FALSE(few.inv->_attempt_craft_table());
  EXPECT_EQ(few.inv->slots()[0], stack(wm::ITEM_LOG, 9));

  Panels full;  // 64 logs in one hotbar slot, every other slot full of another item
  for (auto& s : full.hb->slots()) s = stack(wm::ITEM_STONE, 64);
  for (auto& s : full.inv->slots()) s = stack(wm::ITEM_STONE, 64);
  // Paying 10 of these 64 logs would still leave 54 in the slot, so no slot becomes free for the
  // table. The logs must come back in full, which both the totals and the slot confirm.
  full.hb->slots()[0] = stack(wm::ITEM_LOG, 64);
  const auto before = full.totals();
  EXPECT_FALSE(full.inv->_attempt_craft_table());
  EXPECT_EQ(full.totals(), before);
  EXPECT_EQ(full.hb->slots()[0], stack(wm::ITEM_LOG, 64));
}

TEST(InventoryKeys, ZTogglesButNotWhileTheConsoleIsTypedIntoAndOpeningClosesTheOtherPanels) {
  Panels p;
  p.key(eng::keys::Z);
  EXPECT_TRUE(p.inv->is_open());
  p.key(eng::keys::ESCAPE);
  EXPECT_FALSE(p.inv->is_open());
  auto* box = p.screen->make_child<eng::Entity2D>("CommandBox");
  p.key(eng::keys::Z);
  EXPECT_FALSE(p.inv->is_open()) << "a z typed into the console's line stays there";
  box->visible = false;
  // Opening the inventory closes the crafting panel; opening the oven closes the inventory.
  p.put({1, 0}, wm::T_CRAFT);
  // Both stations stand next to the origin, one on each side, so that C and X each have something
  // to open.
  p.put({-1, 0}, wm::T_OVEN);
  p.key(eng::keys::C);
  ASSERT_TRUE(p.craft->is_open());
  p.key(eng::keys::Z);
  EXPECT_TRUE(p.inv->is_open());
  EXPECT_FALSE(p.craft->is_open());
  p.inv->slots()[0] = stack(wm::ITEM_STONE, 4);
  // Leaves 2 in the slot and 2 in the carry. The oven closes the inventory without its own key
  // being pressed, and the carry must be returned on that path too.
  p.inv->_carry_click(0);
  p.key(eng::keys::X);
  EXPECT_TRUE(p.oven->is_open());
  EXPECT_FALSE(p.inv->is_open());
  EXPECT_EQ(p.totals()[wm::ITEM_STONE], 4) << "the carry went back when the inventory closed";
  EXPECT_EQ(p.inv->carry["id"], 0);
}

TEST(InventoryPointer, LeftExchangesRightSplitsAndTheCraftButtonCrafts) {
  Panels p;
  p.inv->toggle_visible();
  p.frames(1);
  p.hb->slots()[0] = stack(wm::ITEM_COAL, 7);
  // Hotbar slot 0 is selected by default, so a left click on the empty inventory slot 9 moves the
  // 7 coal there. That also frees hotbar slot 0 for the table crafted below.
  p.click(Panels::centre(p.inv->_slot_rect(9)));
  EXPECT_EQ(p.inv->slots()[9], stack(wm::ITEM_COAL, 7));
  // 7 coal split into 4 carried and 3 left in the slot.
  p.click(Panels::centre(p.inv->_slot_rect(9)), eng::MouseButton::Right);
  EXPECT_EQ(p.inv->carry["count"], 4);
  p.inv->slots()[20] = stack(wm::ITEM_VORBLE_LOG, 10);
  p.click(Panels::centre(p.inv->_craft_button_rect()));
  EXPECT_EQ(p.hb->slots()[0], stack(wm::ITEM_CRAFT, 1));
}

TEST(InventoryPlayerFile, WritesThirtyTwoEntriesWithTheCarryAndTheOvenGivenBackAndRefusesUnknownItems) {
  Panels p;
  auto& session = p.ctx.singleton<GameSession>();
  session.current_world_id = "w1";
  auto& save = p.ctx.singleton<PlayerSave>();
  p.inv->slots()[2] = stack(wm::ITEM_STONE, 10);
  // Halves the stack: 5 stay in slot 2 and 5 are in the carry when the file is written.
  p.inv->_carry_click(2);
  p.oven->slot_out = {{"id", wm::ITEM_GOLD}, {"count", 3}};
  save.save_now("w1");
  auto file = eng::read_json_file(p.ctx.files(), PlayerSave::_path("w1"), p.ctx.log());
  ASSERT_TRUE(file);
  ASSERT_EQ((*file)["inventory"].size(), 32u);
  ASSERT_EQ((*file)["hotbar"].size(), 7u);
  EXPECT_EQ((*file)["inventory"][2], (Record{{"id", wm::ITEM_STONE}, {"count", 5}}));
  // The carry takes the first free hotbar slot and the oven's gold the next one. This happens in
  // the file alone, since the live oven still holds its 3 below.
  EXPECT_EQ((*file)["hotbar"][0], (Record{{"id", wm::ITEM_STONE}, {"count", 5}})) << "the carry, as if given back";
  EXPECT_EQ((*file)["hotbar"][1], (Record{{"id", wm::ITEM_GOLD}, {"count", 3}})) << "and what lies in the oven";
  EXPECT_EQ(p.oven->slot_out["count"], 3) << "while the oven keeps it for this run";

  // A file naming items outside the catalogue or above their cap: refused, and cut to the cap.
  (*file)["inventory"][0] = {{"id", 999}, {"count", 5}};
  (*file)["inventory"][1] = {{"id", wm::ITEM_ZOU}, {"count", 500}};
  (*file)["inventory"][3] = {{"id", wm::ITEM_WOODEN_SWORD}, {"count", 3}, {"meta", {{"dur", 7}}}};
  (*file)["hotbar"][1] = {{"id", -4}, {"count", 2}};
  // The altered record goes back to the same path, so the load below reads it as it would any
  // player file.
  ASSERT_TRUE(p.ctx.files().write_text(PlayerSave::_path("w1"), eng::rec::dump_compact(*file)));
  save.load_and_apply("w1");
  EXPECT_TRUE(slot_empty(p.inv->slots()[0]));
  // A known item above its cap is cut, not refused: 500 becomes 16, and 3 swords become 1 that
  // keeps its dur of 7. Ids 999 and -4 are not in the catalogue, so their slots load empty.
  EXPECT_EQ(p.inv->slots()[1]["count"], 16);
  EXPECT_EQ(p.inv->slots()[3]["count"], 1);
  EXPECT_EQ(p.inv->slots()[3]["meta"]["dur"], 7);
  EXPECT_TRUE(slot_empty(p.hb->slots()[1]));
}

TEST(InventoryDeath, TheDeathScreenClosesThePanelAndTheCarryGoesBack) {
  Panels p;
  p.inv->slots()[0] = stack(wm::ITEM_SAND, 9);
  p.inv->toggle_visible();
  // Splits 9 sand into 5 carried and 4 left, so the total of 9 below holds only if the carry is
  // returned.
  p.inv->_carry_click(0);
  auto* death = p.screen->make_child<DeathScreen>();
  // The new screen gets one frame in the tree before it is shown. No frame runs between show_death
  // and the checks, so the panel must close within that call.
  p.frames(1);
  death->show_death();
  EXPECT_FALSE(p.inv->is_open());
  EXPECT_EQ(p.totals()[wm::ITEM_SAND], 9);
  EXPECT_EQ(p.inv->carry["id"], 0);
  // The call goes to the hotbar, yet the totals cover the inventory too, so both have to be empty.
  p.hb->clear_all();
  EXPECT_TRUE(p.totals().empty()) << "a respawn without the items empties both containers";
}

}  // namespace
}  // namespace game::items

namespace game::items {
namespace {
namespace wm = world_model;
using eng::Record;
using items_test::Panels;

TEST(InventoryPlayerFile, ABoxsContentsFromAFileAreFittedToTheGridAndTheCatalogue) {
  Panels p;
  Record box_slots = Record::array();
  box_slots.push_back({{"id", wm::ITEM_STONE}, {"count", 900}});
  box_slots.push_back({{"id", 4000}, {"count", 3}});
  box_slots.push_back({{"id", wm::ITEM_COAL}, {"count", -2}});
  // Brings the list to 43 entries, more than a box holds, so the load must cut it to 32.
  for (int i = 0; i < 40; ++i) box_slots.push_back({{"id", wm::ITEM_SAND}, {"count", 1}});
  // The hotbar's box carries contents and a uuid but no cols or rows, and the inventory's box has
  // no meta at all. The load has to complete the first and create the second.
  Record file{{"version", 1},
              {"hotbar", Record::array({{{"id", wm::ITEM_VORBLITE_BOX},
                                         {"count", 1},
                                         {"meta", {{"box", {{"slots", box_slots}, {"uuid", "x"}}}}}}})},
              {"inventory", Record::array({{{"id", wm::ITEM_VORBLITE_BOX}, {"count", 1}}})}};
  auto& save = p.ctx.singleton<PlayerSave>();
  ASSERT_TRUE(p.ctx.files().write_text(PlayerSave::_path("w2"), eng::rec::dump_compact(file)));
  save.load_and_apply("w2");
  const Record& box = p.hb->slots()[0]["meta"]["box"];
  ASSERT_EQ(box["slots"].size(), 32u);
  EXPECT_EQ(box["cols"], 8);
  EXPECT_EQ(box["rows"], 4);
  EXPECT_EQ(box["uuid"], "x") << "an existing box keeps its identity";
  // 900 stone is cut to the cap of 64, while the unknown id 4000 and the negative count both turn
  // into empty entries.
  EXPECT_EQ(box["slots"][0], (Record{{"id", wm::ITEM_STONE}, {"count", 64}}));
  EXPECT_EQ(box["slots"][1]["id"], 0);
  EXPECT_EQ(box["slots"][2]["id"], 0);
  const Record& fresh = p.inv->slots()[0]["meta"]["box"];
  EXPECT_EQ(fresh["slots"].size(), 32u) << "a box without a record gets a new empty one";
  EXPECT_FALSE(eng::rec::get_text(fresh, "uuid", "").empty());
}

TEST(PanelKeys, KeysTypedIntoTheConsoleOpenNoPanel) {
  Panels p;
  // With a table and an oven in reach, a missing station cannot be what keeps the crafting and
  // oven panels shut, which leaves the console box as the reason.
  p.put({1, 0}, wm::T_CRAFT);
  p.put({-1, 0}, wm::T_OVEN);
  p.screen->make_child<eng::Entity2D>("CommandBox");
  for (int32_t key : {eng::keys::Z, eng::keys::C, eng::keys::X}) p.key(key);
  EXPECT_FALSE(p.inv->is_open() || p.craft->is_open() || p.oven->is_open());
}

}  // namespace
}  // namespace game::items
