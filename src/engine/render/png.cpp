// PNG encoding and decoding through SDL surfaces.
#include "engine/render/png.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

namespace eng {

// Returns false for an empty image, a surface that cannot be made or a failed write.
bool save_png(const Image& img, const std::filesystem::path& file) {
  if (img.empty()) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.width(), img.height(), 32, SDL_PIXELFORMAT_ABGR8888);
  if (!s) return false;
  // Copied row by row because a surface's pitch may be wider than width × 4 bytes, while the
  // image's rows are packed without gaps.
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, img.pixels().data() + size_t(y) * size_t(img.width()),
                size_t(img.width()) * 4);
  bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

std::optional<Image> load_png(const std::filesystem::path& file) {
  SDL_Surface* raw = IMG_Load(file.string().c_str());
  if (!raw) return std::nullopt;
  // Palette or 24-bit files become four bytes a pixel here, which the row copy below relies on.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return std::nullopt;
  Image img(s->w, s->h);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(img.pixels().data() + size_t(y) * size_t(s->w), static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                size_t(s->w) * 4);
  // The pixels are already copied, so the image outlives the surface.
  SDL_FreeSurface(s);
  return img;
}

}  // namespace eng
