// The host's count of wrong console passwords, per peer and per network address: after a few failures
// a source is ignored for a while, longer each time it is locked out again.
#pragma once
#include <cstddef>
#include <map>
#include <string>

namespace game::hosting {

// Wrong passwords a source may send before it is locked out.
inline constexpr int DEV_MAX_FAILED_REQUESTS = 5;
// The first lockout; each further one of the same source lasts twice as long, up to the longest.
inline constexpr double DEV_LOCKOUT_FIRST_SEC = 60.0;
inline constexpr double DEV_LOCKOUT_LONGEST_SEC = 3600.0;
// Console requests one peer may send per second, of each kind: commands are typed by hand.
inline constexpr double DEV_REQUESTS_PER_SEC = 10;
// Sources remembered at most; past it the ones not locked out are forgotten first.
inline constexpr size_t DEV_LOCKOUT_MAX_SOURCES = 1024;

class ConsoleLockout {
 public:
  // True while the source is locked out at `now_sec` (any monotonic clock in seconds).
  bool locked(const std::string& source, double now_sec) const;
  // Counts a wrong password; the one that reaches the limit starts a lockout.
  void record_failure(const std::string& source, double now_sec);
  // Seconds left of the source's lockout, 0 when it is not locked out.
  double remaining_sec(const std::string& source, double now_sec) const;

 private:
  struct Entry {
    int failures = 0;       // since the last lockout ended
    int lockouts = 0;       // how many this source has had: each doubles the next
    double until_sec = -1;  // the current lockout's end
  };
  void forget_idle(double now_sec);
  std::map<std::string, Entry> entries_;
};

}  // namespace game::hosting
