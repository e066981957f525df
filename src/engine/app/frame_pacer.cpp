// The main loop's frame pacing.
#include "engine/app/frame_pacer.hpp"

#include <algorithm>

namespace eng {

namespace {
// A vsync'd present returns at the display's next refresh, so from one frame's start to its present a whole
// refresh period goes by; frames that come back much sooner show that the request is being ignored.
constexpr double VSYNC_HOLD_SHARE = 0.95;
constexpr double UNKNOWN_REFRESH_HZ = 60;
}  // namespace

FramePacer::FramePacer(bool vsync, double refresh_hz)
    : trusts_vsync_(vsync), refresh_hz_(refresh_hz > 0 ? refresh_hz : UNKNOWN_REFRESH_HZ) {}

// A working vsync alone sets the pace: a cap on top of it would beat against a display a little faster than
// the cap and make it skip a refresh now and then.
double FramePacer::min_interval_sec() const { return trusts_vsync_ ? 0.0 : 1.0 / CAP_FPS; }

double FramePacer::rest_after(double began_sec, double presented_sec) {
  const double busy = std::max(0.0, presented_sec - began_sec);
  if (trusts_vsync_) {
    busy_sec_ += busy;
    if (++judged_ == JUDGE_FRAMES) {
      if (busy_sec_ / JUDGE_FRAMES < VSYNC_HOLD_SHARE / refresh_hz_) trusts_vsync_ = false;
      judged_ = 0;
      busy_sec_ = 0;
    }
  }
  return std::max(0.0, min_interval_sec() - busy);
}

}  // namespace eng
