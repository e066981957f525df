// Failure counts, growing lockouts and their expiry.
#include "game/hosting/console_lockout.hpp"

#include <algorithm>
#include <cmath>

namespace game::hosting {

bool ConsoleLockout::locked(const std::string& source, double now_sec) const {
  return remaining_sec(source, now_sec) > 0;
}

double ConsoleLockout::remaining_sec(const std::string& source, double now_sec) const {
  auto it = entries_.find(source);
  return it == entries_.end() ? 0.0 : std::max(0.0, it->second.until_sec - now_sec);
}

void ConsoleLockout::record_failure(const std::string& source, double now_sec) {
  if (!entries_.contains(source) && entries_.size() >= DEV_LOCKOUT_MAX_SOURCES) forget_idle(now_sec);
  Entry& e = entries_[source];
  if (e.until_sec > now_sec) return;  // already locked out: nothing more to count
  if (++e.failures < DEV_MAX_FAILED_REQUESTS) return;
  const double sec = DEV_LOCKOUT_FIRST_SEC * std::pow(2.0, std::min(e.lockouts, 16));
  e.until_sec = now_sec + std::min(sec, DEV_LOCKOUT_LONGEST_SEC);
  e.failures = 0;
  ++e.lockouts;
}

void ConsoleLockout::forget_idle(double now_sec) {
  // Sources with a lockout running or a lockout history are kept; those with only a few failures go.
  std::erase_if(entries_, [now_sec](const auto& kv) { return kv.second.until_sec <= now_sec && kv.second.lockouts == 0; });
  if (entries_.size() < DEV_LOCKOUT_MAX_SOURCES) return;
  std::erase_if(entries_, [now_sec](const auto& kv) { return kv.second.until_sec <= now_sec; });
}

}  // namespace game::hosting
