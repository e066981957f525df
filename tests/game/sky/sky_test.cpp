// The sky object on one machine: the clock's start, the sky pictures and tint by day phase and biome,
// the evil-forest overlay, the space fade and the fit to the view.
#include "game/sky/sky.hpp"

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/testing/harness.hpp"

namespace {

using eng::testkit::Harness;
using eng::testkit::Instance;
using game::Sky;

// Drives a real Sky through the test harness on one instance and reads its results off the
// sprites, the tint and the recorded backdrop factor. The screen factory builds the nodes that the
// sky writes to and hands it references to the overlay and tint. Tests run one frame first, then
// move the cycle by rewriting the sky's epoch and running another frame, because the day-phase
// values are read after a frame. Biome flags and space progress are set directly on the sky; the
// overlay fade then needs frames to advance, while the day variant and space alpha change within
// the call.
class FakeBackdrop final : public eng::Node, public game::BrightnessTarget {
 public:
  FakeBackdrop() : eng::Node("Backdrop") {}
  void enter_tree() override { join_role("parallax_biome"); }
  void set_brightness_factor(double a) override { last = a; }
  // Starts outside the 0 to 1 range of day factors, so the night case, which expects 0, cannot
  // pass unless the sky has really called the setter.
  double last = -1;
};

// The sky's part of the world screen: its layer, the HUD overlay and the world's tint.
std::unique_ptr<eng::Node> sky_screen(eng::Context& ctx) {
  game::register_sky_art(ctx.assets().catalog());
  auto screen = std::make_unique<eng::Node>("WorldScreen");
  auto* hud = screen->make_child<eng::ScreenLayer>("HUD", 10, false);
  auto* layer = screen->make_child<eng::ScreenLayer>("SkyLayer", -10, false);
  auto* sky = layer->make_child<Sky>();
  // The overlay hangs under the HUD layer at 10 while the sky sits in the layer at -10, so the sky
  // reaches it only through this reference.
  sky->blacker = hud->make_child<eng::Sprite>("Blacker")->ref_as<eng::Sprite>();
  sky->tint = screen->make_child<eng::ViewTint>("WorldTint")->ref_as<eng::ViewTint>();
  screen->make_child<FakeBackdrop>();
  return screen;
}

constexpr double DT = 1.0 / 64;  // exact in binary, so a cycle position set ahead of a frame lands exactly

Harness::Opts opts() {
  Harness::Opts o;
  o.dt = DT;
  o.screen = sky_screen;
  return o;
}

Sky& sky_of(Instance& i) { return *i.tree().first_in_role_as<Sky>("daynight"); }
double alpha_of(Instance& i, const char* name) { return sky_of(i).sprite(name)->modulate.a; }

// Puts the cycle at t seconds and runs one frame.
void at_t(Harness& h, Instance& i, double t) {
  // The frame moves the clock on by DT before the position is checked, so the epoch is set DT
  // later to make up for it. For t = 290 the epoch lies 290 - 1/64 s before now, and after the
  // frame the cycle stands at 290.
  sky_of(i)._epoch_unix_s = i.ctx->clock().unix_seconds() + DT - t;
  h.frame();
}

TEST(Sky, AHostStartsAtTheBeginningOfADayAndJoinsBothRoles) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  h.frame();
  Sky& s = sky_of(i);
  EXPECT_EQ(i.tree().first_in_role("sky_cycle"), &s);
  // The epoch was taken from the clock as it stood before the first frame's step, which is why the
  // cycle already reads DT and not 0.
  EXPECT_NEAR(s._epoch_unix_s, i.ctx->clock().unix_seconds() - DT, 1e-6);
  EXPECT_NEAR(s.cycle_t(), DT, 1e-6);
  EXPECT_FALSE(s.is_night_now);
  EXPECT_EQ(s._last_day_alpha, 1.0);
  EXPECT_EQ(s.tint->color, (eng::Color{1, 1, 1, 1}));
}

