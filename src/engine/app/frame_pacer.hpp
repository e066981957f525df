// How long the main loop rests after each frame. The window asks for vsync, which keeps a present from tearing
// and paces the loop on displays of sixty hertz or slower; on faster displays, and where vsync is missing or
// ignored (software drawing, virtual displays), the loop keeps to at most CAP_FPS frames a second on its own.
// The game steps at a fixed sixty hertz, so a faster frame would show no newer world. The fixed step does not
// depend on the pacing.
#pragma once

namespace eng {

inline constexpr double CAP_FPS = 60;

// The rest after a frame that was busy for `busy_sec`, from its start until its present returned: the next
// frame starts no sooner than 1 / CAP_FPS after this one started. A late frame is followed by no rest, never
// by a burst of short frames.
double frame_rest_sec(double busy_sec);

}  // namespace eng
