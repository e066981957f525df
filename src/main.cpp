// Starts vorble: a window, the game's boot, and the main loop until the window is closed.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/png.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/widget.hpp"
#include "game/assembly/boot.hpp"
#include "game/player/player.hpp"
#include "game/assembly/world.hpp"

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

// Test-only: a key held from one frame to another, as a person at the keyboard would.
struct KeyHold {
  int32_t keycode = 0;
  int from = 0, to = 0;
};

std::optional<int32_t> key_named(std::string_view name) {
  namespace k = eng::keys;
  constexpr std::array<std::pair<std::string_view, int32_t>, 5> KEYS{
      {{"right", k::RIGHT}, {"left", k::LEFT}, {"up", k::UP}, {"space", k::SPACE}, {"shift", k::LSHIFT}}};
  for (const auto& [n, code] : KEYS)
    if (n == name) return code;
  return std::nullopt;
}

// "right:60-300,space:90-92": entries that do not read as NAME:FROM-TO with FROM < TO are skipped.
std::vector<KeyHold> parse_key_holds(const std::string& text) {
  std::vector<KeyHold> out;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ',')) {
    const size_t colon = item.find(':'), dash = item.find('-', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || dash == std::string::npos) continue;
    const auto key = key_named(std::string_view(item).substr(0, colon));
    const long from = std::strtol(item.c_str() + colon + 1, nullptr, 10);
    const long to = std::strtol(item.c_str() + dash + 1, nullptr, 10);
    if (key && from > 0 && from < to && to < 1'000'000) out.push_back({*key, int(from), int(to)});
  }
  return out;
}

// Test-only: presses each held key after its first frame and lets go after its last, through the same
// input path as the window's keyboard events.
void key_hook(eng::Context& ctx, int frame, const std::vector<KeyHold>& holds) {
  for (const KeyHold& h : holds) {
    if (frame != h.from && frame != h.to) continue;
    eng::InputEvent ev;
    ev.kind = eng::InputEvent::Kind::Key;
    ev.keycode = h.keycode;
    ev.pressed = frame == h.from;
    ctx.input().inject(ev);
  }
}

// Test-only: prints where this machine's own player and its camera are, for a test reading the game's output.
void report_player(eng::Context& ctx, int frame) {
  auto* w = ctx.tree().first_in_role_as<game::World>("world");
  auto* p = w ? dynamic_cast<game::Player*>(w->hosting.st().local_player.get()) : nullptr;
  if (p && p->cam)
    std::printf("local player at frame %d: x=%.2f y=%.2f on_floor=%d camera_x=%.2f camera_y=%.2f\n", frame,
                p->position.x, p->position.y, int(p->is_on_floor()), p->cam->screen_center().x,
                p->cam->screen_center().y);
  else
    std::printf("local player at frame %d: none\n", frame);
  std::fflush(stdout);
}

std::vector<int> parse_frames(const std::string& text) {
  std::vector<int> out;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ','))
    if (long n = std::strtol(item.c_str(), nullptr, 10); n > 0 && n < 1'000'000) out.push_back(int(n));
  return out;
}

}  // namespace

int main() {
  eng::ContextOptions opts;
  // Test-only: a fixed seed for the game's generator, so a test's newly created world is the same every run.
  if (const char* seed = std::getenv("VORBLE_ENTROPY_SEED")) opts.entropy_seed = std::strtoull(seed, nullptr, 10);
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
  // frame VORBLE_CLICK_FRAME, saving a capture of that frame to VORBLE_CLICK_SCREENSHOT first; hold the keys of
  // VORBLE_KEYS ("right:60-300,space:90-92": a key name, its first and last frame); print the local player's
  // position after each frame of VORBLE_REPORT_PLAYER_FRAMES ("60,330"); with VORBLE_FIXED_STEP_FRAMES set,
  // every frame advances the game by 1/60 s whatever the real time, so a scripted run plays out alike everywhere.
  eng::RunOptions run;
  if (!env_or("VORBLE_FIXED_STEP_FRAMES", "").empty()) run.fixed_dt_sec = 1.0 / 60;
  run.screenshot = env_or("VORBLE_SCREENSHOT", "");
  run.quit_after_frames = env_frames("VORBLE_QUIT_AFTER_FRAMES");
  const std::string widget = env_or("VORBLE_CLICK_WIDGET", "");
  const int click_at = env_frames("VORBLE_CLICK_FRAME");
  const std::string click_shot = env_or("VORBLE_CLICK_SCREENSHOT", "");
  const std::vector<KeyHold> holds = parse_key_holds(env_or("VORBLE_KEYS", ""));
  const std::vector<int> reports = parse_frames(env_or("VORBLE_REPORT_PLAYER_FRAMES", ""));
  if ((!widget.empty() && click_at > 0) || !holds.empty() || !reports.empty())
    run.after_frame = [&ctx, click_at, widget, click_shot, holds, reports](int frame) {
      if (!widget.empty() && click_at > 0) click_hook(ctx, frame, click_at, widget, click_shot);
      key_hook(ctx, frame, holds);
      for (int at : reports)
        if (at == frame) report_player(ctx, frame);
    };
  return app.run(run);
}
