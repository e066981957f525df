// SDL events to input events: keys paired with the text they typed, mouse, wheel as buttons, touch fingers.
#include "engine/input/sdl_input.hpp"

#include <SDL2/SDL.h>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"

namespace eng {

// Empties SDL's event queue once per input phase, turning what it recognises into InputEvent
// values queued on the context's Input. Closing the window only raises a request there, and a new
// window size goes straight to the Viewport. A key press takes along the text event right behind
// it, so one InputEvent can carry both key and character. The map of live fingers is the one state
// kept between calls; it gives each touch a small index from finger down to finger up.
static_assert(keys::RIGHT == SDLK_RIGHT && keys::LSHIFT == SDLK_LSHIFT && keys::KP_ENTER == SDLK_KP_ENTER &&
              keys::ESCAPE == SDLK_ESCAPE && keys::RCTRL == SDLK_RCTRL);
// pump copies SDL's modifier bits into InputEvent::mods unchanged, so these masks must equal SDL's
// own.
static_assert(keys::MOD_SHIFT == KMOD_SHIFT && keys::MOD_CTRL == KMOD_CTRL && keys::MOD_ALT == KMOD_ALT);

namespace {

// Decodes one UTF-8 code point and advances past it; 0 at the end. A malformed byte is skipped.
uint32_t next_code_point(const char*& s) {
  auto b = [&](int i) { return uint32_t(static_cast<unsigned char>(s[i])); };
  // The terminating zero is no continuation byte, so checking cont(1), cont(2), cont(3) in that
  // order never reads past the end of a cut-off sequence.
  auto cont = [&](int i) { return (b(i) & 0xC0) == 0x80; };
  for (;;) {
    uint32_t c = b(0);
    if (c == 0) return 0;
    if (c < 0x80) {
      s += 1;
      return c;
    }
    if ((c & 0xE0) == 0xC0 && cont(1)) {
      // Bytes C3 A9, for example, give (3 << 6) | 0x29 = 0xE9, which is é.
      uint32_t cp = ((c & 0x1F) << 6) | (b(1) & 0x3F);
      s += 2;
      return cp;
    }
    if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
      uint32_t cp = ((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
      s += 3;
      return cp;
    }
    if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
      uint32_t cp = ((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
      s += 4;
      return cp;
    }
    s += 1;
  }
}

// Text without a key press of its own (the rest of an input method's string): key events with no key code.
void inject_text(Input& in, const char* text) {
  while (uint32_t cp = next_code_point(text)) {
    InputEvent ev;
    ev.kind = InputEvent::Kind::Key;
    ev.pressed = true;
    ev.unicode = cp;
    in.inject(std::move(ev));
  }
}

// Other buttons map to None, which pump uses to discard the event.
MouseButton from_sdl_button(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return MouseButton::None;
  }
}

}  // namespace

// Returns the index of a known finger. An unknown one gets -1, or with claim the lowest free
// index: with fingers 0 and 1 down, lifting the first lets the next touch take 0 while the other
// keeps 1.
int SdlEventPump::finger_index(int64_t id, bool claim) {
  if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
  if (!claim) return -1;
  auto taken = [&](int i) {
    for (const auto& [f, j] : fingers_)
      if (j == i) return true;
    return false;
  };
  int idx = 0;
  while (taken(idx)) ++idx;
  fingers_[id] = idx;
  return idx;
}

void SdlEventPump::pump() {
  Input& in = ctx_.input();
  Viewport& vp = ctx_.viewport();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    InputEvent ev;
    switch (e.type) {
      case SDL_QUIT: in.inject_close_request(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) vp.set_size({e.window.data1, e.window.data2});
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        ev.kind = InputEvent::Kind::Key;
        ev.keycode = e.key.keysym.sym;
        ev.scancode = e.key.keysym.scancode;
        ev.pressed = e.type == SDL_KEYDOWN;
        ev.echo = e.key.repeat != 0;
        ev.mods = e.key.keysym.mod;
        // The text a key press typed arrives as the very next event.
        SDL_Event next;
        const char* rest = nullptr;
        // Peeking over the full range looks at the head of the queue only. Fetching text directly
        // would pull it from behind unrelated events and attach it to the wrong key.
        if (ev.pressed && SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
            next.type == SDL_TEXTINPUT && SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
          rest = next.text.text;
          // Advances rest past the first character: for "ab" the key event carries 'a', and
          // inject_text sends 'b' afterwards. rest points into next, which must therefore live
          // until that call.
          ev.unicode = next_code_point(rest);
        }
        in.inject(std::move(ev));
        if (rest) inject_text(in, rest);
        break;
      }
      case SDL_TEXTINPUT: inject_text(in, e.text.text); break;
      case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches. The finger cases below report those, so
        // without this check one touch would arrive twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        ev.kind = InputEvent::Kind::MouseMotion;
        ev.position = {double(e.motion.x), double(e.motion.y)};
        ev.relative = {double(e.motion.xrel), double(e.motion.yrel)};
        in.inject(std::move(ev));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        ev.kind = InputEvent::Kind::MouseButton;
        ev.button = from_sdl_button(e.button.button);
        ev.pressed = e.type == SDL_MOUSEBUTTONDOWN;
        ev.position = {double(e.button.x), double(e.button.y)};
        if (ev.button != MouseButton::None) in.inject(std::move(ev));
        break;
      case SDL_MOUSEWHEEL: {
        // A purely horizontal scroll has y == 0 and produces nothing.
        if (e.wheel.y == 0) break;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        ev.kind = InputEvent::Kind::MouseButton;
        ev.button = e.wheel.y > 0 ? MouseButton::WheelUp : MouseButton::WheelDown;
        ev.position = {double(mx), double(my)};
        ev.pressed = true;
        // The wheel has no held state, so each event becomes a press and a release at once,
        // whatever the size of y. The press is copied because ev is reused for the release.
        in.inject(ev);
        ev.pressed = false;
        in.inject(std::move(ev));
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        bool down = e.type == SDL_FINGERDOWN;
        // Only a finger going down may claim an index; motion or release of an unknown finger gets
        // -1 and is ignored.
        int idx = finger_index(e.tfinger.fingerId, down);
        if (idx < 0) break;
        Vec2 size = vp.size().to_vec2();
        ev.kind = e.type == SDL_FINGERMOTION ? InputEvent::Kind::Drag : InputEvent::Kind::Touch;
        ev.index = idx;
        ev.pressed = e.type != SDL_FINGERUP;
        // SDL reports touches as fractions of the window, so 0.5 on a 1280-pixel-wide viewport
        // becomes 640.
        ev.position = {double(e.tfinger.x) * size.x, double(e.tfinger.y) * size.y};
        ev.relative = {double(e.tfinger.dx) * size.x, double(e.tfinger.dy) * size.y};
        // ev already holds the index, so the release still names it while the next finger down can
        // reuse it.
        if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
        in.inject(std::move(ev));
        break;
      }
      default: break;
    }
  }
}

}  // namespace eng
