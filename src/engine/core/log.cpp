// Writes log lines to standard output or error and keeps a bounded in-memory copy.
#include "engine/core/log.hpp"

#include <cstdio>

namespace eng {

namespace {
// Each line is stored first and printed only if echo is on, so contains() also finds unprinted
// lines until they are dropped.
constexpr size_t MAX_KEPT_LINES = 4096;
}

void Log::write(LogLevel level, std::string_view text) {
  // At 4096 lines the oldest 2048 go in one erase, so the rest are shifted once per 2048 writes
  // and not on every write.
  if (lines_.size() >= MAX_KEPT_LINES) lines_.erase(lines_.begin(), lines_.begin() + MAX_KEPT_LINES / 2);
  lines_.push_back({level, std::string(text)});
  if (!echo_) return;
  std::string prefix = tag_.empty() ? std::string() : "[" + tag_ + "] ";
  switch (level) {
    case LogLevel::Error:
      // The length is passed explicitly because a string_view need not end in a zero byte.
      std::fprintf(stderr, "%sERROR: %.*s\n", prefix.c_str(), int(text.size()), text.data());
      break;
    case LogLevel::Warning:
      std::fprintf(stderr, "%sWARNING: %.*s\n", prefix.c_str(), int(text.size()), text.data());
      break;
    case LogLevel::Trace:
      std::fprintf(stdout, "%s%.*s\n", prefix.c_str(), int(text.size()), text.data());
      break;
  }
}

bool Log::contains(std::string_view fragment) const {
  for (const auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace eng
