// A small drawing helper over an image for the procedural art: seeded texture, shapes, specks.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/rng.hpp"
#include "engine/noise/fractal_noise.hpp"
#include "engine/render/image.hpp"

namespace world_model::art {

// Draws procedural pictures into an image the caller owns, from seeded noise and a seeded random
// generator. The shapes build on each other: lines and specks are made of discs, frames of
// rectangles. Shapes blend their colour over what is there, while texture, holes and the bevel
// replace pixels, so the order of calls shapes the result. Random draws come from one shared
// sequence, so an added draw changes every later one.
inline eng::Color rgb(int r, int g, int b, int a = 255) { return eng::Color::rgb8(r, g, b, a); }
// Factors above 1 lighten. Channels are clamped, so 0.9 * 1.15 ends at 1, and alpha is kept.
inline eng::Color shade(eng::Color c, float f) {
  return {std::clamp(c.r * f, 0.f, 1.f), std::clamp(c.g * f, 0.f, 1.f), std::clamp(c.b * f, 0.f, 1.f), c.a};
}
inline eng::Color with_alpha(eng::Color c, float a) { return {c.r, c.g, c.b, a}; }

// Holds a reference to the image, which must outlive the painter.
class Painter {
 public:
  Painter(eng::Image& img, uint64_t seed) : img_(img), rng_(seed) {
    noise_.type = eng::NoiseType::Simplex;
    // The noise keeps only the low 32 bits of the seed, so seeds that differ only above them share
    // a texture but not their random draws.
    noise_.seed = int32_t(uint32_t(seed));
    noise_.octaves = 3;
  }
  int w() const { return img_.width(); }
  int h() const { return img_.height(); }
  eng::Rng& rng() { return rng_; }
  int randi(int a, int b) { return int(rng_.randi_range(a, b)); }

  // Fills a rectangle with `base`, its brightness varied by noise (amount 0 ... 1).
  void textured(int x0, int y0, int rw, int rh, eng::Color base, double amount, double freq) {
    noise_.frequency = freq;
    for (int y = y0; y < y0 + rh; ++y)
      for (int x = x0; x < x0 + rw; ++x) {
        // Sampled at image coordinates, so neighbouring areas with the same frequency continue one
        // pattern. No random draw is used.
        double n = noise_.sample(x, y);
        img_.set(x, y, shade(base, float(1.0 + amount * n)));
      }
  }
  void fill(eng::Color c) { img_.fill_rect(0, 0, w(), h(), c); }
  void rect(int x, int y, int rw, int rh, eng::Color c) {
    for (int j = y; j < y + rh; ++j)
      for (int i = x; i < x + rw; ++i) img_.blend(i, j, c);
  }
  void frame(int x, int y, int rw, int rh, int t, eng::Color c) {
    rect(x, y, rw, t, c);
    rect(x, y + rh - t, rw, t, c);
    // The side strips leave out the corners, so a translucent colour is not blended there twice. A
    // 16 by 16 frame of thickness 2 has sides of 2 by 12.
    rect(x, y + t, t, rh - 2 * t, c);
    rect(x + rw - t, y + t, t, rh - 2 * t, c);
  }
  void disc(double cx, double cy, double r, eng::Color c) {
    for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); ++y)
      for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); ++x) {
        // Measures from the pixel's centre. A disc at (8, 8) with radius 1 fills four pixels; with
        // radius 0.5 it fills none.
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (dx * dx + dy * dy <= r * r) img_.blend(x, y, c);
      }
  }
  // Clears a disc to transparent (holes in leaves).
  void hole(double cx, double cy, double r) {
    for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); ++y)
      for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); ++x) {
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        // Replaces the pixel, since blending in a transparent colour would leave it visible.
        if (dx * dx + dy * dy <= r * r) img_.set(x, y, {0, 0, 0, 0});
      }
  }
  void line(double x0, double y0, double x1, double y1, double thickness, eng::Color c) {
    double len = std::hypot(x1 - x0, y1 - y0);
    // Two steps per pixel of length leave no gaps; at least one step avoids dividing by zero when
    // both ends coincide.
    int steps = std::max(1, int(len * 2));
    for (int i = 0; i <= steps; ++i) {
      double t = double(i) / steps;
      disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, thickness / 2, c);
    }
  }
  // Small clusters of pixels of colour c inside the rectangle.
  void specks(int x0, int y0, int rw, int rh, int count, double rmin, double rmax, eng::Color c) {
    for (int i = 0; i < count; ++i) {
      double r = rmin + (rmax - rmin) * rng_.randf();
      // Only the centre is kept inside the rectangle; the disc may reach past the edge by its
      // radius.
      disc(x0 + rng_.randf() * rw, y0 + rng_.randf() * rh, r, c);
    }
  }
  // Darkens a one-pixel border so neighbouring blocks read as separate cells.
  void bevel(float dark = 0.7f, float light = 1.15f) {
    for (int i = 0; i < w(); ++i) {
      img_.set(i, h() - 1, shade(img_.get(i, h() - 1), dark));
      img_.set(i, 0, shade(img_.get(i, 0), light));
    }
    // Corners are shaded by both loops: the bottom right one ends at 0.7 * 0.7 = 0.49 of its
    // brightness. The top and left edges are lightened, and a second call would shade everything
    // again.
    for (int j = 0; j < h(); ++j) {
      img_.set(w() - 1, j, shade(img_.get(w() - 1, j), dark));
      img_.set(0, j, shade(img_.get(0, j), light));
    }
  }
  eng::Image& image() { return img_; }

 private:
  eng::Image& img_;
  eng::Rng rng_;
  eng::FractalNoise noise_;
};

}  // namespace world_model::art
