// Starts vorble: a window, the game's boot, and the main loop until the window is closed.
#include <cstdlib>
#include <string>

#include "engine/app/app.hpp"
#include "game/boot.hpp"

namespace {

std::string env_or(const char* name, std::string fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

}  // namespace

int main() {
  eng::ContextOptions opts;
  opts.assets_root = "assets";
  opts.viewport_size = {1280, 720};
  eng::App app("vorble", std::move(opts), env_or("VORBLE_PLATFORM", "") == "mobile");
  if (!app.ok()) return 1;
  game::boot(app.ctx());

  // Test-only hooks for the window smoke test (the game has no command line): save a capture of frame n
  // to VORBLE_SCREENSHOT and quit after VORBLE_QUIT_AFTER_FRAMES frames.
  eng::RunOptions run;
  run.screenshot = env_or("VORBLE_SCREENSHOT", "");
  long frames = std::strtol(env_or("VORBLE_QUIT_AFTER_FRAMES", "0").c_str(), nullptr, 10);
  run.quit_after_frames = frames > 0 && frames < 1'000'000 ? int(frames) : 0;
  return app.run(run);
}
