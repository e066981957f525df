// Clipboard text through SDL (needs the video subsystem, which the windowed app holds).
#include "engine/platform/sdl_clipboard.hpp"

#include <SDL2/SDL.h>

namespace eng {

std::string SdlClipboard::get() const {
  char* t = SDL_GetClipboardText();
  std::string out = t ? t : "";
  SDL_free(t);
  return out;
}

void SdlClipboard::set(std::string text) { SDL_SetClipboardText(text.c_str()); }

}  // namespace eng
