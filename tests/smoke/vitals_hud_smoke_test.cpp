// A window showing the local player's statistics rows at chosen values, then its death screen; both captures
// are kept as artifacts for people to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/input/input.hpp"
#include "engine/render/png.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/input_defaults.hpp"
#include "game/player/character_art.hpp"
#include "game/player/death_screen.hpp"
#include "game/player/player.hpp"
#include "game/player/stats_hud.hpp"
#include "game/player/vitals.hpp"
#include "game/player/vitals_world.hpp"
#include "game/assembly/world.hpp"
#include "game/world_model/tiles.hpp"
#include "support/test_support.hpp"

namespace {

eng::Image run_and_capture(eng::Context& ctx, int frames) {
  eng::Image shot;
  for (int i = 0; i < frames; ++i) {
    ctx.frame(1.0 / 60);
    if (i == frames - 1) shot = ctx.renderer().capture();
    ctx.renderer().present();
  }
  return shot;
}

int pixels_near(const eng::Image& img, eng::Rect2i area, eng::Color want, float tol = 0.08f) {
  int n = 0;
  for (int y = area.position.y; y < area.position.y + area.size.y; ++y)
    for (int x = area.position.x; x < area.position.x + area.size.x; ++x) {
      eng::Color c = img.get(x, y);
      n += std::abs(c.r - want.r) < tol && std::abs(c.g - want.g) < tol && std::abs(c.b - want.b) < tol;
    }
  return n;
}

TEST(VitalsHudSmoke, TheRowsAtChosenValuesAndThenTheDeathScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const testsupport::WindowTestEnv env;
  eng::App app("vitals", eng::ContextOptions{});
  ASSERT_TRUE(app.ok());
  auto& ctx = app.ctx();
  game::install_default_input_map(ctx.input());
  game::register_character_art(ctx.assets().catalog());
  game::register_hud_art(ctx.assets().catalog());
  auto* screen = ctx.tree().change_screen_now(std::make_unique<eng::Node>("WorldScreen"));
  auto* world = screen->add(std::make_unique<game::World>());
  for (int x = -20; x <= 20; ++x)
    for (int y = 1; y <= 6; ++y)
      world->ground->set_cell({x, y}, world_model::SRC, y == 1 ? world_model::T_SURFACE_VARIANTS[0] : world_model::T_STONE);
  auto* hud = screen->make_child<eng::ScreenLayer>("HUD", 10, false);
  game::attach_vitals_hud(*world, *hud);
  ctx.viewport().clear_color = {0.45f, 0.7f, 0.95f, 1};
  game::Player* p = game::make_player(*world, 1, 0, {0, 74 - 27});
  run_and_capture(ctx, 10);

  game::health_hunger_sat_exh_apply(*p, eng::Record{{"health", 7}, {"absorption", 3}, {"hunger", 5}, {"oxygen", 3}});
  p->saturation = 0.5;  // fed enough that the food row rests for the picture
  game::refresh_shake_flags_from_values(*p);
  eng::Image rows = run_and_capture(ctx, 10);
  std::filesystem::create_directories(VORBLE_ARTIFACTS);
  eng::save_png(rows, std::filesystem::path(VORBLE_ARTIFACTS) / "vitals_hud.png");
  ASSERT_EQ(rows.width(), 1280);
  // Three and a half red hearts, the gold absorption icons and the bubbles stand in the top-left corner.
  const eng::Rect2i corner{0, 60, 400, 110};
  EXPECT_GT(pixels_near(rows, corner, eng::Color::rgb8(222, 32, 44)), 300);
  EXPECT_GT(pixels_near(rows, corner, eng::Color::rgb8(250, 196, 40)), 100);
  EXPECT_GT(pixels_near(rows, corner, eng::Color::rgb8(176, 92, 40)), 100);

  p->_apply_damage(100);
  eng::Image death = run_and_capture(ctx, 30);
  eng::save_png(death, std::filesystem::path(VORBLE_ARTIFACTS) / "death_screen.png");
  game::DeathScreen* d = game::death_screen_of(*world);
  ASSERT_TRUE(d->shown());
  // The veil darkens everything red: the sky's blue is gone from the top row.
  eng::Color sky = death.get(640, 5);
  EXPECT_GT(sky.r, sky.b);
}

}  // namespace
