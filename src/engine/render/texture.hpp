// A drawable picture: CPU pixels always kept; the renderer uploads them when first drawn.
#pragma once
#include <memory>
#include <string>

#include "engine/render/image.hpp"

namespace eng {

class Texture {
 public:
  explicit Texture(Image img, std::string source_path = {}) : image_(std::move(img)), path_(std::move(source_path)) {}
  int width() const { return image_.width(); }
  int height() const { return image_.height(); }
  const Image& image() const { return image_; }
  const std::string& path() const { return path_; }
  // The renderer's uploaded copy; owned and freed by the renderer that made it.
  std::shared_ptr<void> gpu_handle;

 private:
  Image image_;
  std::string path_;
};

}  // namespace eng