TEST(Sky, PicturesTintAndBackdropFollowTheDayPhase) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  h.frame();
  struct Case {
    double t, day;
    bool night;
  };
  // Day light falls from 1/2 at 285 to 1/3 at 290, and is back at 1/2 by 585. The night flag does
  // not follow from the light alone: 285 and 585 both give 0.5, but only the second counts as
  // night.
  for (const Case& c : {Case{10, 1, false}, Case{285, 0.5, false}, Case{290, 1.0 / 3, false},
                        Case{400, 0, true}, Case{585, 0.5, true}}) {
    SCOPED_TRACE(c.t);
    at_t(h, i, c.t);
    Sky& s = sky_of(i);
    EXPECT_NEAR(s.cycle_t(), c.t, 1e-4);
    EXPECT_EQ(s.is_night_now, c.night);
    // The night picture stays opaque in every phase; dusk and dawn come from changing the alpha of
    // the day picture alone.
    EXPECT_EQ(alpha_of(i, "NightSky"), 1.0f);
    EXPECT_NEAR(alpha_of(i, "DaySky"), c.day, 1e-4);
    EXPECT_EQ(alpha_of(i, "EvilSky"), 0.0f);
    EXPECT_EQ(alpha_of(i, "VorbleSky"), 0.0f);
    // The tint runs from 148/255 at full night to 1 at full day. At t = 290 the day factor is 1/3,
    // so each channel is (148 + 107/3) / 255, about 0.720.
    const double v = 148.0 / 255.0 + (1 - 148.0 / 255.0) * c.day;
    EXPECT_NEAR(s.tint->color.r, v, 1e-4);
    EXPECT_EQ(s.tint->color.r, s.tint->color.b);
    EXPECT_EQ(s.tint->color.a, 1.0f);
    auto* backdrop = i.tree().first_in_role_as<FakeBackdrop>("parallax_biome");
    EXPECT_NEAR(backdrop->last, c.day, 1e-4);
  }
}

TEST(Sky, TheBiomePicksTheDaySkyWithVorbleOverEvil) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  h.frame();
  struct Case {
    bool evil, vorble;
    double t;
    double day, ev, vo;
  };
  // The chosen day picture takes the whole day alpha and the other two stay at 0. At 290 the evil
  // sky therefore shows 1/3, and at 400 even a chosen biome shows nothing. Both flags are set in
  // every case, so none is left over from the case before.
  const Case cases[] = {
      {false, false, 10, 1, 0, 0},      {true, false, 10, 0, 1, 0},  {false, true, 10, 0, 0, 1},
      {true, true, 10, 0, 0, 1},        {true, false, 290, 0, 1.0 / 3, 0}, {true, true, 400, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.evil << c.vorble << " t=" << c.t);
    sky_of(i).set_in_evil_forest(c.evil);
    sky_of(i).set_in_vorble_biome(c.vorble);
    at_t(h, i, c.t);
    EXPECT_NEAR(alpha_of(i, "DaySky"), c.day, 1e-4);
    EXPECT_NEAR(alpha_of(i, "EvilSky"), c.ev, 1e-4);
    EXPECT_NEAR(alpha_of(i, "VorbleSky"), c.vo, 1e-4);
    EXPECT_EQ(alpha_of(i, "NightSky"), 1.0f);
  }
}

TEST(Sky, TheEvilForestOverlayFadesInAndOutOverTheFadeTime) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  h.frame();
  Sky& s = sky_of(i);
  eng::Sprite* b = s.blacker.get();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->modulate.a, 0.0f);
  s.set_in_evil_forest(true);
  EXPECT_EQ(s.day_variant(), game::DayVariant::EVIL) << "the day sky changes at once";
  h.frames(13);  // 0.2 s: half way along the ease
  EXPECT_GT(b->modulate.a, 0.2f);
  EXPECT_LT(b->modulate.a, 0.8f);
  // With the 13 frames before, 33 frames or about 0.52 s have passed, enough for the fade to
  // finish. The looser bounds at 13 frames leave room for the shape of the ease.
  h.frames(20);
  EXPECT_FLOAT_EQ(b->modulate.a, 1.0f);
  s.set_in_evil_forest(true);  // the same flag again repeats the fade to where it stands
  h.frames(30);
  EXPECT_FLOAT_EQ(b->modulate.a, 1.0f);
  s.set_in_evil_forest(false);
  h.frames(13);
  EXPECT_GT(b->modulate.a, 0.2f);
  EXPECT_LT(b->modulate.a, 0.8f);
  s.set_in_vorble_biome(true);  // leaving into vorbleland: the fade runs on, the vorble sky shows
  h.frames(20);
  EXPECT_FLOAT_EQ(b->modulate.a, 0.0f);
  EXPECT_EQ(s.day_variant(), game::DayVariant::VORBLE);
}

