// The oven: smelting on its five-second timer, fuel burning, the pauses, the exchanges with the hotbar and
// the output take.
#include "game/items/oven_menu.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/assets.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/draw_list.hpp"
#include "game/world_model/items.hpp"
#include "panel_fixture.hpp"

namespace game::items {
namespace {
namespace wm = world_model;
using eng::Record;
using items_test::Panels;
using items_test::stack;

// Puts items into the oven, either straight into its slots or through its swap and click handlers,
// then runs frames and reads the slots back. Frames move fuel from its slot into fuel_time_left
// and advance cook_progress while there is ore, burning time and room in the output. Tests that
// write slot_input themselves set active_recipe_out beside it, which a swap from the hotbar
// otherwise does. Oven slots hold an id and a count with no meta, so they are compared with this
// helper and not with the hotbar's stack().
Record oven_slot(int64_t id, int64_t n) { return {{"id", id}, {"count", n}}; }

// Seconds of frames at 60 per second.
void run_seconds(Panels& p, double secs) { p.frames(int(std::lround(secs * 60))); }

TEST(OvenSmelting, RunsOnItsTimerAndStopsWhenFuelOrInputRunsOut) {
  Panels p;
  OvenMenu& o = *p.oven;
  o.slot_input = oven_slot(wm::ITEM_RAW_IRON, 2);
  o.active_recipe_out = wm::ITEM_IRON;
  o.slot_fuel = oven_slot(wm::ITEM_COAL, 1);
  // 4.9 seconds are 294 frames, six short of the 300 an item takes. The 0.2 seconds after it add
  // 12 more, so small rounding in the summed frame times cannot decide either check.
  run_seconds(p, 4.9);
  EXPECT_EQ(eng::rec::get_int(o.slot_out, "count", 0), 0) << "not before five seconds";
  EXPECT_EQ(o.slot_fuel["id"], 0) << "the coal was taken into the fire";
  run_seconds(p, 0.2);
  EXPECT_EQ(o.slot_out, oven_slot(wm::ITEM_IRON, 1));
  // One coal burns for ten seconds, just enough for two items of five seconds.
  run_seconds(p, 5.0);
  EXPECT_EQ(o.slot_out, oven_slot(wm::ITEM_IRON, 2));
  EXPECT_EQ(o.slot_input["id"], 0);
  // Using up the last ore clears the recipe along with the slot.
  EXPECT_EQ(o.active_recipe_out, 0);
  EXPECT_NEAR(o.fuel_time_left, 0, 0.05);
  run_seconds(p, 1);
  EXPECT_EQ(o.slot_out["count"], 2) << "no input, nothing more";

  // Three ore on one coal: two smelt, the third waits with its progress lost when the fuel runs out.
  Panels q;
  OvenMenu& o2 = *q.oven;
  o2.slot_input = oven_slot(wm::ITEM_RAW_GOLD, 3);
  o2.active_recipe_out = wm::ITEM_GOLD;
  o2.slot_fuel = oven_slot(wm::ITEM_COAL, 1);
  run_seconds(q, 12);
  EXPECT_EQ(o2.slot_out, oven_slot(wm::ITEM_GOLD, 2));
  EXPECT_EQ(o2.slot_input, oven_slot(wm::ITEM_RAW_GOLD, 1));
  EXPECT_EQ(o2.cook_progress, 0);
  // Not compared with exactly 0, since a frame may take off more time than was left.
  EXPECT_LE(o2.fuel_time_left, 0);
  // More fuel lets it finish: a stick burns for half a second, a tenth of an item.
  o2.slot_fuel = oven_slot(wm::ITEM_STICK, 10);
  // The lost progress means a full five seconds are needed again. Ten sticks at half a second give
  // exactly that, and the run is half a second longer to leave slack.
  run_seconds(q, 5.5);
  EXPECT_EQ(o2.slot_out, oven_slot(wm::ITEM_GOLD, 3));
}

TEST(OvenSmelting, IdleFuelIsBankedAndAFullOrForeignOutputPauses) {
  Panels p;
  OvenMenu& o = *p.oven;
  o.slot_fuel = oven_slot(wm::ITEM_STICK, 5);
  // With no ore present one stick still moves from the slot into the fire, leaving 4 and its half
  // second of burning time.
  p.frames(2);
  EXPECT_EQ(o.slot_fuel["count"], 4);
  EXPECT_DOUBLE_EQ(o.fuel_time_left, 0.5);
  run_seconds(p, 2);
  EXPECT_DOUBLE_EQ(o.fuel_time_left, 0.5) << "banked time waits for an ore";

  o.slot_fuel = oven_slot(wm::ITEM_COAL, 3);
  o.slot_out = oven_slot(wm::ITEM_IRON, 5);
  o.slot_input = oven_slot(wm::ITEM_RAW_GOLD, 2);
  o.active_recipe_out = wm::ITEM_GOLD;
  run_seconds(p, 6);
  // The output slot holds one kind at a time, so gold cannot join the five iron.
  EXPECT_EQ(o.slot_input["count"], 2) << "gold waits until the iron is taken";
  o.slot_out = oven_slot(wm::ITEM_GOLD, 64);
  run_seconds(p, 6);
  EXPECT_EQ(o.slot_input["count"], 2) << "a full output pauses";
  // Remembered before the take, because emptying the output must neither restart the item in
  // progress nor cost fuel.
  const double progress = o.cook_progress, fuel = o.fuel_time_left;
  o._click_output_slot();
  EXPECT_EQ(p.totals()[wm::ITEM_GOLD], 64) << "taken into the hotbar";
  EXPECT_EQ(o.slot_out["id"], 0);
  EXPECT_EQ(o.cook_progress, progress);
  EXPECT_EQ(o.fuel_time_left, fuel);
  run_seconds(p, 5.1);
  EXPECT_EQ(o.slot_out, oven_slot(wm::ITEM_GOLD, 1));
}

TEST(OvenExchange, OnlyOresAndFuelsEnterWholeStacksSwapAndTheInputRestartsItsProgress) {
  Panels p;
  OvenMenu& o = *p.oven;
  p.hb->slots()[0] = stack(wm::ITEM_WOODEN_SWORD, 1, {{"max", 60}, {"dur", 60}, {"used", false}});
  // The swap acts on the hotbar's selected slot, which is slot 0 here.
  o._swap_with_hotbar_for(OvenMenu::OvenSlot::Input);
  EXPECT_EQ(o.slot_input["id"], 0);
  EXPECT_TRUE(p.ctx.log().contains("[oven] item not allowed into input (hb_id=11) | inputs=[21, 40] | "
                                   "fuels=[20, 5, 30, 43, 45, 8]"));
  p.hb->slots()[0] = stack(wm::ITEM_RAW_IRON, 7);
  o._swap_with_hotbar_for(OvenMenu::OvenSlot::Input);
  EXPECT_EQ(o.slot_input, oven_slot(wm::ITEM_RAW_IRON, 7));
  EXPECT_TRUE(slot_empty(p.hb->slots()[0]));
  EXPECT_EQ(o.active_recipe_out, wm::ITEM_IRON);
  p.hb->slots()[0] = stack(wm::ITEM_LOG, 12);
  o._swap_with_hotbar_for(OvenMenu::OvenSlot::Input);
  // A refused swap leaves both sides alone, so the logs are still in the hotbar for the fuel swap
  // that follows.
  EXPECT_EQ(o.slot_input["id"], wm::ITEM_RAW_IRON) << "a log is fuel, not ore";
  o._swap_with_hotbar_for(OvenMenu::OvenSlot::Fuel);
  EXPECT_EQ(o.slot_fuel["id"], wm::ITEM_LOG);
  run_seconds(p, 2);
  EXPECT_GT(o.cook_progress, 1.0);
  p.hb->slots()[0] = stack(wm::ITEM_RAW_IRON, 2);
  o._swap_with_hotbar_for(OvenMenu::OvenSlot::Input);
  // The reset happens though old and new input are both raw iron: progress belongs to the stack
  // and not to the kind of ore. All 7 come back, since two seconds are too short to smelt one.
  EXPECT_EQ(o.cook_progress, 0) << "a new input starts from nothing";
  EXPECT_EQ(p.hb->slots()[0], stack(wm::ITEM_RAW_IRON, 7));
}

TEST(OvenPanel, OpensBesideAnOvenKeepsCookingWhenClosedAndClosesWhenThePlayerWalksAway) {
  Panels p;
  p.put({-2, 2}, wm::T_OVEN);
  // From (1, 0) the oven at (-2, 2) is 3 columns off and the key does nothing; from (0, 0) it is 2
  // columns and 2 rows off and the panel opens.
  p.move_player_to({1, 0});
  p.key(eng::keys::X);
  EXPECT_FALSE(p.oven->is_open()) << "3 cells away";
  p.move_player_to({0, 0});
  p.key(eng::keys::X);
  ASSERT_TRUE(p.oven->is_open());
  p.oven->slot_input = oven_slot(wm::ITEM_RAW_IRON, 1);
  p.oven->active_recipe_out = wm::ITEM_IRON;
  p.oven->slot_fuel = oven_slot(wm::ITEM_COAL, 1);
  p.move_player_to({30, 0});
  // The distance is checked again as frames run, so a single one is enough to close the panel.
  p.frames(1);
  EXPECT_FALSE(p.oven->is_open());
  run_seconds(p, 5.1);
  EXPECT_EQ(p.oven->slot_out, oven_slot(wm::ITEM_IRON, 1)) << "the ore smelts while the player is elsewhere";
  p.move_player_to({0, 0});
  p.key(eng::keys::X);
  // Goes through the real pointer input, unlike the direct handler calls above, so the panel has
  // to be open again first.
  p.click(Panels::centre(p.oven->output_rect()));
  EXPECT_EQ(p.hb->slots()[0], stack(wm::ITEM_IRON, 1));
  p.click(Panels::centre(p.oven->close_rect()));
  EXPECT_FALSE(p.oven->is_open());
}

TEST(OvenPanel, TheTitleIsInASystemSansSerifWhileTheCountsKeepThePanelsFont) {
  // The panels' font packaged, so that it differs from the system one.
  testsupport::TempDir assets{"vorble-oven-assets"};
  { std::ofstream(assets.path() / "Shag-Lounge.otf") << "x"; }
  // Builds its own context instead of using Panels, because the asset root has to be in the
  // options before the context exists.
  eng::ContextOptions o = testsupport::headless_options(std::make_shared<eng::FakeClock>());
  o.assets_root = assets.path();
  eng::Context ctx(o);
  ctx.log().set_echo(false);
  auto* oven = ctx.tree().change_screen_now(std::make_unique<eng::Node>("WorldScreen"))->make_child<OvenMenu>();
  ctx.frame(1.0 / 60);
  // The count of 5 produces the text "5" by which the loop below finds the count's draw command.
  oven->slot_input = oven_slot(wm::ITEM_RAW_IRON, 5);
  eng::DrawList d;
  oven->draw(d);
  // Both stay null if their text is never drawn, which the assertion after the loop turns into a
  // failure.
  std::shared_ptr<eng::Font> title, count;
  for (const eng::DrawCommand& c : d.commands()) {
    if (c.kind != eng::DrawCommand::Kind::Text) continue;
    if (c.text == "OVEN-O-TRON") title = c.font;
    if (c.text == "5") count = c.font;
  }
  ASSERT_TRUE(title && count);
  EXPECT_EQ(count->name(), "Shag-Lounge.otf");
  EXPECT_EQ(title, ctx.assets().system_font({"Arial", "Arial Unicode MS", "Liberation Sans"}));
  EXPECT_NE(title->name(), "Shag-Lounge.otf");
}

}  // namespace
}  // namespace game::items
