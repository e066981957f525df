// Helpers shared by the tests: temporary folders and headless contexts on a fake clock.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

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

eng::ContextOptions headless_options(std::shared_ptr<eng::FakeClock> clock, const std::filesystem::path& data_root = {},
                                     std::string tag = {});

}  // namespace testsupport
