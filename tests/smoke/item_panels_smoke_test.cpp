// The inventory, crafting and oven panels in a real window, over the real world screen of a hosted world, on
// desktop and with the phone platform; each capture is kept as an artifact for people to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

#include "engine/app/app.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/png.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/boot.hpp"
#include "game/session/game_session.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/items/crafting_menu.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/items/oven_menu.hpp"
#include "game/assembly/world.hpp"
#include "game/world_model/items.hpp"
#include "support/test_support.hpp"
#include "support/window_capture.hpp"

namespace {
namespace wm = world_model;

using testsupport::colours_in;
using testsupport::frames_then_capture;
using testsupport::press;

// One run for either platform, in which each panel builds on what the one before left. The lifted
// stone must return when crafting opens, and the raw iron put in the hotbar early on feeds the
// oven at the end. The skip and the ASSERT lines return from this function alone, so a test
// calling it must do nothing afterwards that needs the world.
void run_panels(const std::string& platform) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const testsupport::WindowTestEnv env;
  // Empty on desktop, so the variable is set for the phone run alone. Declared before the app, it
  // is also destroyed after it, and the setting holds for the app's whole life.
  std::optional<testsupport::ScopedEnv> phone;
  if (platform == "mobile") phone.emplace(std::vector<std::pair<std::string, std::string>>{{"VORBLE_PLATFORM", "mobile"}});
  testsupport::TempDir data("vorble-item-panels");
  eng::ContextOptions opts;
  opts.user_data_root = data.path();
  opts.viewport_size = {1280, 720};
  opts.clock = std::make_shared<eng::StepClock>();  // every frame below is one step of the game's own clock
  eng::App app("item panels", opts, platform == "mobile");
  ASSERT_TRUE(app.ok());
  eng::Context& ctx = app.ctx();
  game::boot(ctx);
  auto& session = ctx.singleton<game::GameSession>();
  // The session is filled in before hosting starts, with fixed seeds so that they do not vary
  // between runs.
  session.current_world_name = "Panels";
  session.new_world = true;
  session.world_seed = 4242;
  session.appearance_seed = 777;
  ASSERT_EQ(game::start_hosting(ctx, 0, 4), eng::Err::Ok);
  game::World* world = nullptr;
  // Waits at most 600 frames, ten seconds of game time, for the local player. The world is looked
  // up again after each frame because it is absent at first, and the null test comes first in the
  // condition for the same reason.
  for (int i = 0; i < 600 && !(world && world->hosting.st().local_player.get()); ++i) {
    ctx.frame(1.0 / 60);
    ctx.renderer().present();
    world = ctx.tree().first_in_role_as<game::World>("world");
  }
  ASSERT_TRUE(world && world->hosting.st().local_player.get());
  frames_then_capture(ctx, 30);
  // A crafting table and an oven beside the player, and something to carry.
  const wm::Cell at = world->ground->world_to_cell(world->hosting.st().local_player->global_position());
  // Rows count downwards, so y - 1 is one row up. With the player in cell (10, 5), the table goes
  // to (11, 4) and the oven to (9, 4).
  world->edits.broadcast_set_cell({at.x + 1, at.y - 1}, wm::T_CRAFT);
  world->edits.broadcast_set_cell({at.x - 1, at.y - 1}, wm::T_OVEN);
  auto* hb = ctx.tree().first_in_role_as<game::items::Hotbar>("hotbar");
  auto* inv = ctx.tree().first_in_role_as<game::items::InventoryMenu>("inventory");
  auto* craft = ctx.tree().first_in_role_as<game::items::CraftingMenu>("crafting");
  auto* oven = ctx.tree().first_in_role_as<game::items::OvenMenu>("oven");
  ASSERT_TRUE(hb && inv && craft && oven);
  // The order of these additions matters: the pickaxe has to land in slot 0, where the next lines
  // write its wear, and the raw iron in slot 2, which the oven steps select.
  hb->try_add(wm::ITEM_IRON_PICKAXE, 1);
  hb->slots()[0]["meta"]["dur"] = 120;
  hb->slots()[0]["meta"]["used"] = true;
  hb->try_add(wm::ITEM_LOG, 40);
  hb->try_add(wm::ITEM_RAW_IRON, 12);
  // Stone is added 50 at a time, an item that does not stack once, and the others 20 at a time.
  // Stone comes first because the click on slot 0 below is meant to lift it.
  for (int id : {wm::ITEM_STONE, wm::ITEM_STICK, wm::ITEM_STRING, wm::ITEM_IRON, wm::ITEM_COAL, wm::ITEM_SAND,
                 wm::ITEM_GOLD, wm::ITEM_VORBLITE, wm::ITEM_DARK_LOG, wm::ITEM_CAKE, wm::ITEM_SPYGLASS,
                 wm::ITEM_VORBLITE_PEARL, wm::ITEM_STONE_SWORD, wm::ITEM_VORBLEBERRY})
    inv->try_add(id, id == wm::ITEM_STONE ? 50 : game::items::stack_cap_for(id) == 1 ? 1 : 20);
  const std::filesystem::path dir = std::filesystem::path(VORBLE_ARTIFACTS) / "item_panels";
  std::filesystem::create_directories(dir);

