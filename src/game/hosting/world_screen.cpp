// Builds the world screen: the HUD first, so that it has started when the world object starts.
#include "game/hosting/world_screen.hpp"

#include <cstdio>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/items/hotbar.hpp"
#include "game/world.hpp"

namespace game {

namespace {
constexpr int LABEL_PX = 28;
constexpr double MARGIN = 16;
}  // namespace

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
  // A plain day sky behind the terrain; the day cycle and the backdrops paint over it when they exist.
  ctx.viewport().clear_color = eng::Color::rgb8(120, 178, 236);
  auto* hud = screen->make_child<eng::ScreenLayer>("HUD", HUD_LAYER, false);
  hud->make_child<PlayerNumberLabel>();
  auto* saving = hud->make_child<SavingIndicator>();
  const eng::Vec2 view = ctx.viewport().size().to_vec2();
  saving->position = {view.x - 56, view.y - 56};
  auto* leave = hud->make_child<eng::Button>("LeaveButton", "Leave");
  leave->set_rect({{view.x - 136, MARGIN}, {120, 40}});
  eng::Context* c = &ctx;
  leave->pressed.connect([c] { c->tree().defer([c] { leave_to_lobby(*c); }); }, leave->lifetime());
  hud->make_child<items::Hotbar>();
  auto* world = screen->make_child<World>();
  world->run_start_up = true;
  attach_vitals_hud(*world, *hud);
  return screen;
}

}  // namespace game
