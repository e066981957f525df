// The main loop's frame pacing.
#include "engine/app/frame_pacer.hpp"

#include <algorithm>

namespace eng {

double frame_rest_sec(double busy_sec) { return std::max(0.0, 1.0 / CAP_FPS - std::max(0.0, busy_sec)); }

}  // namespace eng
