// The real clock source, and the stepped one's wall clock.
#include "engine/core/clock.hpp"

namespace eng {

double system_unix_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double RealClock::unix_seconds() const { return system_unix_seconds(); }

uint64_t RealClock::ticks_ms() const {
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(steady_clock::now() - start_).count());
}

double StepClock::unix_seconds() const { return system_unix_seconds(); }

}  // namespace eng
