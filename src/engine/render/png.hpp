// PNG files to and from images (SDL_image; needs no window).
#pragma once
#include <filesystem>
#include <optional>

#include "engine/render/image.hpp"

namespace eng {

bool save_png(const Image& img, const std::filesystem::path& file);
std::optional<Image> load_png(const std::filesystem::path& file);

}  // namespace eng
