// The real game through the test driver, on its own clock, left idle in the lobby and in a newly created world:
// it draws no more than sixty frames in any second, whatever the display (a virtual display's vsync runs a
// little faster than sixty).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/window_driver.hpp"

namespace {

constexpr int CLICK_FRAME = 20, FIRST_TIMED = 121, LAST_TIMED = 330;

// The most frames that were timed within any one second.
int most_frames_in_a_second(const std::vector<double>& t) {
  int most = 0;
  size_t lo = 0;
  for (size_t hi = 0; hi < t.size(); ++hi) {
    while (t[hi] - t[lo] >= 1.0) ++lo;
    most = std::max(most, int(hi - lo + 1));
  }
  return most;
}

TEST(FrameRateSmoke, TheIdleLobbyAndAnIdleWorldDrawNoMoreThanSixtyFramesASecond) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  for (bool in_world : {false, true}) {
    const char* where = in_world ? "world" : "lobby";
    SCOPED_TRACE(where);
    testsupport::DriverRun run(testsupport::fresh_folder(VORBLE_ARTIFACTS, std::string("frame_rate_") + where));
    run.fixed_step = false;  // the game's own clock, as a player's
    run.entropy_seed = 8;
    if (in_world) run.script.click(CLICK_FRAME, "CreateBtn");
    for (int f = FIRST_TIMED; f <= LAST_TIMED; ++f) run.script.clock(f);
    run.script.locate(LAST_TIMED, in_world ? "LeaveButton" : "CreateBtn").quit(LAST_TIMED);

    const testsupport::DriverResult r = testsupport::run_driver(run);
    ASSERT_EQ(r.exit_code, 0) << r.log;
    ASSERT_TRUE(r.located(LAST_TIMED, in_world ? "LeaveButton" : "CreateBtn")) << "not on the expected screen\n"
                                                                                << r.log;
    std::vector<double> times;
    for (int f = FIRST_TIMED; f <= LAST_TIMED; ++f) {
      const auto t = r.clock(f);
      ASSERT_TRUE(t) << "frame " << f << " not timed\n" << r.log;
      times.push_back(*t);
    }
    const double span = times.back() - times.front();
    std::printf("%s: %zu frames in %.2f s (%.1f a second)\n", where, times.size(), span,
                double(times.size() - 1) / span);
    // Frames are timed after drawing, before they are shown: a frame that draws slower than the one before
    // it shifts one time stamp by up to its drawing time, hence a frame or two of slack over the cap.
    EXPECT_LE(most_frames_in_a_second(times), 62) << times.size() << " frames in " << span << " s";
    EXPECT_LE(double(times.size() - 1), 60 * span + 2);
  }
}

}  // namespace
