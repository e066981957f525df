// A window showing a strip of grass with the characters standing on it and the local player walking right,
// captured to a picture for a look by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unordered_set>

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
#include "game/player/player.hpp"
#include "game/assembly/world.hpp"
#include "game/world_model/tiles.hpp"
#include "support/test_support.hpp"

namespace {

namespace wm = world_model;

struct SkyBackdrop : eng::Entity2D {
  SkyBackdrop() : eng::Entity2D("Sky") {}
  void draw(eng::DrawList& d) override {
    eng::Vec2 s = ctx().viewport().size().to_vec2();
    eng::Color top = eng::Color::rgb8(60, 110, 190), bottom = eng::Color::rgb8(170, 210, 240);
    d.polygon({{0, 0}, {s.x, 0}, {s.x, s.y}, {0, s.y}}, top, {top, top, bottom, bottom});
  }
};

TEST(PlayerScene, ThePlayerWalksRightOverGrassAmongTheOtherCharacters) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const testsupport::WindowTestEnv env;
  eng::App app("player scene", eng::ContextOptions{});
  ASSERT_TRUE(app.ok());
  eng::Context& ctx = app.ctx();
  game::install_default_input_map(ctx.input());
  game::register_character_art(ctx.assets().catalog());

  auto* screen = ctx.tree().change_screen_now(std::make_unique<eng::Node>("WorldScreen"));
  screen->make_child<eng::ScreenLayer>("Backdrop", -100, false)->make_child<SkyBackdrop>();
  auto* world = screen->add(std::make_unique<game::World>());
  const int surface = 5;
  for (int x = -30; x <= 60; ++x) {
    world->ground->set_cell({x, surface}, wm::SRC, wm::T_SURFACE_VARIANTS[0]);
    for (int y = surface + 1; y <= surface + 6; ++y)
      world->ground->set_cell({x, y}, wm::SRC, y < surface + 3 ? wm::T_DEEP : wm::T_STONE);
  }
  const double feet_y = surface * 74.0 - 26.0 - 0.01;
  // Peers 2 … 20 show the other characters in a row; peer 1 is this machine's walking player.
  for (int k = 1; k < game::CHARACTER_COUNT; ++k) game::make_player(*world, k + 1, k, {-700.0 + 70 * k, feet_y});
  game::Player* me = game::make_player(*world, 1, 0, {-300, feet_y});

  ctx.frame(1.0 / 60);
  ctx.input().action_press("right");
  for (int i = 0; i < 40; ++i) ctx.frame(1.0 / 60);
  eng::Image shot = ctx.renderer().capture();
  ctx.renderer().present();

  std::filesystem::path dir = VORBLE_ARTIFACTS;
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(eng::save_png(shot, dir / "player_walk.png"));

  EXPECT_GT(me->position.x, -300 + 100);
  EXPECT_TRUE(me->is_on_floor());
  EXPECT_EQ(me->sprite->animation(), "walk");
  EXPECT_TRUE(me->cam->is_current());
  std::unordered_set<uint32_t> colours;
  for (uint32_t p : shot.pixels()) colours.insert(p);
  EXPECT_GE(colours.size(), 50u);
  // The camera follows the walker: its body colour shows near the middle of the screen.
  const eng::Color body = game::character_info(game::CharacterKind::DOVVIN).look.body;
  int body_px = 0;
  for (int y = 300; y < 420; ++y)
    for (int x = 580; x < 700; ++x) body_px += shot.get(x, y) == eng::Color::rgb8(body.r8(), body.g8(), body.b8());
  EXPECT_GT(body_px, 50);

  // Close up, turned round and walking back: the sprite is mirrored.
  me->cli_set_camera_zoom(4);
  ctx.input().action_release("right");
  ctx.input().action_press("left");
  for (int i = 0; i < 12; ++i) ctx.frame(1.0 / 60);
  eng::Image close = ctx.renderer().capture();
  ctx.renderer().present();
  ASSERT_TRUE(eng::save_png(close, dir / "player_turn.png"));
  EXPECT_TRUE(me->sprite->flip_h);
  EXPECT_LT(me->velocity.x, 0);
}

}  // namespace
