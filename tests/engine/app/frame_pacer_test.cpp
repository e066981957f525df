// The main loop's pacing over simulated displays: frames per second with and without a working vsync.
#include "engine/app/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A simulated display and game: each frame is busy for `draw_sec`; a working vsync makes the present return
// at the display's next refresh. Returns when each frame began.
struct Display {
  bool vsync_reported = true;
  bool vsync_works = true;
  double refresh_hz = 60;
  double draw_sec = 0.002;

  std::vector<double> run(int frames, eng::FramePacer& pacer) const {
    std::vector<double> starts;
    double t = 0;
    for (int i = 0; i < frames; ++i) {
      starts.push_back(t);
      const double began = t;
      t += draw_sec;
      if (vsync_works) t = std::ceil(t * refresh_hz - 1e-9) / refresh_hz;
      t += pacer.rest_after(began, t);
    }
    return starts;
  }
};

// The most frames that began within any one second.
int most_frames_in_a_second(const std::vector<double>& starts) {
  int most = 0;
  size_t lo = 0;
  for (size_t hi = 0; hi < starts.size(); ++hi) {
    while (starts[hi] - starts[lo] >= 1.0) ++lo;
    most = std::max(most, int(hi - lo + 1));
  }
  return most;
}

double mean_interval(const std::vector<double>& starts, size_t from) {
  return (starts.back() - starts[from]) / double(starts.size() - 1 - from);
}

TEST(FramePacer, FramesPerSecondOnDisplaysWithAndWithoutAWorkingVsync) {
  struct Row {
    const char* what;
    Display display;
    double fps;  // the steady rate once judged
    bool trusts_vsync;
  };
  const Row rows[] = {
      {"no vsync: capped at sixty", {false, false, 60, 0.002}, 60, false},
      {"vsync reported but ignored: capped once judged", {true, false, 144, 0.002}, 60, false},
      {"vsync ignored on an unknown display", {true, false, 0, 0.004}, 60, false},
      {"a working vsync at sixty", {true, true, 60, 0.004}, 60, true},
      {"a working vsync at 144 Hz sets the pace", {true, true, 144, 0.002}, 144, true},
      {"slow frames without vsync are not slowed further", {false, false, 60, 0.030}, 1 / 0.030, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    eng::FramePacer pacer(r.display.vsync_reported, r.display.refresh_hz);
    const std::vector<double> starts = r.display.run(600, pacer);
    EXPECT_EQ(pacer.trusts_vsync(), r.trusts_vsync);
    EXPECT_NEAR(1 / mean_interval(starts, eng::FramePacer::JUDGE_FRAMES), r.fps, 0.5);
    // Once judged: the first frames run unpaced, as the pacer cannot yet tell a working vsync from none.
    const std::vector<double> steady(starts.begin() + eng::FramePacer::JUDGE_FRAMES, starts.end());
    const int cap = int(std::max(eng::FramePacer::CAP_FPS, r.display.refresh_hz));
    EXPECT_LE(most_frames_in_a_second(steady), r.trusts_vsync ? cap + 1 : 61);  // the window's two ends may both hold a frame
  }
}

TEST(FramePacer, AWorkingVsyncIsNeverMadeToMissARefresh) {
  // A display a little faster than sixty: resting up to a whole cap interval would skip a refresh now and then.
  Display d{true, true, 60.05, 0.010};
  eng::FramePacer pacer(true, 60);
  const std::vector<double> starts = d.run(600, pacer);
  for (size_t i = 1; i < starts.size(); ++i)
    ASSERT_LT(starts[i] - starts[i - 1], 1.5 / 60.05) << "frame " << i << " waited two refreshes";
}

TEST(FramePacer, ALateFrameIsNotFollowedByABurst) {
  eng::FramePacer pacer(false, 60);
  std::vector<double> starts;
  double t = 0;
  for (int i = 0; i < 20; ++i) {
    starts.push_back(t);
    const double began = t;
    t += i == 10 ? 0.5 : 0.001;  // one frame stalls for half a second
    t += pacer.rest_after(began, t);
  }
  for (size_t i = 12; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 1.0 / 60 - 1e-9) << i;
}

}  // namespace
