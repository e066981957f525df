// The windowed game: SDL video, the window and its renderer, the system clipboard, event pumping and the
// real-clock main loop around one context.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/library_guards.hpp"
#include "engine/core/context.hpp"

namespace eng {

class SdlEventPump;
struct SystemCursors;

struct RunOptions {
  double max_dt_sec = 0.1;  // a stall (a dragged window, a breakpoint) is not replayed as a burst of steps
  // Test-only: when > 0, every frame advances the game by exactly this much, whatever the real time, so a
  // scripted run plays out the same on a loaded machine.
  double fixed_dt_sec = 0;
  // Test-only: runs after each frame (counted from 1) has been drawn and before it is shown, so it can capture it.
  std::function<void(int frame)> after_frame;
  // Test-only: false lets each frame follow the one before without a rest, so a scripted run on a fixed step
  // takes only as long as its drawing.
  bool paced = true;
};

class App {
 public:
  // Forces the windowed mode. `mobile`: the platform reports a phone; touch then stops producing mouse events.
  App(std::string title, ContextOptions opts, bool mobile = false);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  bool ok() const { return ok_; }
  Context& ctx() { return *ctx_; }
  // Runs frames until the context asks to quit. Returns the process exit code.
  int run(const RunOptions& run = {});

 private:
  SdlVideo video_;  // first member: outlives the context and its window
  std::unique_ptr<Context> ctx_;
  std::unique_ptr<SdlEventPump> pump_;
  std::unique_ptr<SystemCursors> cursors_;  // freed before the video goes
  bool ok_ = false;
};

}  // namespace eng