TEST(Sky, SpaceSkyFadesInWithHeightByDayAndByNight) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  h.frame();
  Sky& s = sky_of(i);
  for (double t : {10.0, 400.0}) {
    SCOPED_TRACE(t);
    at_t(h, i, t);
    // The two values bracket the visibility threshold, which lies above 0.0183 and no higher than
    // 0.0185.
    s.set_space_progress(0.0183);
    EXPECT_FALSE(s.space_visible());
    s.set_space_progress(0.0185);
    EXPECT_TRUE(s.space_visible());
    s.set_space_progress(0.5);
    EXPECT_NEAR(alpha_of(i, "SpaceSky"), 0.5, 1e-6);
    // Progress above 1 is clamped, both in the stored value and in the sprite's alpha.
    s.set_space_progress(7);
    EXPECT_EQ(s.space_progress(), 1.0);
    EXPECT_EQ(alpha_of(i, "SpaceSky"), 1.0f);
    h.frame();
    EXPECT_EQ(alpha_of(i, "SpaceSky"), 1.0f) << "the clock leaves the space sky alone";
    s.set_space_progress(0);
    EXPECT_FALSE(s.space_visible());
  }
}

TEST(Sky, TheProgressTraceIsWrittenEveryFifteenthCallWhenAskedFor) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  h.frame();
  Sky& s = sky_of(i);
  s.debug_print_space = true;
  for (int k = 0; k < 30; ++k) s.set_space_progress(0.25);
  int n = 0;
  // Each comparison adds 1 or 0, so other log lines don't disturb the count. Thirty calls at one
  // line per fifteen give 2.
  for (const auto& l : i.ctx->log().lines()) n += l.text == "sky.set_space_progress(0.250)";
  EXPECT_EQ(n, 2);
}

TEST(Sky, CycleLengthHasAFloorAndANonPositiveLengthFreezesTheClock) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  h.frame();
  Sky& s = sky_of(i);
  s.set_cycle_length(0);
  EXPECT_DOUBLE_EQ(s.cycle_length_sec, 0.1);
  s.set_cycle_length(600);
  at_t(h, i, 290);
  // Writing the field directly goes round the floor of 0.1 that the setter applies. The next at_t
  // moves the epoch to position 10, yet the light stays at 1/3 and the position at 290, the last
  // values before the freeze.
  s.cycle_length_sec = 0;
  at_t(h, i, 10);
  EXPECT_NEAR(s._last_day_alpha, 1.0 / 3, 1e-4);
  EXPECT_NEAR(s.cycle_t(), 290, 1e-4);
}

TEST(Sky, PicturesCoverTheViewAndRescaleOnlyWithItsSize) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  h.frame();
  Sky& s = sky_of(i);
  const eng::Vec2 view = i.ctx->viewport().size().to_vec2();
  EXPECT_EQ(s.position, view * 0.5);
  // ASSERT_TRUE returns from this lambda only, so after a missing texture the rest of the test
  // still runs.
  auto expect_cover = [&](eng::Vec2 v, bool reaches_every_edge) {
    for (const char* name : {"NightSky", "DaySky", "EvilSky", "VorbleSky", "SpaceSky"}) {
      SCOPED_TRACE(name);
      eng::Sprite* sp = s.sprite(name);
      ASSERT_TRUE(sp->texture);
      // The larger of the two ratios wins, so the picture covers both axes without being
      // stretched. A 1280x720 view and a 1000x500 picture would give max(2.48, 3.84) * 1.4 =
      // 5.376.
      const double want = std::max((v.x + 1200) / sp->texture->width(), (v.y + 1200) / sp->texture->height()) * 1.4;
      EXPECT_NEAR(sp->scale.x, want, 1e-9);
      // Half a view right of and below the sky, which sits at the view's centre.
      EXPECT_EQ(sp->position, v * 0.5);
      EXPECT_FALSE(sp->z_relative);
      // Half a picture is sure to span only 0.7 * (view + 1200), which reaches a full view up to
      // 2800 pixels. For a width of 4000 that is 3640, so the large view skips the edge checks.
      if (!reaches_every_edge) continue;
      // Its centre on the view's bottom right corner, the picture still reaches past the top left one.
      EXPECT_GE(sp->scale.x * sp->texture->width() / 2, v.x);
      EXPECT_GE(sp->scale.y * sp->texture->height() / 2, v.y);
    }
    EXPECT_EQ(s.blacker->position, v * 0.5);
  };
  expect_cover(view, true);
  EXPECT_EQ(s.sprite("SpaceSky")->z_index, -1);
  EXPECT_EQ(s.sprite("NightSky")->z_index, -2);
  i.ctx->viewport().set_size({4000, 3000});
  h.frame();
  expect_cover({4000, 3000}, false);
  EXPECT_EQ(s.position, (eng::Vec2{2000, 1500}));
}

}  // namespace
