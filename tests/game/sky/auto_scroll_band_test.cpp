// The auto-scrolling band: its fit over the view from the top-left corner with its bleed and bottom offset, its
// sideways scroll on whole pixels, and a new layout when the view's size or the camera's zoom changes.
#include "game/sky/auto_scroll_band.hpp"

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/testing/harness.hpp"
#include "game/sky/parallax_background.hpp"

namespace {

using eng::testkit::Harness;
using eng::testkit::Instance;
using game::AutoScrollBand;

constexpr double DT = 1.0 / 64;

// The band on a parallax backdrop (a screen-fixed layer) or on a layer that follows the camera, zoomed by 2.
Harness::Opts opts(bool on_camera_layer) {
  Harness::Opts o;
  o.dt = DT;
  o.screen = [on_camera_layer](eng::Context& ctx) {
    game::register_backdrop_art(ctx.assets().catalog());
    auto screen = std::make_unique<eng::Node>("WorldScreen");
    if (on_camera_layer)
      screen->make_child<eng::ScreenLayer>("World", 0, true)->make_child<AutoScrollBand>();
    else
      screen->make_child<eng::ParallaxBackdrop>()->make_child<AutoScrollBand>();
    auto* cam = screen->make_child<eng::Camera>("Camera");
    cam->zoom = {2, 2};
    cam->set_enabled(true);
    return screen;
  };
  return o;
}

AutoScrollBand& band(Instance& i) { return *dynamic_cast<AutoScrollBand*>(i.tree().root().find_named_anywhere("parallax")); }

void use_texture(AutoScrollBand& b, int w, int h) { b.mountain()->texture = std::make_shared<eng::Texture>(eng::Image(w, h)); }

TEST(AutoScrollBand, ItCoversTheViewFromItsTopLeftCornerWithBleedAndReachesBelowByTheOffset) {
  Harness h(opts(false));
  Instance& i = h.add_instance("solo");
  h.frame();
  AutoScrollBand& b = band(i);
  ASSERT_TRUE(b.mountain()->texture) << "the mountain picture by default";
  EXPECT_FALSE(b.mountain()->centered);
  struct Case {
    eng::Vec2i view;
    int tw, th;
    double scale, drawn_w, y;
  } cases[] = {
      // 404 x 304 to cover: the height decides, 3.04; drawn 608 x 304; y = -2 + (300 - 304) + 200.
      {{400, 300}, 200, 100, 3.04, 608, 194},
      // 1284 x 724: the width decides, 6.42; drawn 1284 x 1284 (whole pixels up); y = -2 + (720 - 1284) + 200.
      {{1280, 720}, 200, 200, 6.42, 1284, -366},
      // A fraction of a pixel is raised: 101 x 101 to cover a 97 x 97 view; 101 / 3 scale, drawn 101 x 101.
      {{97, 97}, 3, 3, 101 / 3.0, 101, -2 + (97 - 101) + 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view.x << " x " << c.view.y);
    i.ctx->viewport().set_size(c.view);
    use_texture(b, c.tw, c.th);
    b._layout_band();
    EXPECT_NEAR(b.mountain()->scale.x, c.scale, 1e-12);
    EXPECT_NEAR(b.mountain()->scale.y, c.scale, 1e-12);
    EXPECT_DOUBLE_EQ(b.repeat_width, c.drawn_w);
    EXPECT_DOUBLE_EQ(b.mountain()->position.x, -2);
    EXPECT_DOUBLE_EQ(b.mountain()->position.y, c.y);
  }
  // Without a picture, or with an empty one, nothing moves.
  const eng::Vec2 kept = b.mountain()->position;
  use_texture(b, 0, 10);
  i.ctx->viewport().set_size({640, 480});
  b._layout_band();
  b.mountain()->texture.reset();
  b._layout_band();
  EXPECT_EQ(b.mountain()->position, kept);
  EXPECT_DOUBLE_EQ(b.repeat_width, 101);
}

TEST(AutoScrollBand, ItScrollsOnItsOwnAtItsSpeedTimesTheMotionFractionOnWholePixels) {
  Harness h(opts(false));
  Instance& i = h.add_instance("solo");
  h.frame();
  AutoScrollBand& b = band(i);
  b.motion_scale = {0.5, 1};
  const eng::Vec2 start = b.scroll_offset;
  h.frames(64);  // one second
  EXPECT_NEAR(b.scroll_offset.x - start.x, 100, 1e-9);
  EXPECT_NEAR(b.scroll_offset.y - start.y, 0, 1e-9);
  // Drawn on whole pixels, cut down toward negative infinity.
  b.repeat_width = 0;
  b.scroll_offset = {10.75, -3.25};
  EXPECT_EQ(b.screen_offset({0, 0}), (eng::Vec2{10, -4}));
  b.snap_to_pixels = false;
  EXPECT_EQ(b.screen_offset({0, 0}), (eng::Vec2{10.75, -3.25}));
}

TEST(AutoScrollBand, ANewViewSizeOrCameraZoomLaysItOutAgain) {
  // Screen-fixed, the zoom is 1 whatever the camera; on a layer that follows the camera its zoom of 2 widens what
  // the band covers to 804 x 604.
  struct Case {
    bool on_camera_layer;
    double zoom, scale, y;
  } cases[] = {{false, 1, 3.04, -2 + (300 - 304) + 200}, {true, 2, 6.04, -2 + (600 - 604) + 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on_camera_layer ? "on a camera layer" : "screen-fixed");
    Harness h(opts(c.on_camera_layer));
    Instance& i = h.add_instance("solo");
    h.frame();
    AutoScrollBand& b = band(i);
    use_texture(b, 200, 100);
    i.ctx->viewport().set_size({400, 300});
    h.frame();
    EXPECT_EQ(b.last_view_size(), (eng::Vec2{400, 300}));
    EXPECT_EQ(b.last_zoom(), (eng::Vec2{c.zoom, c.zoom}));
    EXPECT_NEAR(b.mountain()->scale.x, c.scale, 1e-12);
    EXPECT_DOUBLE_EQ(b.mountain()->position.y, c.y);
    // A change of the camera's zoom alone lays it out again where the zoom counts.
    if (!c.on_camera_layer) continue;
    dynamic_cast<eng::Camera*>(i.tree().root().find_named_anywhere("Camera"))->zoom = {1, 1};
    h.frame();
    EXPECT_EQ(b.last_zoom(), (eng::Vec2{1, 1}));
    EXPECT_NEAR(b.mountain()->scale.x, 3.04, 1e-12);
  }
}

}  // namespace
