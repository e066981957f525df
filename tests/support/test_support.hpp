// Helpers shared by the tests: temporary folders and headless contexts on a fake clock.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/context.hpp"

namespace testsupport {

// A fresh folder under the system's temporary directory, removed when the object dies.
class TempDir {
 public:
  explicit TempDir(const std::string& hint = "vorble-test");
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Environment variables set for as long as the object lives; each gets back the value it had before (or is
// unset again), so no test leaves its settings to the next.
class ScopedEnv {
 public:
  // `keep_existing`: a variable that is already set keeps its value (the user's choice wins).
  ScopedEnv(std::vector<std::pair<std::string, std::string>> vars, bool keep_existing = false);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> before_;
};

// The settings a window test's own process runs with: no sound device, software drawing unless chosen.
class WindowTestEnv {
 public:
  WindowTestEnv() = default;

 private:
  ScopedEnv quiet_{{{"SDL_AUDIODRIVER", "dummy"}, {"ALSOFT_DRIVERS", "null"}}};
  ScopedEnv drawing_{{{"SDL_RENDER_DRIVER", "software"}}, true};
};

eng::ContextOptions headless_options(std::shared_ptr<eng::FakeClock> clock, const std::filesystem::path& data_root = {},
                                     std::string tag = {});

}  // namespace testsupport
