// A window showing the platform layer's pieces together: tiles through a camera, an animated sprite,
// a widget and outlined text on the HUD. The capture is kept as an artifact for people to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/animated_sprite.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/png.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "engine/ui/button.hpp"
#include "game/world_model/art.hpp"
#include "game/world_model/ground_tile_set.hpp"
#include "game/world_model/tiles.hpp"
#include "support/test_support.hpp"

namespace {

struct Caption : eng::Entity2D {
  using eng::Entity2D::Entity2D;
  void draw(eng::DrawList& d) override {
    d.text_outlined(ctx().assets().default_font(), {40, 90}, "Engine scene", 56, {1, 0.9f, 0.3f, 1}, 4, {0, 0, 0, 1});
  }
};

std::shared_ptr<eng::AnimationSet> square_walk() {
  auto set = std::make_shared<eng::AnimationSet>();
  eng::Animation walk;
  walk.fps = 12;
  for (int f = 0; f < 4; ++f) {
    eng::Image img(64, 96, {0, 0, 0, 0});
    img.fill_rect(8, 8, 48, 80, eng::Color::rgb8(230, 60, 60));
    img.fill_rect(8 + f * 10, 70, 12, 26, eng::Color::rgb8(40, 40, 160));  // a moving foot
    walk.frames.push_back(std::make_shared<eng::Texture>(img));
  }
  set->add("walk", walk);
  return set;
}

TEST(EngineSceneSmoke, TilesSpriteWidgetAndOutlinedTextReachTheScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const testsupport::WindowTestEnv env;
  eng::App app("engine scene", eng::ContextOptions{});
  ASSERT_TRUE(app.ok());
  auto& ctx = app.ctx();
  auto* screen = ctx.tree().change_screen_now(std::make_unique<eng::Node>("Scene"));

  auto* ground = screen->make_child<eng::TileLayer>(
      "Ground", world_model::make_ground_tile_set(std::make_shared<eng::Texture>(world_model::draw_tile_atlas())));
  using namespace world_model;
  for (int x = -10; x <= 10; ++x) {
    ground->set_cell({x, 0}, SRC, T_SURFACE_VARIANTS[0]);
    for (int y = 1; y < 4; ++y) ground->set_cell({x, y}, SRC, T_MID);
    for (int y = 4; y < 7; ++y) ground->set_cell({x, y}, SRC, (x + y) % 5 == 0 ? T_COALSTONE : T_STONE);
  }
  auto* sprite = screen->make_child<eng::AnimatedSprite>("Walker");
  sprite->frames = square_walk();
  sprite->position = {0, -48};
  sprite->play("walk");
  auto* cam = screen->make_child<eng::Camera>("Cam");
  cam->position = {0, 100};
  cam->set_enabled(true);

  auto* hud = screen->make_child<eng::ScreenLayer>("Hud", 10, false);
  auto* button = hud->make_child<eng::Button>("Play", "Play");
  button->set_rect({1000, 40, 220, 64});
  hud->make_child<Caption>("Caption");
  ctx.viewport().clear_color = {0.45f, 0.7f, 0.95f, 1};

  eng::Image shot;
  std::set<int> frames_seen;
  for (int i = 0; i < 20; ++i) {
    ctx.frame(1.0 / 60);
    frames_seen.insert(sprite->frame);
    if (i == 19) shot = ctx.renderer().capture();
    ctx.renderer().present();
  }
  std::filesystem::create_directories(VORBLE_ARTIFACTS);
  eng::save_png(shot, std::filesystem::path(VORBLE_ARTIFACTS) / "engine_scene.png");

  ASSERT_EQ(shot.width(), 1280);
  ASSERT_EQ(shot.height(), 720);
  std::set<uint32_t> colours(shot.pixels().begin(), shot.pixels().end());
  EXPECT_GE(colours.size(), 12u);
  EXPECT_GE(frames_seen.size(), 3u);  // the walk cycle advanced
  // The tiles fill the lower part of the view; the sky shows above them.
  EXPECT_NE(shot.get(640, 650), shot.get(640, 20));
  // The sprite sits at the view's centre column above the ground.
  eng::Color body = shot.get(645, 200);
  EXPECT_GT(body.r, 0.7f);
  EXPECT_LT(body.g, 0.4f);
}

}  // namespace
