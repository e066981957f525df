// The storage-box panel, the station pins and the prize wheel in a real window, over the real world screen of a
// hosted world; each capture is kept as an artifact for people to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

#include "engine/app/app.hpp"
#include "engine/ui/button.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/png.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/boot.hpp"
#include "game/session/game_session.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/items/ad_manager.hpp"
#include "game/items/box_menu.hpp"
#include "game/items/station_pins.hpp"
#include "game/items/wheel_menu.hpp"
#include "game/items/box_meta.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/assembly/world.hpp"
#include "game/world_model/items.hpp"
#include "support/test_support.hpp"
#include "support/window_capture.hpp"

namespace {
namespace wm = world_model;

using testsupport::colours_in;
using testsupport::frames_then_capture;
using testsupport::press;

// Boots the game in a window, hosts a world and runs it until a local player exists. A constructor
// cannot use the ASSERT macros, so a failed start just returns early and leaves world null; each
// test therefore checks world and then the local player before anything else. Members are
// destroyed in reverse order, so app goes before the data folder and the environment it was
// started with. The world pointer is borrowed from the app's tree and must not outlive app.
struct Hosted {
  testsupport::WindowTestEnv env;
  std::optional<testsupport::ScopedEnv> phone;  // only while the window starts
  testsupport::TempDir data{"vorble-box-panels"};
  std::unique_ptr<eng::App> app;
  game::World* world = nullptr;
  std::filesystem::path dir = std::filesystem::path(VORBLE_ARTIFACTS) / "box_panels";
  explicit Hosted(bool mobile) {
    if (mobile) phone.emplace(std::vector<std::pair<std::string, std::string>>{{"VORBLE_PLATFORM", "mobile"}});
    eng::ContextOptions opts;
    opts.user_data_root = data.path();
    opts.viewport_size = {1280, 720};
    opts.clock = std::make_shared<eng::StepClock>();  // every frame below is one step of the game's own clock
    app = std::make_unique<eng::App>("box panels", opts, mobile);
    // The override ends as soon as the App is built, so boot and hosting below already run without
    // it.
    phone.reset();
    if (!app->ok()) return;
    eng::Context& ctx = app->ctx();
    game::boot(ctx);
    auto& session = ctx.singleton<game::GameSession>();
    // The session is filled in before hosting starts, and the fixed seeds ask for the same world
    // and appearance on every run.
    session.current_world_name = "Boxes";
    session.new_world = true;
    session.world_seed = 4242;
    session.appearance_seed = 777;
    if (game::start_hosting(ctx, 0, 4) != eng::Err::Ok) return;
    // Waits at most 600 steps of 1/60, ten seconds of game time, and looks the world up again
    // after each one. The loop can run out with a world but no player, which is why the tests
    // check both.
    for (int i = 0; i < 600 && !(world && world->hosting.st().local_player.get()); ++i) {
      ctx.frame(1.0 / 60);
      ctx.renderer().present();
      world = ctx.tree().first_in_role_as<game::World>("world");
    }
    // The picture is dropped; the call is here for the thirty further frames it runs once the
    // player exists.
    frames_then_capture(ctx, 30);
    std::filesystem::create_directories(dir);
  }
  eng::Context& ctx() { return app->ctx(); }
};

TEST(BoxPanelsSmoke, TheBoxPanelAndThePinsOfAStationAndABoxShowOverTheWorld) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Hosted h(false);
  ASSERT_TRUE(h.world && h.world->hosting.st().local_player.get());
  eng::Context& ctx = h.ctx();
  const wm::Cell at = h.world->ground->world_to_cell(h.world->hosting.st().local_player->global_position());
  // The box stands one cell to the right of the player's own cell and the crafting station up and
  // to the left, so both are close enough for their pins to show together.
  const wm::Cell box_cell{at.x + 1, at.y};
  h.world->edits.broadcast_set_cell({at.x - 1, at.y - 1}, wm::T_CRAFT);
  h.world->edits.broadcast_set_cell(box_cell, wm::T_VORBLITE_BOX);
  eng::Record item = game::items::ensure_for_slot({{"id", wm::ITEM_VORBLITE_BOX}, {"count", 1}});
  // The contents go into the record before it is handed to place_vorblite_box. Slot 9, the logs,
  // is the one whose picture is checked later.
  item["meta"]["box"]["slots"][0] = {{"id", wm::ITEM_COAL}, {"count", 30}};
  item["meta"]["box"]["slots"][3] = {{"id", wm::ITEM_IRON_PICKAXE}, {"count", 1}, {"meta", {{"max", 250}, {"dur", 90}, {"used", true}}}};
  item["meta"]["box"]["slots"][9] = {{"id", wm::ITEM_LOG}, {"count", 64}};
  h.world->boxes.place_vorblite_box(box_cell, item);
  eng::Image shot = frames_then_capture(ctx, 5);
  auto* pins = dynamic_cast<game::items::PinsOverlay*>(ctx.tree().current_screen()->find("HUD/PinsOverlay"));
  ASSERT_NE(pins, nullptr);
  eng::save_png(shot, h.dir / "pins.png");
  // Fatal, because the next line dereferences the box pin's rectangle.
  ASSERT_TRUE(pins->_pin_rect(game::items::PinKind::Crafting) && pins->_pin_rect(game::items::PinKind::Box));
  EXPECT_GT(colours_in(shot, *pins->_pin_rect(game::items::PinKind::Box)), 3u) << "a pin stands above the box";

