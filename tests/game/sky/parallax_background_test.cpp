// The scenery backdrop: the fit of its sprites to the view, the biome's kind with its cross-fade, and the night.
#include "game/sky/parallax_background.hpp"

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/render/viewport.hpp"
#include "engine/testing/harness.hpp"

namespace {

using eng::testkit::Harness;
using eng::testkit::Instance;
using game::ParallaxBackground;

constexpr double DT = 1.0 / 64;
constexpr const char* LAYERS[] = {"Far", "Near"};

std::unique_ptr<eng::Node> backdrop_screen(eng::Context& ctx) {
  game::register_backdrop_art(ctx.assets().catalog());
  auto screen = std::make_unique<eng::Node>("WorldScreen");
  screen->make_child<ParallaxBackground>();
  return screen;
}

Harness::Opts opts() {
  Harness::Opts o;
  o.dt = DT;
  o.screen = backdrop_screen;
  return o;
}

ParallaxBackground& bg(Instance& i) { return *i.tree().first_in_role_as<ParallaxBackground>("parallax_biome"); }
// The alphas of mountains, redwoods and vorble, the same on both layers.
std::array<float, 3> alphas(Instance& i) {
  std::array<float, 3> out{};
  const char* kinds[] = {"Mountain", "RedwoodTreeLayer", "Vorble"};
  for (size_t k = 0; k < 3; ++k) {
    out[k] = bg(i).sprite("Far", kinds[k])->modulate.a;
    EXPECT_EQ(bg(i).sprite("Near", kinds[k])->modulate.a, out[k]) << kinds[k];
  }
  return out;
}

TEST(ParallaxBackground, SpritesCoverTheViewWithOverscanAndTheLayerRepeatsAtTheirWidth) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  h.frame();
  EXPECT_EQ(bg(i).name(), "parallax_background");
  // The view of 400 x 300 pixels with a texture of 200 x 100 pixels.
  i.ctx->viewport().set_size({400, 300});
  eng::Sprite* far = bg(i).sprite("Far", "Mountain");
  far->texture = std::make_shared<eng::Texture>(eng::Image(200, 100));
  for (const char* k : {"RedwoodTreeLayer", "Vorble"}) bg(i).sprite("Far", k)->texture = far->texture;
  bg(i)._setup_layers();
  EXPECT_DOUBLE_EQ(far->scale.x, 3.75);
  EXPECT_DOUBLE_EQ(far->scale.y, 3.75);
  EXPECT_DOUBLE_EQ(bg(i).layer("Far")->repeat_width, 750);
  EXPECT_TRUE(far->centered);
  EXPECT_EQ(far->z_index, -100);
  EXPECT_FALSE(far->z_relative);
  // Pinned from the bottom, every sprite stands that far above the view's bottom edge.
  bg(i).pin_from_bottom_px = 40;
  bg(i)._setup_layers();
  EXPECT_DOUBLE_EQ(far->position.y, 260);
  // Each layer follows its own fraction of the camera's sideways motion only.
  EXPECT_LT(bg(i).layer("Far")->motion_scale.x, bg(i).layer("Near")->motion_scale.x);
  EXPECT_EQ(bg(i).layer("Near")->motion_scale.y, 0);
}

TEST(ParallaxBackground, ABiomeChangeCrossFadesBothLayersInAThirdOfASecond) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  h.frame();
  EXPECT_EQ(alphas(i), (std::array<float, 3>{1, 0, 0})) << "mountains at start";
  bg(i).set_redwoods_enabled(true);
  h.frames(11);  // 0.17 s: about half way
  auto mid = alphas(i);
  EXPECT_GT(mid[0], 0.3f);
  EXPECT_LT(mid[0], 0.7f);
  EXPECT_NEAR(mid[0] + mid[1], 1.0f, 1e-5);
  h.frames(12);
  EXPECT_EQ(alphas(i), (std::array<float, 3>{0, 1, 0}));

  // From the forest straight into vorbleland in one frame: the second call takes over the fade.
  bg(i).set_redwoods_enabled(false);
  bg(i).set_vorble_enabled(true);
  h.frames(23);
  EXPECT_EQ(alphas(i), (std::array<float, 3>{0, 0, 1}));

  // Between two biomes that are neither, nothing changes; instant sets at once.
  bg(i).set_vorble_enabled(false, true);
  EXPECT_EQ(alphas(i), (std::array<float, 3>{1, 0, 0}));
  bg(i).set_vorble_enabled(false);
  bg(i).set_redwoods_enabled(false);
  h.frames(5);
  EXPECT_EQ(alphas(i), (std::array<float, 3>{1, 0, 0}));
}

TEST(ParallaxBackground, AtNightEverySpriteTakesTheNightGreyWithItsAlphaKept) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  h.frame();
  for (double a : {0.0, 0.5, 1.0}) {
    bg(i).set_brightness_factor(a);
    const float v = float(148.0 / 255.0 + (1 - 148.0 / 255.0) * a);
    for (const char* l : LAYERS)
      for (const char* k : {"Mountain", "RedwoodTreeLayer", "Vorble"}) {
        const eng::Color c = bg(i).sprite(l, k)->modulate;
        EXPECT_FLOAT_EQ(c.r, v);
        EXPECT_FLOAT_EQ(c.g, v);
        EXPECT_FLOAT_EQ(c.b, v);
        EXPECT_EQ(c.a, std::string(k) == "Mountain" ? 1.0f : 0.0f);
      }
  }
}

}  // namespace
