// Starts the real game as a phone through the test driver, creates a world and moves the player with fingers
// alone: one finger holds the stick's knob to the right while another taps the jump button, as a thumb on each
// side of the screen would. Reads back where the player went and keeps a capture of the HUD with the controls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "support/window_driver.hpp"

namespace {

constexpr int CLICK_FRAME = 20, TOUCH_FROM = 120, WALK_FOR = 30;
// The jump comes once the player has walked out from under the tree's leaves, which a jump would bump into.
constexpr int JUMP_AT = 185, JUMP_HOLD = 4, MID_JUMP = JUMP_AT + 12;
constexpr int RUN_AT = 240, RUN_FOR = 30, LIFT_AT = 280, LAST_FRAME = 340;
constexpr int STICK = 0, JUMP = 1;  // the fingers
constexpr double WALK_PX = 80;      // the knob past the dead zone but short of running
constexpr double RUN_PX = 147;      // the knob at the bar's end

// Where the world screen lays out the controls in a 1280 × 720 view: the stick 40 px from the bottom left corner
// (its bar's middle at half its 336 × 143.6 size), the jump button (128 px across) 40 px from the bottom right.
const eng::Vec2 BAR_MIDDLE{40 + 168, 720 - 40 - 71.8};
const eng::Vec2 JUMP_MIDDLE{1280 - 40 - 64, 720 - 40 - 64};
constexpr double KNOB_RADIUS = 48, JUMP_RADIUS = 64;  // the stick's knob, the button

double lum(const eng::Image& img, eng::Vec2 at) {
  const eng::Color c = img.get(int(std::lround(at.x)), int(std::lround(at.y)));
  return (c.r + c.g + c.b) / 3.0;
}

// The mean brightness on a circle: the controls' dark outlines make a ring darker than either side of it.
double ring(const eng::Image& img, eng::Vec2 centre, double r) {
  constexpr int N = 72;
  double sum = 0;
  for (int i = 0; i < N; ++i) {
    const double a = 2 * std::numbers::pi * i / N;
    sum += lum(img, centre + eng::Vec2{std::cos(a), std::sin(a)} * r);
  }
  return sum / N;
}

bool outlined_disc_at(const eng::Image& img, eng::Vec2 centre, double r) {
  const double inside = ring(img, centre, r - 8), edge = ring(img, centre, r + 1), outside = ring(img, centre, r + 8);
  std::printf("disc at %.1f, %.1f radius %.0f: inside %.3f, outline %.3f, outside %.3f\n", centre.x, centre.y, r,
              inside, edge, outside);
  // The outline is translucent: over dark soil it stands out less from what lies outside it than from the
  // knob's light face.
  return edge < inside - 0.08 && edge < outside - 0.05;
}

TEST(TouchControlsSmoke, AFingerOnTheStickWalksThePlayerWhileAnotherOnTheJumpButtonJumps) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  testsupport::DriverRun run(testsupport::fresh_folder(VORBLE_ARTIFACTS, "touch_controls"));
  run.entropy_seed = 6;  // the same new world every run, flat for a few cells right of the spawn
  run.env.emplace_back("VORBLE_PLATFORM", "mobile");
  auto& s = run.script;
  s.click(CLICK_FRAME, "CreateBtn").report_player(TOUCH_FROM);
  s.touch_down_on(TOUCH_FROM, STICK, "VirtualStick", {WALK_PX, 0}).report_player(TOUCH_FROM + WALK_FOR);
  // A second finger taps the jump button while the first keeps the knob to the right.
  s.report_player(JUMP_AT).touch_down_on(JUMP_AT, JUMP, "JumpButton").touch_up_on(JUMP_AT + JUMP_HOLD, JUMP, "JumpButton");
  s.report_player(MID_JUMP).shot(MID_JUMP, "touch_hud.png");
  // The stick's finger slides to the bar's end: running.
  s.report_player(RUN_AT).touch_move_on(RUN_AT, STICK, "VirtualStick", {RUN_PX, 0}).report_player(RUN_AT + RUN_FOR);
  s.touch_up_on(LIFT_AT, STICK, "VirtualStick", {RUN_PX, 0});
  s.report_player(LIFT_AT + 30).report_player(LAST_FRAME).quit(LAST_FRAME);

  const testsupport::DriverResult r = testsupport::run_driver(run);
  const std::string& log = r.log;
  ASSERT_EQ(r.exit_code, 0) << log;
  EXPECT_EQ(log.find("no widget named"), std::string::npos) << log;
  const auto start = r.player_report(TOUCH_FROM), walked = r.player_report(TOUCH_FROM + WALK_FOR),
             before_jump = r.player_report(JUMP_AT),
             jumping = r.player_report(MID_JUMP), before_run = r.player_report(RUN_AT),
             running = r.player_report(RUN_AT + RUN_FOR), lifted = r.player_report(LIFT_AT + 30),
             end = r.player_report(LAST_FRAME);
  ASSERT_TRUE(start && walked && before_jump && jumping && before_run && running && lifted && end) << log;
  EXPECT_TRUE(start->on_floor) << "the player had not landed before the touches\n" << log;

  // The stick alone: half a second of walking at 200 px/s, on the floor.
  EXPECT_GT(walked->x, start->x + 70) << log;
  EXPECT_LT(walked->x, start->x + 130) << "walking, not running\n" << log;
  EXPECT_TRUE(walked->on_floor) << log;
  // The jump button with the stick held: up in the air and still going right.
  EXPECT_TRUE(before_jump->on_floor) << log;
  EXPECT_FALSE(jumping->on_floor) << log;
  EXPECT_LT(jumping->y, before_jump->y - 60) << "no jump\n" << log;
  EXPECT_GT(jumping->x, before_jump->x + 25) << "the walk stopped when the second finger landed\n" << log;
  // The knob at the bar's end runs: half a second at up to 500 px/s.
  EXPECT_GT(running->x, before_run->x + 170) << log;
  // The stick let go: the player stops where it is.
  EXPECT_NEAR(end->x, lifted->x, 1) << log;

  // The capture: the stick's bar and knob at the bottom left, the knob pushed right of the bar's middle, and
  // the jump button at the bottom right.
  auto img = r.shot("touch_hud.png");
  ASSERT_TRUE(img) << "no capture in " << r.folder;
  ASSERT_EQ(img->width(), 1280);
  ASSERT_EQ(img->height(), 720);
  EXPECT_TRUE(outlined_disc_at(*img, BAR_MIDDLE + eng::Vec2{WALK_PX, 0}, KNOB_RADIUS)) << "no knob where the finger is";
  EXPECT_FALSE(outlined_disc_at(*img, BAR_MIDDLE, KNOB_RADIUS)) << "the knob still rests in the bar's middle";
  // The jump button's arrow, near-opaque white in its middle, against the button's translucent face beside it.
  const double arrow = lum(*img, JUMP_MIDDLE), face_left = lum(*img, JUMP_MIDDLE - eng::Vec2{0.75 * JUMP_RADIUS, 0}),
               face_right = lum(*img, JUMP_MIDDLE + eng::Vec2{0.75 * JUMP_RADIUS, 0});
  EXPECT_GT(arrow, 0.85) << "no jump button";
  EXPECT_LT(std::max(face_left, face_right), arrow - 0.15) << "no jump button";
}

}  // namespace
