// SDL video and SDL_ttf start-up and shut-down.
#include "engine/app/library_guards.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

namespace eng {

SdlVideo::SdlVideo() : ok_(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {}
SdlVideo::~SdlVideo() {
  if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

TtfLibrary::TtfLibrary() : ok_(TTF_Init() == 0) {}
TtfLibrary::~TtfLibrary() {
  if (ok_) TTF_Quit();
}

}  // namespace eng
