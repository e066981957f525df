// The SDL backend in this process: colours, texture upload and flips, outlined text and the capture.
#include <gtest/gtest.h>

#include <cstdlib>

#include <optional>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/sdl_renderer.hpp"
#include "engine/render/viewport.hpp"
#include "support/test_support.hpp"

namespace {

using eng::Color;
using eng::Image;

// Channels of only 0 or 1 come back from the capture without rounding, so pixels can be compared
// exactly.
const Color RED{1, 0, 0, 1}, GREEN{0, 1, 0, 1}, BLUE{0, 0, 1, 1}, YELLOW{1, 1, 0, 1};

// The places drawn here are the ones the tests probe, so moving a shape means moving its probes as
// well.
struct Painter : eng::Entity2D {
  std::shared_ptr<eng::Texture> tex;
  int extra_texts = 0;
  void draw(eng::DrawList& d) override {
    d.rect({10, 10, 20, 20}, RED);
    // Two by two texels over 40 pixels make blocks 20 wide, so the probes at 110 and 130 fall in
    // the middle of each block. The second copy is mirrored left to right, which swaps red and
    // green in its top row.
    d.texture(tex, {100, 100, 40, 40});
    d.texture(tex, {200, 100, 40, 40}, {}, {1, 1, 1, 1}, true);
    d.text_outlined(ctx().assets().default_font(), {300, 260}, "HHHH", 48, {1, 1, 1, 1}, 3, {0, 0, 0, 1});
    d.circle({600, 300}, 30, BLUE);
    // The number makes each label a different string, so each needs its own entry in the text
    // cache.
    for (int i = 0; i < extra_texts; ++i)
      d.text(nullptr, {0, 700}, "label " + std::to_string(i), 10, {1, 1, 1, 1});
  }
};

struct SdlRendererTest : ::testing::Test {
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    env.emplace();
    app = std::make_unique<eng::App>("renderer test", eng::ContextOptions{});
    ASSERT_TRUE(app->ok());
    // Four different corners, so a flip on either axis or a swapped colour channel would show.
    Image img(2, 2);
    img.set(0, 0, RED);
    img.set(1, 0, GREEN);
    img.set(0, 1, BLUE);
    img.set(1, 1, YELLOW);
    auto* screen = app->ctx().tree().change_screen_now(std::make_unique<eng::Node>("S"));
    painter = screen->make_child<eng::ScreenLayer>("Hud", 1, false)->make_child<Painter>();
    painter->tex = std::make_shared<eng::Texture>(img);
    app->ctx().viewport().clear_color = {0.2f, 0.2f, 0.2f, 1};
  }
  // Captures after drawing and before presenting, because the back buffer need not keep its
  // picture once presented.
  Image frame() {
    app->ctx().frame(1.0 / 60);
    Image shot = app->ctx().renderer().capture();
    app->ctx().renderer().present();
    return shot;
  }
  std::optional<testsupport::WindowTestEnv> env;  // outlives the window
  std::unique_ptr<eng::App> app;
  Painter* painter = nullptr;
};

TEST_F(SdlRendererTest, DrawsColoursTexturesFlipsAndOutlinedText) {
  Image shot = frame();
  ASSERT_EQ(shot.width(), 1280);
  ASSERT_EQ(shot.height(), 720);
  EXPECT_EQ(shot.get(20, 20), RED);
  // The clear colour's 0.2 becomes 0.2 × 255 = 51.
  EXPECT_EQ(shot.get(0, 0), Color::rgb8(51, 51, 51));
  struct Probe {
    int x, y;
    Color want;
  };
  for (Probe p : {Probe{110, 110, RED}, Probe{130, 110, GREEN}, Probe{110, 130, BLUE}, Probe{130, 130, YELLOW},
                  Probe{210, 110, GREEN}, Probe{230, 110, RED}, Probe{600, 300, BLUE}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(shot.get(p.x, p.y), p.want);
  }
  // Glyph shapes depend on the font and their edges are blended, so the test counts pure white and
  // pure black pixels around the text instead of probing single points.
  int white = 0, black = 0;
  for (int y = 200; y < 280; ++y)
    for (int x = 290; x < 460; ++x) {
      Color c = shot.get(x, y);
      white += c == Color(1, 1, 1, 1);
      black += c == Color(0, 0, 0, 1);
    }
  EXPECT_GT(white, 100);
  EXPECT_GT(black, 100);
}

// The first frame draws 100 more strings than the cache has entries, and its picture is not looked
// at. The second draws none of them and shows that the usual shapes and outlined text still come
// out after the overflow.
TEST_F(SdlRendererTest, MoreStringsThanTheTextCacheHoldsStillDraw) {
  painter->extra_texts = int(eng::SdlRenderer::TEXT_CACHE_ENTRIES) + 100;
  frame();
  painter->extra_texts = 0;
  Image shot = frame();
  EXPECT_EQ(shot.get(20, 20), RED);
  int white = 0;
  for (int y = 200; y < 280; ++y)
    for (int x = 290; x < 460; ++x) white += shot.get(x, y) == Color(1, 1, 1, 1);
  EXPECT_GT(white, 100);
}

}  // namespace