  press(ctx, eng::keys::F);
  frames_then_capture(ctx, 2);
  auto* panel = ctx.tree().first_in_role_as<game::items::VorbliteBoxMenu>("vorblite_box_menu");
  ASSERT_TRUE(panel && panel->is_open());
  shot = frames_then_capture(ctx, 5);
  eng::save_png(shot, h.dir / "box_panel.png");
  EXPECT_GT(colours_in(shot, panel->_slot_rect(9)), 8u) << "logs stand in slot 9";
  // The same key closes the panel. The pointer is used again afterwards, so closing has to leave
  // the panel in the tree.
  press(ctx, eng::keys::F);
  frames_then_capture(ctx, 2);
  EXPECT_FALSE(panel->is_open());
}

TEST(BoxPanelsSmoke, ThePhonesPrizeWheelOpensFromThePrizeButton) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Hosted h(true);
  ASSERT_TRUE(h.world && h.world->hosting.st().local_player.get());
  eng::Context& ctx = h.ctx();
  auto* button = dynamic_cast<eng::Button*>(ctx.tree().current_screen()->find("HUD/PrizeButton"));
  ASSERT_TRUE(button && button->visible);
  // The signal is emitted directly, without a mouse, and no frame runs before the wheel is looked
  // up, so the handler has to open it at once.
  button->pressed.emit();
  auto* wheel = ctx.tree().first_in_role_as<game::items::WheelMenu>("wheel_menu");
  ASSERT_TRUE(wheel && wheel->is_open());
  const eng::Image shot = frames_then_capture(ctx, 10);
  eng::save_png(shot, h.dir / "wheel.png");
  const eng::Vec2 c = wheel->_center();
  EXPECT_GT(colours_in(shot, {c - eng::Vec2{60, 60}, {120, 120}}), 4u) << "the slices' colours";
  // Each slice's prize is written in black along its middle, between the hub and the rim; the white ticker
  // stands on the rim straight above the centre.
  const int n = int(wheel->entries.size());
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(wheel->entries[size_t(i)]);
    // The angle of the slice's middle: with 8 slices and no rotation, slice 0 gives 22.5 degrees
    // and slice 1 gives 67.5. Screen y grows downwards, so the angles run clockwise.
    const double mid = wheel->rotation + (i + 0.5) * 2 * 3.14159265358979323846 / n;
    int dark = 0;
    // Walks outwards in steps of a hundredth of the radius. A sample is dark when its three
    // channels sum to under 0.6 of a possible 3, and at least three such samples are needed.
    for (double r = 0.45; r <= 0.95; r += 0.01) {
      const eng::Vec2 p = c + eng::Vec2{std::cos(mid), std::sin(mid)} * (wheel->radius * r);
      const eng::Color px = shot.get(int(p.x), int(p.y));
      dark += px.r + px.g + px.b < 0.6;
    }
    EXPECT_GT(dark, 2) << "text along the slice's middle";
  }
  const eng::Color tip = shot.get(int(c.x), int(c.y - wheel->radius - 8));
  EXPECT_GT(tip.r + tip.g + tip.b, 2.7f) << "the ticker above the rim";
  // The stand-in's ad covers the screen while it plays, and its reward unlocks the spins.
  game::items::AdManager& ads = game::items::ad_manager(ctx);
  // The ad has to be ready before the watch handler is called, so this gives it up to 120 rounds.
  for (int i = 0; i < 120 && !ads.is_reward_ready(); ++i) frames_then_capture(ctx, 1);
  ASSERT_TRUE(ads.is_reward_ready());
  wheel->_on_watch_ad_pressed();
  const eng::Image cover = frames_then_capture(ctx, 10);
  eng::save_png(cover, h.dir / "ad_cover.png");
  const eng::Vec2 view = ctx.viewport().size().to_vec2();
  // Opposite corners are sampled, 20 pixels in from the edges, where the world would be seen if
  // the cover fell short of the window.
  EXPECT_LT(cover.get(20, int(view.y) - 20).r, 0.1) << "the world shows beside the ad";
  EXPECT_LT(cover.get(int(view.x) - 20, 20).b, 0.1) << "the world shows beside the ad";
  for (int i = 0; i < 400 && !wheel->drag_unlocked; ++i) frames_then_capture(ctx, 1);
  ASSERT_TRUE(wheel->drag_unlocked);
  // A win's confetti flies over the panel.
  const eng::Image before = frames_then_capture(ctx, 2);
  // The picture to compare with is taken after the spins unlock and just before this call.
  wheel->_celebrate_confetti();
  const eng::Image confetti = frames_then_capture(ctx, 8);
  eng::save_png(confetti, h.dir / "wheel_confetti.png");
  const eng::Rect2 panel = wheel->_panel_rect();
  int changed = 0;
  for (int y = int(panel.position.y); y < int(panel.position.y + panel.size.y); ++y)
    for (int x = int(panel.position.x); x < int(panel.position.x + panel.size.x); ++x) {
      const eng::Color a = before.get(x, y), b = confetti.get(x, y);
      // A pixel counts once its channel differences sum to more than 0.3: a drop of 0.4 in green
      // alone counts, 0.05 in each channel does not.
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.3) ++changed;
    }
  EXPECT_GT(changed, 400) << "confetti pieces drawn over the wheel";
}

}  // namespace
