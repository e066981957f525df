// Opening the game's window, shared by the game and the test driver.
#include "game/assembly/launch.hpp"

#include <cstdlib>
#include <string>

#include "game/assembly/boot.hpp"
#include "game/hosting/lobby.hpp"

namespace game {
namespace {

std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

eng::ContextOptions window_context_options() {
  eng::ContextOptions opts;
  opts.assets_root = "assets";
  opts.viewport_size = {1280, 720};
  return opts;
}

std::unique_ptr<eng::App> open_game(std::string title, eng::ContextOptions opts) {
  auto app = std::make_unique<eng::App>(std::move(title), std::move(opts), env_or_empty("VORBLE_PLATFORM") == "mobile");
  if (!app->ok()) return nullptr;
  eng::Context& ctx = app->ctx();
  // The address of the public-address echo service, when the player has one (no service is built in).
  if (std::string url = env_or_empty("VORBLE_PUBLIC_IP_ECHO_URL"); !url.empty())
    ctx.settings().set(std::string(Lobby::ECHO_URL_SETTING), url);
  boot(ctx);
  return app;
}

}  // namespace game
