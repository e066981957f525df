// Temporary folders and headless context options for tests.
#include "support/test_support.hpp"

#include <cstdlib>

#include <random>

namespace testsupport {

// Both helper classes undo in their destructor what their constructor did to the process's
// surroundings, so each lasts exactly one scope.
TempDir::TempDir(const std::string& hint) {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto p = base / (hint + "-" + std::to_string(rd()));
    // True only if this call made the folder; a name already taken draws another number.
    if (std::filesystem::create_directories(p)) {
      path_ = p;
      break;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

eng::ContextOptions headless_options(std::shared_ptr<eng::FakeClock> clock, const std::filesystem::path& data_root,
                                     std::string tag) {
  eng::ContextOptions o;
  o.mode = eng::ContextOptions::Mode::Headless;
  o.clock = std::move(clock);
  o.user_data_root = data_root;
  o.instance_tag = std::move(tag);
  o.entropy_seed = 1;
  return o;
}

ScopedEnv::ScopedEnv(std::vector<std::pair<std::string, std::string>> vars, bool keep_existing) {
  for (auto& [name, value] : vars) {
    const char* old = std::getenv(name.c_str());
    // Skipped before being recorded, so the destructor leaves it alone too.
    if (old && keep_existing) continue;
    before_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }
}

ScopedEnv::~ScopedEnv() {
  // Backwards, so a name listed twice ends at its first recorded, original value.
  for (auto it = before_.rbegin(); it != before_.rend(); ++it) {
    if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
    else unsetenv(it->first.c_str());
  }
}

}  // namespace testsupport
