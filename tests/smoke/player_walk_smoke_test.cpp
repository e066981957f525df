// Starts the real game through the test driver, creates a world through the lobby and walks the player to the
// right across the generated hills with injected key presses; reads back where the player and its camera ended up
// and keeps a capture of the last frame in the build's artifacts folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "support/window_driver.hpp"

namespace {

constexpr int CLICK_FRAME = 20, WALK_FROM = 120, WALK_TO = 380, JUMP_EVERY = 25, LAST_FRAME = 540;
constexpr int LAST_JUMP = WALK_TO - 30;  // time to land and for the camera to catch up before the capture

// Right held from WALK_FROM to WALK_TO with a short press of space every JUMP_EVERY frames: the hills
// rise a whole cell at a time, which only a jump climbs.
void walk(testsupport::DriverScript& script) {
  script.hold_key("right", WALK_FROM, WALK_TO);
  for (int f = WALK_FROM + 5; f <= LAST_JUMP; f += JUMP_EVERY) script.hold_key("space", f, f + 3);
}

// The sky is one plain colour by day; anything else drawn differs from it clearly.
constexpr int SKY_ROW = 90, HEAD_CLEAR_PX = 45, FEET_BELOW_ORIGIN_PX = 26;
bool is_sky(eng::Color c, eng::Color sky) {
  return std::fabs(c.r - sky.r) + std::fabs(c.g - sky.g) + std::fabs(c.b - sky.b) < 0.1f;
}

TEST(PlayerWalkSmoke, HeldKeysWalkThePlayerRightOverTheHillsWithTheCameraFollowing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  testsupport::DriverRun run(testsupport::fresh_folder(VORBLE_ARTIFACTS, "world_walk"));
  run.entropy_seed = 8;  // the same new world every run, one whose hills a jump climbs
  run.script.click(CLICK_FRAME, "CreateBtn").report_player(WALK_FROM);
  walk(run.script);
  run.script.report_player(LAST_FRAME).shot(LAST_FRAME, "world_walk.png").quit(LAST_FRAME);

  const testsupport::DriverResult r = testsupport::run_driver(run);
  const std::string& log = r.log;
  ASSERT_EQ(r.exit_code, 0) << log;
  const auto start = r.player_report(WALK_FROM), end = r.player_report(LAST_FRAME);
  ASSERT_TRUE(start && end) << log;
  EXPECT_TRUE(start->on_floor) << "the player had not landed before the walk\n" << log;
  // Over four seconds at walking speed with jumps on the way: far more than a hill's width.
  EXPECT_GT(end->x, start->x + 400) << log;
  EXPECT_TRUE(end->on_floor) << "the walk did not end standing\n" << log;
  for (const testsupport::PlayerReport* p : {&*start, &*end}) {
    EXPECT_NEAR(p->camera_x, p->x, 10) << log;
    EXPECT_NEAR(p->camera_y, p->y, 10) << log;
  }

  // In the capture, the player stands on the ground with open sky above its head: its place on screen
  // follows from the camera's centre.
  auto img = r.shot("world_walk.png");
  ASSERT_TRUE(img) << "no capture in " << r.folder;
  ASSERT_EQ(img->width(), 1280);
  ASSERT_EQ(img->height(), 720);
  const int px = int(std::lround(640 + end->x - end->camera_x)), py = int(std::lround(360 + end->y - end->camera_y));
  const eng::Color sky = img->get(640, SKY_ROW);
  auto sky_share = [&](int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += is_sky(img->get(x, y), sky);
    return double(n) / (w * h);
  };
  EXPECT_LT(sky_share(px - 5, py - 5, 10, 10), 0.2) << "no player drawn at " << px << ", " << py;
  EXPECT_GT(sky_share(px - 10, py - HEAD_CLEAR_PX, 20, 10), 0.95) << "the player is inside the terrain";
  EXPECT_LT(sky_share(px - 10, py + FEET_BELOW_ORIGIN_PX + 4, 20, 6), 0.05) << "no ground under the player";
}

}  // namespace
