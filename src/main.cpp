// Starts vorble: a window, the game's boot, and the main loop until the window is closed.
#include <cstdlib>
#include <string>

#include "engine/app/app.hpp"
#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/png.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/widget.hpp"
#include "game/boot.hpp"

namespace {

std::string env_or(const char* name, std::string fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

int env_frames(const char* name) {
  long n = std::strtol(env_or(name, "0").c_str(), nullptr, 10);
  return n > 0 && n < 1'000'000 ? int(n) : 0;
}

// Test-only: at frame `at`, saves a capture to `shot` (when set) and clicks the middle of the widget named
// `widget` on the current screen, through the same input path as a real mouse.
void click_hook(eng::Context& ctx, int frame, int at, const std::string& widget, const std::string& shot) {
  if (frame != at) return;
  if (!shot.empty() && !eng::save_png(ctx.renderer().capture(), shot))
    ctx.log().error("cannot save the screenshot " + shot);
  eng::Node* screen = ctx.tree().current_screen();
  auto* w = screen ? dynamic_cast<eng::Widget*>(screen->find_named_anywhere(widget)) : nullptr;
  if (!w) {
    ctx.log().error("no widget named " + widget + " to click");
    return;
  }
  eng::InputEvent ev;
  ev.kind = eng::InputEvent::Kind::MouseButton;
  ev.button = eng::MouseButton::Left;
  ev.position = w->global_position() + w->size * 0.5;
  ev.pressed = true;
  ctx.input().inject(ev);
  ev.pressed = false;
  ctx.input().inject(ev);
}

}  // namespace

int main() {
  eng::ContextOptions opts;
  opts.assets_root = "assets";
  opts.viewport_size = {1280, 720};
  eng::App app("vorble", std::move(opts), env_or("VORBLE_PLATFORM", "") == "mobile");
  if (!app.ok()) return 1;
  eng::Context& ctx = app.ctx();
  // The address of the public-address echo service, when the player has one (no service is built in).
  if (std::string url = env_or("VORBLE_PUBLIC_IP_ECHO_URL", ""); !url.empty())
    ctx.settings().set("lobby/public_ip_echo_url", url);
  game::boot(ctx);

  // Test-only hooks for the window smoke tests (the game has no command line): save a capture of the last frame
  // to VORBLE_SCREENSHOT and quit after VORBLE_QUIT_AFTER_FRAMES frames; click the widget VORBLE_CLICK_WIDGET at
  // frame VORBLE_CLICK_FRAME, saving a capture of that frame to VORBLE_CLICK_SCREENSHOT first.
  eng::RunOptions run;
  run.screenshot = env_or("VORBLE_SCREENSHOT", "");
  run.quit_after_frames = env_frames("VORBLE_QUIT_AFTER_FRAMES");
  const std::string widget = env_or("VORBLE_CLICK_WIDGET", "");
  const int click_at = env_frames("VORBLE_CLICK_FRAME");
  const std::string click_shot = env_or("VORBLE_CLICK_SCREENSHOT", "");
  if (!widget.empty() && click_at > 0)
    run.after_frame = [&ctx, click_at, widget, click_shot](int frame) {
      click_hook(ctx, frame, click_at, widget, click_shot);
    };
  return app.run(run);
}
