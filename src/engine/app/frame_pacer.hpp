// How long the main loop rests after each frame: a display whose vsync holds presents back paces the loop
// itself; elsewhere (software drawing, virtual displays, drivers that ignore the request) the loop keeps to
// at most CAP_FPS frames a second on its own. The game's fixed-rate step does not depend on either.
#pragma once

namespace eng {

class FramePacer {
 public:
  static constexpr double CAP_FPS = 60;
  // Frames over which the loop judges whether vsync really holds its presents back.
  static constexpr int JUDGE_FRAMES = 30;

  // `vsync`: the renderer says it presents in step with the display; `refresh_hz`: the display's rate, 0 when
  // unknown.
  FramePacer(bool vsync, double refresh_hz);

  // Called once a frame has been shown, with the times (seconds on one steady clock) at which the frame
  // began and its present returned. Returns how long to rest before the next frame begins.
  double rest_after(double began_sec, double presented_sec);

  // True while the display's vsync is trusted to pace the loop.
  bool trusts_vsync() const { return trusts_vsync_; }
  // The shortest time from one frame's start to the next's: none while a working vsync paces the loop.
  double min_interval_sec() const;

 private:
  bool trusts_vsync_;
  double refresh_hz_;
  int judged_ = 0;
  double busy_sec_ = 0;
};

}  // namespace eng
