// The real clock source.
#include "engine/core/clock.hpp"

namespace eng {

double RealClock::unix_seconds() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

uint64_t RealClock::ticks_ms() const {
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(steady_clock::now() - start_).count());
}

}  // namespace eng