  press(ctx, eng::keys::Z);
  ASSERT_TRUE(inv->is_open());
  inv->_carry_click(0);  // half of the stone follows the pointer
  // The pointer is written directly, without a mouse event, so the carried stack has a known place
  // in the capture.
  inv->pointer = inv->_slot_rect(20).position + eng::Vec2{70, 40};
  eng::Image shot = frames_then_capture(ctx, 5);
  eng::save_png(shot, dir / (platform + "_inventory.png"));
  EXPECT_GT(colours_in(shot, inv->_slot_rect(9)), 8u) << "an icon stands in the slot";

  press(ctx, eng::keys::C);
  ASSERT_TRUE(craft->is_open());
  EXPECT_FALSE(inv->is_open());
  // An id of 0 means that nothing is carried.
  EXPECT_EQ(inv->carry["id"], 0) << "the carry went back when the crafting panel opened";
  shot = frames_then_capture(ctx, 5);
  eng::save_png(shot, dir / (platform + "_crafting.png"));
  EXPECT_GT(colours_in(shot, craft->_button_rect(0)), 8u);

  press(ctx, eng::keys::X);
  ASSERT_TRUE(oven->is_open());
  EXPECT_FALSE(craft->is_open());
  // Slot 2 holds the raw iron. The swap leaves that slot with whatever the oven's input held,
  // which is nothing yet, so the coal added next can take the freed slot and go to the fuel side
  // in the same way.
  hb->_set_selected(2, false);
  oven->_swap_with_hotbar_for(game::items::OvenMenu::OvenSlot::Input);
  hb->try_add(wm::ITEM_COAL, 3);
  hb->_set_selected(2, false);
  oven->_swap_with_hotbar_for(game::items::OvenMenu::OvenSlot::Fuel);
  // At 60 frames a second, 400 frames are about 6.7 seconds: enough for one iron at five seconds,
  // too few for a second at ten. The exact count below depends on this.
  shot = frames_then_capture(ctx, 400);
  eng::save_png(shot, dir / (platform + "_oven.png"));
  EXPECT_EQ(eng::rec::get_int(oven->slot_out, "count", 0), 1) << "one iron after five seconds and more";
  EXPECT_GT(colours_in(shot, oven->output_rect()), 8u);
}

// The platform name also begins each picture's file name, so the two runs do not overwrite each
// other's captures.
TEST(ItemPanelsSmoke, DesktopShowsTheInventoryCraftingAndOvenPanels) { run_panels("desktop"); }
TEST(ItemPanelsSmoke, PhoneShowsTheInventoryCraftingAndOvenPanels) { run_panels("mobile"); }

}  // namespace
