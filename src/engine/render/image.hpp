// CPU-side pixels: what procedural art draws into, what textures upload, what screenshots return.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/types.hpp"

namespace eng {

class Image {
 public:
  Image() = default;
  Image(int w, int h, Color fill = {0, 0, 0, 0});
  int width() const { return w_; }
  int height() const { return h_; }
  bool empty() const { return w_ <= 0 || h_ <= 0; }
  // Pixels are RGBA8, row-major; out-of-range reads give transparent black, writes are ignored.
  Color get(int x, int y) const;
  void set(int x, int y, Color c);
  void blend(int x, int y, Color c);  // source-over
  void fill_rect(int x, int y, int w, int h, Color c);
  uint32_t raw(int x, int y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
  const std::vector<uint32_t>& pixels() const { return px_; }  // 0xAABBGGRR
  std::vector<uint32_t>& pixels() { return px_; }
  Image sub_image(int x, int y, int w, int h) const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<uint32_t> px_;
};

}  // namespace eng
