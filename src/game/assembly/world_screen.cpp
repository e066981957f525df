// Builds the world screen: the HUD first, so that it has started when the world object starts.
#include "game/assembly/world_screen.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/render/view_tint.hpp"
#include "engine/ui/button.hpp"
#include "game/assembly/wiring.hpp"
#include "game/assembly/world.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/player/vitals_world.hpp"
#include "game/sky/cloud_field.hpp"
#include "game/sky/music_director.hpp"
#include "game/sky/parallax_background.hpp"
#include "game/sky/sky.hpp"
#include "game/items/ad_cover.hpp"
#include "game/items/box_menu.hpp"
#include "game/items/crafting_menu.hpp"
#include "game/items/wheel_menu.hpp"
#include "game/items/station_pins.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/oven_menu.hpp"
#include "game/items/panel_sounds.hpp"
#include "game/player/touch_controls.hpp"
#include "game/world_model/world_assets.hpp"

namespace game {

std::unique_ptr<eng::Node> make_world_screen(eng::Context& ctx) {
  auto screen = std::make_unique<eng::Node>("WorldScreen");
  // The sky covers the whole view; the clear colour only shows for a frame before it starts.
  ctx.viewport().clear_color = eng::Color::rgb8(6, 8, 28);
  register_sky_art(ctx.assets().catalog());
  register_backdrop_art(ctx.assets().catalog());
  register_music(ctx.assets().catalog());
  world_model::register_world_art(ctx.assets().catalog());
  world_model::register_world_sounds(ctx.assets().catalog());
  items::register_panel_sounds(ctx.assets().catalog());
  auto* hud = screen->make_child<WorldHud>();
  hud->make_child<PlayerNumberLabel>();
  hud->make_child<SavingIndicator>();
  hud->make_child<SaveNotice>();
  auto* leave = hud->make_child<eng::Button>("LeaveButton", "Leave");
  hud->layout(ctx.viewport().size().to_vec2());
  eng::Context* c = &ctx;
  leave->pressed.connect([c] { c->tree().defer([c] { leave_to_lobby(*c); }); }, leave->lifetime());
  // The sky starts before the world, whose start-up hands the day clock to it.
  auto* sky_layer = screen->make_child<eng::ScreenLayer>("SkyLayer", SKY_LAYER, false);
  auto* sky = sky_layer->make_child<Sky>();
  sky->blacker = hud->make_child<eng::Sprite>("Blacker")->ref_as<eng::Sprite>();
  sky->tint = screen->make_child<eng::ViewTint>("WorldTint")->ref_as<eng::ViewTint>();
  // The scenery between the sky and the world.
  screen->make_child<ParallaxBackground>();
  auto* drifting = screen->make_child<CloudField>();
  drifting->z_index = world_model::CLOUDS_Z_INDEX;
  drifting->z_relative = false;
  // The panels lie under the hotbar, which stays in sight and takes its own presses while one is shown.
  // The station pins lie under the panels.
  auto* pins = hud->make_child<items::PinsOverlay>();
  auto* inventory = hud->make_child<items::InventoryMenu>();
  auto* crafting = hud->make_child<items::CraftingMenu>();
  auto* oven = hud->make_child<items::OvenMenu>();
  auto* wheel = hud->make_child<items::WheelMenu>();
  auto* prize = hud->make_child<eng::Button>("PrizeButton", "PRIZE");
  prize->set_rect(prize_button_rect(ctx.viewport().size().to_vec2()));
  auto* hotbar = hud->make_child<items::Hotbar>();
  // The box panel draws above every other overlay.
  auto* box_panel = hud->make_child<items::VorbliteBoxMenu>();
  // A rewarded ad covers everything while it plays.
  hud->make_child<items::AdCover>();
  auto* world = screen->make_child<World>();
  world->run_start_up = true;
  wire_world_screen(*world, *hotbar, *inventory);
  wire_box_panel(*world, *box_panel, *inventory, *crafting, *oven);
  pins->table = &world->boxes;
  attach_vitals_hud(*world, *hud);
  wire_death_screen_ads(*world, ctx);
  wire_prize_button(ctx, *wheel, *prize);
  build_touch_controls(*hud);
  return screen;
}

}  // namespace game
