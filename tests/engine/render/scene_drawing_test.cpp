// Drawing the tree: order by layer, z and tree order; the camera's world-to-screen mapping; transforms,
// modulate and the view tint as the recording renderer sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/render/parallax.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/view_tint.hpp"
#include "engine/render/viewport.hpp"
#include "support/test_support.hpp"

namespace {

using eng::Color;
using eng::Entity2D;
using eng::Rect2;
using eng::ScreenLayer;
using eng::Vec2;

// Draws a 10 × 10 box at its origin and its name as text, so records can be told apart.
struct Probe : Entity2D {
  explicit Probe(std::string n, int z = 0, Color c = {1, 1, 1, 1}) : Entity2D(std::move(n)), colour(c) {
    z_index = z;
  }
  // Box and text share one origin, layer and z, which is what box_of relies on to pair them.
  void draw(eng::DrawList& d) override {
    d.rect({0, 0, 10, 10}, colour);
    d.text(nullptr, {0, 0}, name(), 10, colour);
  }
  Color colour;
};

struct SceneDrawingTest : ::testing::Test {
  std::shared_ptr<eng::FakeClock> clock = std::make_shared<eng::FakeClock>();
  eng::Context ctx{testsupport::headless_options(clock)};
  eng::Node* screen = ctx.tree().change_screen_now(std::make_unique<eng::Node>("Screen"));

