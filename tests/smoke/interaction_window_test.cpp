// Starts the real game through the test driver, creates a world, teleports the player into the evil forest
// through the developer console and holds the mouse on the block under its feet: the sky turns to the evil
// forest's and darkens, and the mined block shows its overlay. The captures stay in the build's artifacts folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/world.hpp"
#include "game/world_model/biome_layout.hpp"
#include "support/new_world_probe.hpp"
#include "support/window_driver.hpp"

namespace {

constexpr uint64_t ENTROPY = 8;  // the same new world every run
constexpr int CLICK = 20, HOME_SHOT = 110, OPEN = 120, LANDED = 260;
constexpr int AIM = 262, PRESS = 264, MINING_SHOT = 276, RELEASE = 300, LAST = 306;

// Mean brightness of a square of the capture.
double brightness(const eng::Image& img, int cx, int cy, int half) {
  double sum = 0;
  int n = 0;
  for (int y = cy - half; y <= cy + half; ++y)
    for (int x = cx - half; x <= cx + half; ++x) {
      const eng::Color c = img.get(x, y);
      sum += (c.r + c.g + c.b) / 3.0;
      ++n;
    }
  return sum / n;
}

TEST(InteractionWindow, TheEvilForestDarkensTheSkyAndMiningShowsItsOverlay) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // A first short run only to learn the seeds this entropy gives a new world.
  game::World w;
  ASSERT_NO_FATAL_FAILURE(testsupport::start_on_new_worlds_seeds(w, "evil_forest_probe", ENTROPY, CLICK));

  // The middle of the evil forest and the ground there, as every machine generates it.
  int right = 0, left = 0;
  for (int cx = -1; cx > -100; --cx) {
    const bool evil = w.terrain._biome_for_chunk({cx, 0}) == world_model::BIOME_EVIL_FOREST;
    if (evil && !right) right = cx;
    if (evil) left = cx;
    if (!evil && right) break;
  }
  ASSERT_NE(right, 0);
  const int cx = (left + right) / 2;
  w.terrain._generate_chunk({cx, 0});
  const int col = cx * 64 + 32;
  const auto top = testsupport::ground_top(w, col);
  ASSERT_TRUE(top);

  testsupport::DriverRun run(testsupport::fresh_folder(VORBLE_ARTIFACTS, "evil_forest"));
  run.entropy_seed = ENTROPY;
  run.env = {{"VORBLE_DEV_PASSWORD", "pw"}};
  const eng::Vec2 under_feet{640, 360 + 26 + 37};
  run.script.click(CLICK, "CreateBtn")
      .shot(HOME_SHOT, "home_sky.png");
  testsupport::console_teleport_above(run.script, "pw", OPEN, col, *top)
      .report_player(LANDED)
      .shot(LANDED, "evil_sky.png")
      .mouse_move(AIM, under_feet)
      .shot(PRESS, "before_mining.png")
      .mouse_down(PRESS, under_feet)
      .shot(MINING_SHOT, "mining.png")
      .mouse_up(RELEASE, under_feet)
      .quit(LAST);
  const testsupport::DriverResult r = testsupport::run_driver(run);
  ASSERT_EQ(r.exit_code, 0) << r.log;
  const auto at = r.player_report(LANDED);
  ASSERT_TRUE(at) << r.log;
  EXPECT_NEAR(at->x, testsupport::column_middle_px(col), 150) << "the teleport did not arrive\n" << r.log;
  EXPECT_TRUE(at->on_floor) << r.log;

  // The sky band at the top of the view: the evil forest's is far darker than the plain land's by day.
  auto home = r.shot("home_sky.png"), evil = r.shot("evil_sky.png");
  ASSERT_TRUE(home && evil) << "no capture in " << r.folder;
  const double home_sky = brightness(*home, 640, 40, 30), evil_sky = brightness(*evil, 640, 40, 30);
  EXPECT_LT(evil_sky, home_sky * 0.6) << "home " << home_sky << ", evil " << evil_sky;

  // The block under the cursor darkens under the mining overlay while the button is held.
  auto before = r.shot("before_mining.png"), mining = r.shot("mining.png");
  ASSERT_TRUE(before && mining);
  const int mx = int(under_feet.x), my = int(under_feet.y);
  const double b0 = brightness(*before, mx, my, 20), b1 = brightness(*mining, mx, my, 20);
  EXPECT_LT(b1, b0 * 0.8) << "before " << b0 << ", while mining " << b1;
}

}  // namespace
