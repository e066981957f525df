// The main loop's pacing over simulated displays: at most sixty frames a second, with and without a working vsync.
#include "engine/app/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A simulated display and game: each frame is busy for `draw_sec`; a working vsync makes the present return
// at the display's next refresh. Returns when each frame began.
struct Display {
  bool vsync = true;
  double refresh_hz = 60;
  double draw_sec = 0.002;

  std::vector<double> run(int frames) const {
    std::vector<double> starts;
    double t = 0;
    for (int i = 0; i < frames; ++i) {
      starts.push_back(t);
      const double began = t;
      t += draw_sec;
      if (vsync) t = std::ceil(t * refresh_hz - 1e-9) / refresh_hz;
      t += eng::frame_rest_sec(t - began);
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

double mean_fps(const std::vector<double>& starts) { return double(starts.size() - 1) / (starts.back() - starts[0]); }

TEST(FramePacer, NoDisplayGetsMoreThanSixtyFramesASecondAndSlowerOnesKeepTheirOwnPace) {
  struct Row {
    const char* what;
    Display display;
    double fps;
  };
  const Row rows[] = {
      {"no vsync", {false, 60, 0.002}, 60},
      {"a working vsync at sixty", {true, 60, 0.004}, 60},
      {"a virtual display's vsync at 62.5 Hz", {true, 62.5, 0.002}, 60},
      {"a 144 Hz display", {true, 144, 0.002}, 60},
      {"a display a little slower than sixty sets the pace", {true, 59.94, 0.004}, 59.94},
      {"slow frames are not slowed further", {false, 60, 0.030}, 1 / 0.030},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::vector<double> starts = r.display.run(600);
    EXPECT_NEAR(mean_fps(starts), r.fps, 0.5);
    EXPECT_LE(most_frames_in_a_second(starts), 61);  // the window's two ends may both hold a frame
    for (size_t i = 1; i < starts.size(); ++i)
      ASSERT_GE(starts[i] - starts[i - 1], std::min(1.0 / eng::CAP_FPS, r.display.draw_sec) - 1e-9) << i;
  }
}

TEST(FramePacer, ALateFrameIsNotFollowedByABurst) {
  std::vector<double> starts;
  double t = 0;
  for (int i = 0; i < 20; ++i) {
    starts.push_back(t);
    const double began = t;
    t += i == 10 ? 0.5 : 0.001;  // one frame stalls for half a second
    t += eng::frame_rest_sec(t - began);
  }
  for (size_t i = 12; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 1.0 / 60 - 1e-9) << i;
}

}  // namespace
