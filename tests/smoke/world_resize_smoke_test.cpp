// The real game through the test driver: a world's window shrunk to 900 x 600 and grown back. Leave and the
// saving indicator stand inside the view where the HUD's layout puts them, Leave is drawn there, and a click
// at that place in the shrunken window takes the player back to the lobby. Captures stay in the artifacts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/hosting/world_hud.hpp"
#include "support/window_driver.hpp"

namespace {

constexpr int CLICK_FRAME = 20, SETTLE_FRAMES = 15, SIZE_EVERY = 30, FIRST_SIZE = 90;
constexpr double SAVING_SIZE_PX = 40;  // the indicator's drawn square

struct Size {
  int w, h;
};
constexpr Size SIZES[] = {{1280, 720}, {900, 600}, {1280, 720}, {900, 600}};

std::string tag(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

bool inside(eng::Rect2 r, eng::Vec2 view) {
  return r.position.x >= 0 && r.position.y >= 0 && r.position.x + r.size.x <= view.x &&
         r.position.y + r.size.y <= view.y;
}

// The share of a rectangle's pixels (its border left out) that differ from the sky's colour.
double drawn_share(const eng::Image& img, eng::Rect2 r, eng::Color sky) {
  int differ = 0, n = 0;
  for (int y = int(r.position.y) + 2; y < int(r.position.y + r.size.y) - 2; ++y)
    for (int x = int(r.position.x) + 2; x < int(r.position.x + r.size.x) - 2; ++x, ++n) {
      const eng::Color c = img.get(x, y);
      differ += std::fabs(c.r - sky.r) + std::fabs(c.g - sky.g) + std::fabs(c.b - sky.b) > 0.1f;
    }
  return n ? double(differ) / n : 0;
}

TEST(WorldResizeSmoke, LeaveAndTheSavingIndicatorFollowTheWindowAndLeaveStillLeaves) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  testsupport::DriverRun run(testsupport::fresh_folder(VORBLE_ARTIFACTS, "world_resize"));
  run.entropy_seed = 8;
  run.script.click(CLICK_FRAME, "CreateBtn");
  int frame = FIRST_SIZE;
  for (Size s : SIZES) {
    run.script.resize(frame, {s.w, s.h});
    const int read = frame + SETTLE_FRAMES;
    run.script.locate(read, "LeaveButton").locate(read, "SavingIndicator").shot(read, "world_" + tag(s) + ".png");
    frame += SIZE_EVERY;
  }
  // Still at 900 x 600: a click in the middle of where the layout puts Leave.
  const eng::Rect2 leave_small = game::leave_button_rect({900, 600});
  const eng::Vec2 middle = leave_small.position + leave_small.size * 0.5;
  const int click = frame, back = frame + 60;
  run.script.mouse_move(click, middle).mouse_down(click, middle).mouse_up(click + 1, middle);
  run.script.locate(back, "CreateBtn").quit(back);

  const testsupport::DriverResult r = testsupport::run_driver(run);
  ASSERT_EQ(r.exit_code, 0) << r.log;
  frame = FIRST_SIZE;
  for (Size s : SIZES) {
    SCOPED_TRACE(tag(s));
    const int read = frame + SETTLE_FRAMES;
    frame += SIZE_EVERY;
    const eng::Vec2 view{double(s.w), double(s.h)};
    const auto leave = r.located(read, "LeaveButton"), saving = r.located(read, "SavingIndicator");
    ASSERT_TRUE(leave && saving) << r.log;
    EXPECT_EQ(leave->rect, game::leave_button_rect(view));
    EXPECT_TRUE(inside(leave->rect, view)) << "Leave is out of view";
    EXPECT_TRUE(leave->visible);
    EXPECT_EQ(saving->rect.position, game::saving_indicator_position(view));
    EXPECT_TRUE(inside({saving->rect.position, {SAVING_SIZE_PX, SAVING_SIZE_PX}}, view))
        << "the saving indicator is out of view";

    const auto img = r.shot("world_" + tag(s) + ".png");
    ASSERT_TRUE(img) << "no capture in " << r.folder;
    ASSERT_EQ(img->width(), s.w);
    ASSERT_EQ(img->height(), s.h);
    const eng::Rect2 at = game::leave_button_rect(view);
    const eng::Color sky = img->get(int(at.position.x) - 30, int(at.position.y + at.size.y / 2));
    EXPECT_GT(drawn_share(*img, at, sky), 0.5) << "no button drawn where Leave stands";
  }
  EXPECT_TRUE(r.located(back, "CreateBtn")) << "the click on Leave did not lead to the lobby\n" << r.log;
}

}  // namespace
