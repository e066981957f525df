// The scenery backdrop in the real window: the player created a world and stands in plain land, then in the
// evil forest, then in vorbleland; each capture shows that biome's scenery between the sky and the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "support/window_driver.hpp"

namespace {

constexpr int CLICK_FRAME = 20, PLAIN_SHOT = 200, EVIL_AT = 220, EVIL_SHOT = 360, VORBLE_AT = 380,
              VORBLE_SHOT = 520;
constexpr int BIOME_EVIL_FOREST = 2, BIOME_VORBLELAND = 5;

// The share of pixels in a band of the picture that are close to a colour.
double share_near(const eng::Image& img, int y0, int y1, eng::Color c, float tol) {
  int n = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < img.width(); x += 2, ++all) {
      const eng::Color p = img.get(x, y);
      n += std::fabs(p.r - c.r) + std::fabs(p.g - c.g) + std::fabs(p.b - c.b) < tol;
    }
  return double(n) / all;
}

TEST(BackdropSmoke, EachBiomeShowsItsOwnSceneryBehindTheWorld) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  testsupport::DriverRun run(testsupport::fresh_folder(VORBLE_ARTIFACTS, "backdrop"));
  run.entropy_seed = 8;
  run.script.click(CLICK_FRAME, "CreateBtn")
      .report_player(PLAIN_SHOT)
      .shot(PLAIN_SHOT, "backdrop_plain.png")
      .go_to_biome(EVIL_AT, BIOME_EVIL_FOREST)
      .report_player(EVIL_SHOT)
      .shot(EVIL_SHOT, "backdrop_evil_forest.png")
      .go_to_biome(VORBLE_AT, BIOME_VORBLELAND)
      .report_player(VORBLE_SHOT)
      .shot(VORBLE_SHOT, "backdrop_vorbleland.png")
      .quit(VORBLE_SHOT);
  const testsupport::DriverResult r = testsupport::run_driver(run);
  ASSERT_EQ(r.exit_code, 0) << r.log;
  for (int f : {PLAIN_SHOT, EVIL_SHOT, VORBLE_SHOT}) {
    auto p = r.player_report(f);
    ASSERT_TRUE(p) << r.log;
    EXPECT_TRUE(p->on_floor) << "frame " << f << "\n" << r.log;
  }
  auto plain = r.shot("backdrop_plain.png"), evil = r.shot("backdrop_evil_forest.png"),
       vorble = r.shot("backdrop_vorbleland.png");
  ASSERT_TRUE(plain && evil && vorble) << "no captures in " << r.folder;

  // The band above the player's head, where the scenery rises over the horizon. The mountains are blue-grey,
  // the redwoods dark brown, the vorble scenery violet (the procedural pictures' colours, lit by day).
  const int top = 140, bottom = 300;
  const eng::Color far_mountain = eng::Color::rgb8(112, 128, 168), far_redwood = eng::Color::rgb8(66, 54, 66),
                   far_vorble = eng::Color::rgb8(168, 118, 200);
  const float tol = 0.25f;
  EXPECT_GT(share_near(*plain, top, bottom, far_mountain, tol), 0.05);
  EXPECT_LT(share_near(*plain, top, bottom, far_vorble, tol), 0.01);
  EXPECT_GT(share_near(*evil, top, bottom, far_redwood, tol), 0.05);
  EXPECT_LT(share_near(*evil, top, bottom, far_mountain, tol), 0.01);
  EXPECT_GT(share_near(*vorble, top, bottom, far_vorble, tol), 0.05);
  EXPECT_LT(share_near(*vorble, top, bottom, far_redwood, tol), 0.01);
}

}  // namespace
