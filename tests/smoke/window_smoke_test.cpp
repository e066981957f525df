// Starts the real game in a window through the test driver and checks what it shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unordered_set>

#include "support/window_driver.hpp"

namespace {

TEST(WindowSmoke, TheGameOpensAWindowAndDrawsTheFirstScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  testsupport::DriverRun run(testsupport::fresh_folder(VORBLE_ARTIFACTS, "window_smoke"));
  run.fixed_step = false;
  run.script.shot(30, "window_smoke.png").quit(30);

  const testsupport::DriverResult r = testsupport::run_driver(run);
  ASSERT_EQ(r.exit_code, 0) << r.log;
  auto img = r.shot("window_smoke.png");
  ASSERT_TRUE(img) << "no screenshot in " << r.folder << "\n" << r.log;
  EXPECT_EQ(img->width(), 1280);
  EXPECT_EQ(img->height(), 720);
  std::unordered_set<uint32_t> colours;
  for (uint32_t p : img->pixels()) colours.insert(p);
  EXPECT_GE(colours.size(), 8u) << "the window looks blank";
  // The title is drawn light on a dark outline in the upper part; the ground is below the sky.
  EXPECT_NE(img->raw(640, 20), img->raw(640, 700));
}

// A script's screenshots stay inside the run's folder: a name that climbs out of it is refused.
TEST(WindowSmoke, TheDriverSavesNoScreenshotOutsideTheRunsFolder) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const std::filesystem::path base = testsupport::fresh_folder(VORBLE_ARTIFACTS, "driver_confined");
  testsupport::DriverRun run(testsupport::fresh_folder(base, "run"));
  run.script.shot(3, "../escaped.png").shot(3, "kept.png").quit(3);

  const testsupport::DriverResult r = testsupport::run_driver(run);
  ASSERT_EQ(r.exit_code, 0) << r.log;
  EXPECT_FALSE(std::filesystem::exists(base / "escaped.png"));
  EXPECT_NE(r.log.find("cannot save the screenshot ../escaped.png"), std::string::npos) << r.log;
  EXPECT_TRUE(r.shot("kept.png"));
}

}  // namespace
