// Windowed start-up and the main loop.
#include "engine/app/app.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/app/frame_pacer.hpp"
#include "engine/input/input.hpp"
#include "engine/input/sdl_input.hpp"
#include "engine/platform/sdl_clipboard.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sdl_renderer.hpp"
#include "engine/render/viewport.hpp"

namespace eng {

// The system's pointer shapes, made once the video is up.
struct SystemCursors {
  SDL_Cursor* arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  SDL_Cursor* hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  SystemCursors() = default;
  SystemCursors(const SystemCursors&) = delete;
  SystemCursors& operator=(const SystemCursors&) = delete;
  ~SystemCursors() {
    if (arrow) SDL_FreeCursor(arrow);
    if (hand) SDL_FreeCursor(hand);
  }
  void show(CursorShape shape) const {
    SDL_Cursor* c = shape == CursorShape::PointingHand ? hand : arrow;
    if (c) SDL_SetCursor(c);
  }
};

App::App(std::string title, ContextOptions opts, bool mobile) {
  opts.mode = ContextOptions::Mode::Windowed;
  if (mobile) SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  ctx_ = std::make_unique<Context>(std::move(opts));
  if (!video_.ok()) {
    ctx_->log().error(std::string("cannot start video: ") + SDL_GetError());
    return;
  }
  auto r = SdlRenderer::create(title, ctx_->options().viewport_size, ctx_->log());
  if (!r) return;
  SDL_Window* window = r->window();
  ctx_->viewport().set_size(r->output_size());
  ctx_->set_renderer(std::move(r));
  ctx_->set_clipboard(std::make_unique<SdlClipboard>());
  pump_ = std::make_unique<SdlEventPump>(*ctx_);
  ctx_->input().set_event_source([this] { pump_->pump(); });
  ctx_->input().set_mouse_visibility_hook([](bool on) { SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE); });
  cursors_ = std::make_unique<SystemCursors>();
  ctx_->input().set_cursor_shape_hook([c = cursors_.get()](CursorShape shape) { c->show(shape); });
  SDL_SetWindowTitle(window, title.c_str());
  ok_ = true;
}

App::~App() {
  // The tree goes before the window it draws into.
  ctx_.reset();
  cursors_.reset();
}

int App::run(const RunOptions& run) {
  if (!ok_) return 1;
  const uint64_t freq = SDL_GetPerformanceFrequency();
  uint64_t last = SDL_GetPerformanceCounter();
  int frames = 0;
  while (!ctx_->quit_requested()) {
    uint64_t now = SDL_GetPerformanceCounter();
    double dt = run.fixed_dt_sec > 0 ? run.fixed_dt_sec : std::min(double(now - last) / double(freq), run.max_dt_sec);
    last = now;
    ctx_->frame(dt);
    ++frames;
    const bool drawn = ctx_->viewport().drawing_enabled();
    if (run.after_frame) run.after_frame(frames);
    // A frame that drew nothing is not shown: the window keeps its last picture, and the display's vsync does
    // not hold back a scripted run that plays frames without drawing them.
    if (drawn) ctx_->renderer().present();
    const double presented = double(SDL_GetPerformanceCounter() - now) / double(freq);
    // A precise sleep: a rest cut short to whole milliseconds would let the loop run past the cap.
    if (const double rest = frame_rest_sec(presented); run.paced && rest > 0)
      std::this_thread::sleep_for(std::chrono::duration<double>(rest));
  }
  return 0;
}

}  // namespace eng
