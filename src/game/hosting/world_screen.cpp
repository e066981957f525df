// Builds the world screen: the HUD first, so that it has started when the world object starts.
#include "game/hosting/world_screen.hpp"

#include <cstdio>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/render/view_tint.hpp"
#include "engine/ui/button.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/sky/cloud_field.hpp"
#include "game/sky/sky.hpp"
#include "game/items/hotbar.hpp"
#include "game/world.hpp"

namespace game {

namespace {
constexpr int LABEL_PX = 28;
constexpr double MARGIN = 16;
constexpr eng::Vec2 LEAVE_SIZE{120, 40};
constexpr double SAVING_INSET = 56;  // from the right and bottom edges to the indicator's corner
}  // namespace

eng::Rect2 leave_button_rect(eng::Vec2 view) { return {{view.x - LEAVE_SIZE.x - MARGIN, MARGIN}, LEAVE_SIZE}; }

eng::Vec2 saving_indicator_position(eng::Vec2 view) { return {view.x - SAVING_INSET, view.y - SAVING_INSET}; }

void WorldHud::on_notification(eng::Notification what) {
  if (what == eng::Notification::ViewportResized) layout(ctx().viewport().size().to_vec2());
}

void WorldHud::layout(eng::Vec2 view) {
  if (auto* leave = dynamic_cast<eng::Button*>(find("LeaveButton"))) leave->set_rect(leave_button_rect(view));
  if (auto* saving = dynamic_cast<SavingIndicator*>(find("SavingIndicator")))
    saving->position = saving_indicator_position(view);
}

std::string PlayerNumberLabel::text() const {
  if (number <= 0) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "Player %d", number);
  return buf;
}

void PlayerNumberLabel::draw(eng::DrawList& d) {
  const std::string t = text();
  if (t.empty()) return;
  d.text_outlined(ctx().assets().default_font(), {MARGIN, MARGIN + LABEL_PX}, t, LABEL_PX,
                  eng::Color::rgb8(255, 250, 235), 3, eng::Color::rgb8(30, 25, 60));
}

void SavingIndicator::draw(eng::DrawList& d) {
  const eng::Color body = eng::Color::rgb8(60, 80, 160), label = eng::Color::rgb8(230, 230, 240);
  d.rect({0, 0, 40, 40}, body);
  d.rect({8, 0, 24, 14}, label);
  d.rect({8, 22, 24, 18}, label);
}

std::unique_ptr<eng::Node> make_world_screen(eng::Context& ctx) {
  auto screen = std::make_unique<eng::Node>("WorldScreen");
  // The sky covers the whole view; the clear colour only shows for a frame before it starts.
  ctx.viewport().clear_color = eng::Color::rgb8(6, 8, 28);
  register_sky_art(ctx.assets().catalog());
  auto* hud = screen->make_child<WorldHud>();
  hud->make_child<PlayerNumberLabel>();
  hud->make_child<SavingIndicator>();
  auto* leave = hud->make_child<eng::Button>("LeaveButton", "Leave");
  hud->layout(ctx.viewport().size().to_vec2());
  eng::Context* c = &ctx;
  leave->pressed.connect([c] { c->tree().defer([c] { leave_to_lobby(*c); }); }, leave->lifetime());
  // The sky starts before the world, whose start-up hands the day clock to it.
  auto* sky_layer = screen->make_child<eng::ScreenLayer>("SkyLayer", SKY_LAYER, false);
  auto* sky = sky_layer->make_child<Sky>();
  sky->blacker = hud->make_child<eng::Sprite>("Blacker")->ref_as<eng::Sprite>();
  sky->tint = screen->make_child<eng::ViewTint>("WorldTint")->ref_as<eng::ViewTint>();
  auto* drifting = screen->make_child<CloudField>();
  drifting->z_index = world_model::CLOUDS_Z_INDEX;
  drifting->z_relative = false;
  auto* hotbar = hud->make_child<items::Hotbar>();
  auto* world = screen->make_child<World>();
  world->run_start_up = true;
  // A change of the selected slot clears this machine's mining progress.
  hotbar->hooks.reset_local_mine_progress = [w = world->ref_as<World>()] {
    if (World* live = w.get()) live->mining.cli_reset_local_mine_progress();
  };
  // The local player's start gives the status rows their pictures: only then can the hotbar measure them.
  world->local_player_ready.connect(
      [bar = hotbar->ref_as<items::Hotbar>()](eng::Entity2D*) {
        if (items::Hotbar* live = bar.get()) live->request_status_layout();
      },
      hotbar->lifetime());
  attach_vitals_hud(*world, *hud);
  return screen;
}

}  // namespace game
