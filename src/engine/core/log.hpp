// The per-instance log: error and warning lines, and plain trace lines.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Error, Warning, Trace };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  explicit Log(std::string tag = {}) : tag_(std::move(tag)) {}
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void trace(std::string_view text) { write(LogLevel::Trace, text); }
  void write(LogLevel level, std::string_view text);

  // Lines are also kept in memory (bounded) so tests can look for a message.
  const std::vector<LogLine>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  void clear() { lines_.clear(); }
  void set_echo(bool on) { echo_ = on; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }

 private:
  std::string tag_;
  std::vector<LogLine> lines_;
  bool echo_ = true;
};

}  // namespace eng