  // The cast is to a reference, so a context with another kind of renderer throws std::bad_cast
  // here instead of giving a null.
  const eng::NullRenderer& rec() { return dynamic_cast<eng::NullRenderer&>(ctx.renderer()); }
  // Keeps the order of the records, and each visible probe adds one text, so the result is the
  // drawing order of the probes.
  std::vector<std::string> drawn_names() {
    std::vector<std::string> out;
    for (const auto& r : rec().last_frame())
      if (r.kind == eng::DrawCommand::Kind::Text) out.push_back(r.text);
    return out;
  }
  // Finds a probe's box through its text: the first box with the layer, z and x of the first text
  // of that name. The y is left out because a text's box starts above its baseline, 8 px higher at
  // size 10. Probes that share layer, z and x cannot be told apart, so a test that asks for boxes
  // must place them differently. If nothing matches, the test is marked failed but goes on with an
  // empty record.
  eng::DrawRecord box_of(const std::string& name) {
    for (const auto& r : rec().last_frame())
      if (r.kind == eng::DrawCommand::Kind::Rect) {
        auto texts = rec().find_text(name);
        if (!texts.empty() && texts[0].layer == r.layer && texts[0].z == r.z &&
            texts[0].rect.position.x == r.rect.position.x)
          return r;
      }
    ADD_FAILURE() << "no box drawn for " << name;
    return {};
  }
  void frame() { ctx.frame(1.0 / 60); }
};

// Expected order: layer -5, then layer 0 by z (-3, -1, three probes at 0, then 1 and 5), then
// layer 10. Probes of equal z keep their tree order.
TEST_F(SceneDrawingTest, OrdersByLayerThenAbsoluteZThenTreeOrder) {
  screen->make_child<ScreenLayer>("Hud", 10, false)->make_child<Probe>("hud");
  screen->make_child<Probe>("w_z5", 5);
  auto* parent = screen->make_child<Probe>("w_first");
  parent->make_child<Probe>("w_child_relative", 1);
  auto* abs = parent->make_child<Probe>("w_child_absolute", -3);
  abs->z_relative = false;
  auto* grand = abs->make_child<Probe>("w_grandchild", 2);  // relative to its parent's absolute -3
  (void)grand;
  screen->make_child<Probe>("w_second");
  // A z of 100 does not lift the probe out of its layer, since layers are compared first.
  screen->make_child<ScreenLayer>("Sky", -5, false)->make_child<Probe>("sky", 100);
  // A screen layer numbered 0 is sorted together with the world: its probe comes after w_second by
  // tree order, yet before w_child_relative, whose z is 1.
  screen->make_child<ScreenLayer>("Zero", 0, true)->make_child<Probe>("layer0");
  frame();
  EXPECT_EQ(drawn_names(), (std::vector<std::string>{"sky", "w_child_absolute", "w_grandchild", "w_first",
                                                     "w_second", "layer0", "w_child_relative", "w_z5", "hud"}));
  auto huds = rec().find_text("hud");
  ASSERT_EQ(huds.size(), 1u);
  EXPECT_EQ(huds[0].layer, 10);
  // The grandchild's own 2 added to its parent's absolute -3.
  EXPECT_EQ(rec().find_text("w_grandchild")[0].z, -1);
}

TEST_F(SceneDrawingTest, HiddenEntitiesAndLayersHideTheirSubtrees) {
  auto* hidden = screen->make_child<Probe>("hidden");
  hidden->make_child<Probe>("under_hidden");
  hidden->visible = false;
  auto* layer = screen->make_child<ScreenLayer>("Off", 3, false);
  layer->make_child<Probe>("in_hidden_layer");
  layer->visible = false;
  screen->make_child<Probe>("shown");
  frame();
  EXPECT_EQ(drawn_names(), (std::vector<std::string>{"shown"}));
}

// The expected place is (world - centre) × zoom + (640, 360), the middle of the view. For zoom 2:
// (110 - 100) × 2 + 640 = 660 and (60 - 50) × 2 + 360 = 380, with the 10 px box drawn 20 px wide.
TEST_F(SceneDrawingTest, CameraMapsWorldToScreenWithZoom) {
  struct Case {
    const char* name;
    bool camera;
    Vec2 centre;
    Vec2 zoom;
    Vec2 world;
    Rect2 screen;
  };
  const Case cases[] = {
      {"no camera: the view centre is the origin", false, {}, {1, 1}, {0, 0}, {640, 360, 10, 10}},
      {"camera moved", true, {100, 50}, {1, 1}, {110, 60}, {650, 370, 10, 10}},
      {"zoom 2 magnifies", true, {100, 50}, {2, 2}, {110, 60}, {660, 380, 20, 20}},
      {"zoom 0.5 shows twice as far", true, {0, 0}, {0.5, 0.5}, {-200, 100}, {540, 410, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new screen for each case, so no camera or probe of the case before takes part.
    auto* s = ctx.tree().change_screen_now(std::make_unique<eng::Node>("S"));
    auto* p = s->make_child<Probe>("p");
    p->position = c.world;
    // This layer does not go through the camera, so its probe must stay at (5, 5) in each case.
    s->make_child<ScreenLayer>("Hud", 10, false)->make_child<Probe>("hud")->position = {5, 5};
    if (c.camera) {
      auto* cam = s->make_child<eng::Camera>();
      cam->position = c.centre;
      cam->zoom = c.zoom;
      cam->set_enabled(true);
    }
    frame();
    EXPECT_EQ(box_of("p").rect, c.screen);
    EXPECT_EQ(box_of("hud").rect, Rect2(5, 5, 10, 10));
    // The mapping back must undo the one used for drawing, so the box's screen corner leads to the
    // probe's world position again.
    Vec2 back = ctx.viewport().screen_to_world(c.screen.position);
    EXPECT_NEAR(back.x, c.world.x, 1e-9);
    EXPECT_NEAR(back.y, c.world.y, 1e-9);
  }
}

TEST_F(SceneDrawingTest, TheLastEnabledCameraIsCurrentAndDisablingHandsBack) {
  auto* a = screen->make_child<eng::Camera>("A");
  auto* b = screen->make_child<eng::Camera>("B");
  EXPECT_EQ(ctx.viewport().current_camera(), nullptr);
  b->set_enabled(true);
  // A comes first in the tree but is enabled last, which shows that the order of enabling decides.
  a->set_enabled(true);
  EXPECT_EQ(ctx.viewport().current_camera(), a);
  a->set_enabled(false);
  EXPECT_EQ(ctx.viewport().current_camera(), b);
  b->set_enabled(true);
  a->set_enabled(true);
  screen->remove_child(a);  // destroyed with the returned owner
  // Removing the current camera hands back to B just as disabling it does, so the viewport is not
  // left pointing at a destroyed node.
  EXPECT_EQ(ctx.viewport().current_camera(), b);
}

TEST_F(SceneDrawingTest, MouseWorldGoesThroughTheCamera) {
  auto* cam = screen->make_child<eng::Camera>();
  cam->position = {1000, 0};
  cam->zoom = {2, 2};
  cam->set_enabled(true);
  eng::InputEvent ev;
  ev.kind = eng::InputEvent::Kind::MouseMotion;
  // 100 px right of the view's middle, which at zoom 2 is 50 world units: 1000 + 50 = 1050.
  ev.position = {740, 360};
  ctx.input().inject(ev);
  frame();
  EXPECT_EQ(ctx.viewport().mouse_world(), Vec2(1050, 0));
  // At zoom 2 the view covers half its size in the world, 640 × 360, and reaches from 1000 - 320
  // and 0 - 180.
  EXPECT_EQ(cam->view_rect(), Rect2(680, -180, 640, 360));
}

TEST_F(SceneDrawingTest, CameraSmoothingLagsUntilReset) {
  auto* cam = screen->make_child<eng::Camera>();
  cam->smoothing = true;
  cam->smoothing_speed = 6;  // × 1/60 s: a tenth of the way per frame
  cam->set_enabled(true);
  // A frame at the origin before the move, so the smoothed centre starts from 0 and one frame
  // later is at a tenth of 100.
  frame();
  cam->position = {100, 0};
  frame();
  EXPECT_NEAR(cam->screen_center().x, 10, 1e-9);
  // Takes effect at once: the centre is read again without another frame.
  cam->reset_smoothing();
  EXPECT_EQ(cam->screen_center(), Vec2(100, 0));
}

TEST_F(SceneDrawingTest, ChildrenDrawThroughTheirParentsPositionScaleAndModulate) {
  auto* hud = screen->make_child<ScreenLayer>("Hud", 10, false);
  auto* parent = hud->make_child<Probe>("parent");
  parent->position = {10, 10};
  parent->scale = {2, 2};
  parent->modulate = {1, 0.5f, 1, 1};
  parent->self_modulate = {0, 1, 1, 1};  // the parent only
  auto* child = parent->add(std::make_unique<Probe>("child", 0, Color{1, 1, 0.5f, 1}));
  child->position = {5, 0};
  frame();
  auto c = box_of("child");
  // The parent's scale applies to the child's position as well as its size: 10 + 5 × 2 = 20
  // across, 10 down, and 10 × 2 = 20 px a side.
  EXPECT_EQ(c.rect, Rect2(20, 10, 20, 20));
  // The child's own colour times the parent's modulate. Had self_modulate been passed down too,
  // red would be 0.
  EXPECT_EQ(c.color, Color(1, 0.5f, 0.5f, 1));
  EXPECT_EQ(box_of("parent").color, Color(0, 0.5f, 1, 1));
}

// The probes are white, so the recorded colour is the tint itself where it applies and white where
// it does not.
TEST_F(SceneDrawingTest, ViewTintMultipliesItsLayerExceptUnshaded) {
  screen->make_child<eng::ViewTint>("Tint", Color{0.5f, 0.5f, 0.25f, 1});
  screen->make_child<Probe>("shaded");
  screen->make_child<Probe>("unshaded")->unshaded = true;
  screen->make_child<ScreenLayer>("Hud", 10, false)->make_child<Probe>("hud");
  frame();
  EXPECT_EQ(rec().find_text("shaded")[0].color, Color(0.5f, 0.5f, 0.25f, 1));
  EXPECT_EQ(rec().find_text("unshaded")[0].color, Color(1, 1, 1, 1));
  EXPECT_EQ(rec().find_text("hud")[0].color, Color(1, 1, 1, 1));
}

TEST_F(SceneDrawingTest, RecordsTextBoxesAfterAlignment) {
  // Aligns its text within a width of 200 px that starts at x = 100.
  struct Label : Entity2D {
    eng::HAlign align;
    explicit Label(eng::HAlign a) : Entity2D("Label"), align(a) {}
    void draw(eng::DrawList& d) override { d.text(nullptr, {100, 50}, "abcd", 20, {1, 1, 1, 1}, align, 200); }
  };
  struct Case {
    eng::HAlign align;
    double left;
  };
  // Metric font: 0.55 × 20 px per character, 44 px for "abcd"; ascent 16 px, height 24 px.
  for (Case c : {Case{eng::HAlign::Left, 100}, Case{eng::HAlign::Center, 178}, Case{eng::HAlign::Right, 256}}) {
    SCOPED_TRACE(int(c.align));
    auto* s = ctx.tree().change_screen_now(std::make_unique<eng::Node>("S"));
    s->make_child<ScreenLayer>("Hud", 1, false)->make_child<Label>(c.align);
    frame();
    auto t = rec().find_text("abcd");
    ASSERT_EQ(t.size(), 1u);
    // Centred, the 44 px text starts at 100 + (200 - 44) / 2 = 178; right aligned, at 100 + 200 -
    // 44 = 256. Its top is the baseline less the ascent, 50 - 16 = 34.
    EXPECT_NEAR(t[0].rect.position.x, c.left, 1e-9);
    EXPECT_NEAR(t[0].rect.position.y, 34, 1e-9);
    EXPECT_NEAR(t[0].rect.size.x, 44, 1e-9);
  }
}

TEST_F(SceneDrawingTest, EachFrameReplacesTheRecord) {
  auto* p = screen->make_child<Probe>("p");
  frame();
  frame();
  // One probe makes two records, a box and a text; four would mean that the first frame's were
  // kept.
  EXPECT_EQ(rec().last_frame().size(), 2u);
  p->visible = false;
  frame();
  EXPECT_TRUE(rec().last_frame().empty());
  // A frame in which nothing is visible still counts as drawn, unlike one with drawing switched
  // off.
  EXPECT_EQ(rec().frames_drawn(), 3u);
  ctx.viewport().set_drawing_enabled(false);
  frame();
  EXPECT_EQ(rec().frames_drawn(), 3u);
}

}  // namespace

namespace {

TEST_F(SceneDrawingTest, ParallaxLayersFollowTheCameraAtTheirFractionAndRepeatAcrossTheView) {
  auto* backdrop = screen->make_child<eng::ParallaxBackdrop>("Backdrop", -100);
  auto* far = backdrop->make_child<eng::ParallaxLayer>("Far");
  far->motion_scale = {0.1, 0};
  far->repeat_width = 300;
  far->make_child<Probe>("far")->position = {0, 20};
  auto* fixed = backdrop->make_child<eng::ParallaxLayer>("Fixed");
  fixed->motion_scale = {0, 0};
  // With a motion scale of 0 only this shift moves the layer, so its probe is drawn at 100 + 7 =
  // 107 wherever the camera is.
  fixed->scroll_offset = {7, 0};
  fixed->make_child<Probe>("fixed")->position = {100, 40};
  auto* cam = screen->make_child<eng::Camera>();
  cam->position = {1000, 5000};
  cam->set_enabled(true);
  frame();

  std::vector<double> xs;
  const double y0 = rec().find_text("fixed")[0].rect.position.y - 20;  // the probe's text sits 20 px higher
  for (const auto& r : rec().find_text("far")) {
    EXPECT_EQ(r.layer, -100);
    EXPECT_DOUBLE_EQ(r.rect.position.y, y0) << "no vertical motion at a vertical fraction of 0";
    xs.push_back(r.rect.position.x);
  }
  // The camera moved 1000 px right, the layer 100 px left, seen every 300 px from left of the view to past it.
  std::sort(xs.begin(), xs.end());
  // Copies at -100, 200, 500, 800, 1100 and 1400 are the fewest that reach from the left of the
  // view to past 1280.
  ASSERT_GE(xs.size(), 6u);
  EXPECT_LT(xs.front(), -100 + 1e-9);
  EXPECT_GT(xs.back(), 1280);
  // Each copy lies a whole number of repeats from -100. The 3000, ten repeats, leaves the
  // remainder alone but keeps fmod's argument positive for copies left of -100, as fmod takes the
  // sign of its argument.
  for (double x : xs) EXPECT_NEAR(std::fmod(x + 100 + 3000, 300.0), 0.0, 1e-9) << x;
  auto fixed_draws = rec().find_text("fixed");
  ASSERT_EQ(fixed_draws.size(), 1u) << "a layer without a repeat width draws once";
  EXPECT_DOUBLE_EQ(fixed_draws[0].rect.position.x, 107);

  cam->position = {1600, 0};
  frame();
  for (const auto& r : rec().find_text("far")) EXPECT_NEAR(std::fmod(r.rect.position.x + 160 + 3000, 300.0), 0.0, 1e-9);
  EXPECT_EQ(far->screen_offset({1600, 0}).x, -160);
  // -500 × 0.1 gives an offset of +50, which would leave a gap at the left; one repeat less is
  // -250. The -160 above is already negative and stays.
  EXPECT_EQ(far->screen_offset({-500, 0}).x, -250) << "a positive offset is brought back by whole repeats";
}

}  // namespace
