// Perlin and simplex gradient noise on an integer hash (no permutation table, so the unbounded
// world never repeats), and their fractal sums.
#include "engine/noise/fractal_noise.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng {

namespace {

constexpr double SQRT_HALF = 0.70710678118654752440;
constexpr double SQRT2 = 1.41421356237309504880;
// The bound of 2D Perlin noise with unit gradients is sqrt(1/2); this maps it onto 1.
constexpr double PERLIN_SCALE = SQRT2;
// Measured maximum of our simplex sum with unit gradients is just under 1/99; the rare excess
// is clamped.
constexpr double SIMPLEX_SCALE = 99.0;
// Slopes +1 and -1 meeting halfway give 1/2 there, the one-dimensional noise's bound.
constexpr double GRADIENT_1D_SCALE = 2.0;
// With a lacunarity of 2 every lattice point of a finer octave falls where a coarser one peaks,
// and a gradient noise is 0 at its lattice points, so the sum could never reach its bound. A
// half-cell shift of the finer octaves puts their peaks there instead.
constexpr double FINER_OCTAVE_SHIFT = 0.5;
constexpr double SKEW_F = 0.36602540378443864676;    // (sqrt(3) - 1) / 2
constexpr double UNSKEW_G = 0.21132486540518711775;  // (3 - sqrt(3)) / 6
// Far beyond any world coordinate; keeps floor() inside int64 for hostile inputs.
constexpr double COORD_LIMIT = 1e15;

struct Grad {
  double x, y;
};
constexpr std::array<Grad, 8> GRADIENTS{{{1, 0},
                                         {-1, 0},
                                         {0, 1},
                                         {0, -1},
                                         {SQRT_HALF, SQRT_HALF},
                                         {-SQRT_HALF, SQRT_HALF},
                                         {SQRT_HALF, -SQRT_HALF},
                                         {-SQRT_HALF, -SQRT_HALF}}};

// Lattice hash: combines seed and both coordinates with odd multipliers, then avalanches so
// that neighbouring lattice points get unrelated gradients.
uint32_t lattice_hash(int32_t seed, int64_t ix, int64_t iy) {
  uint32_t h = uint32_t(seed) * 0x9E3779B1u;
  h ^= uint32_t(uint64_t(ix)) * 0x85EBCA77u;
  h = (h << 13) | (h >> 19);
  h ^= uint32_t(uint64_t(iy)) * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

double grad_dot(int32_t seed, int64_t ix, int64_t iy, double dx, double dy) {
  const Grad& g = GRADIENTS[lattice_hash(seed, ix, iy) & 7u];
  return g.x * dx + g.y * dy;
}

// A line's gradients are the two slopes +1 and -1.
double slope_dot(int32_t seed, int64_t ix, double dx) { return (lattice_hash(seed, ix, 0) & 1u) ? dx : -dx; }

double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

double lerp(double a, double b, double t) { return a + (b - a) * t; }

double sane(double v) { return std::isfinite(v) ? std::clamp(v, -COORD_LIMIT, COORD_LIMIT) : 0.0; }

// std::floor for the sane range, without a library call: the same value, the sign of zero included.
double floor_of(double v) {
  double t = double(int64_t(v));
  if (t > v) t -= 1.0;
  return v == 0.0 ? v : t;
}

double simplex_corner(int32_t seed, int64_t ix, int64_t iy, double dx, double dy) {
  double t = 0.5 - dx * dx - dy * dy;
  if (t <= 0) return 0;
  t *= t;
  return t * t * grad_dot(seed, ix, iy, dx, dy);
}

}  // namespace

double perlin_2d(int32_t seed, double x, double y) {
  x = sane(x);
  y = sane(y);
  double fx0 = floor_of(x), fy0 = floor_of(y);
  auto ix = int64_t(fx0), iy = int64_t(fy0);
  double dx = x - fx0, dy = y - fy0;
  double n00 = grad_dot(seed, ix, iy, dx, dy);
  double n10 = grad_dot(seed, ix + 1, iy, dx - 1, dy);
  double n01 = grad_dot(seed, ix, iy + 1, dx, dy - 1);
  double n11 = grad_dot(seed, ix + 1, iy + 1, dx - 1, dy - 1);
  double u = fade(dx), v = fade(dy);
  double raw = lerp(lerp(n00, n10, u), lerp(n01, n11, u), v);
  return std::clamp(raw * PERLIN_SCALE, -1.0, 1.0);
}

double gradient_1d(int32_t seed, double x) {
  x = sane(x);
  double fx0 = floor_of(x);
  auto ix = int64_t(fx0);
  double dx = x - fx0;
  double raw = lerp(slope_dot(seed, ix, dx), slope_dot(seed, ix + 1, dx - 1), fade(dx));
  return std::clamp(raw * GRADIENT_1D_SCALE, -1.0, 1.0);
}

double simplex_2d(int32_t seed, double x, double y) {
  x = sane(x);
  y = sane(y);
  double s = (x + y) * SKEW_F;
  double fi = floor_of(x + s), fj = floor_of(y + s);
  auto i = int64_t(fi), j = int64_t(fj);
  double t = (fi + fj) * UNSKEW_G;
  double x0 = x - (fi - t), y0 = y - (fj - t);
  // Which of the cell's two triangles holds the point decides the middle corner.
  int64_t i1 = x0 > y0 ? 1 : 0;
  int64_t j1 = 1 - i1;
  double x1 = x0 - double(i1) + UNSKEW_G, y1 = y0 - double(j1) + UNSKEW_G;
  double x2 = x0 - 1.0 + 2.0 * UNSKEW_G, y2 = y0 - 1.0 + 2.0 * UNSKEW_G;
  double sum = simplex_corner(seed, i, j, x0, y0) + simplex_corner(seed, i + i1, j + j1, x1, y1) +
               simplex_corner(seed, i + 1, j + 1, x2, y2);
  return std::clamp(sum * SIMPLEX_SCALE, -1.0, 1.0);
}

double FractalNoise::sample(double x, double y) const {
  double amplitude = 1.0, total = 0.0, bound = 0.0, f = frequency;
  for (int i = 0; i < octaves; ++i) {
    // Each octave its own seed, so octaves are not correlated; wraps like the int32 it is.
    auto octave_seed = int32_t(uint32_t(seed) + uint32_t(i));
    double v = type == NoiseType::Perlin ? perlin_2d(octave_seed, x * f, y * f) : simplex_2d(octave_seed, x * f, y * f);
    total += amplitude * v;
    bound += std::fabs(amplitude);
    amplitude *= gain;
    f *= lacunarity;
  }
  if (bound == 0.0 || !std::isfinite(total)) return 0.0;
  return std::clamp(total / bound, -1.0, 1.0);
}

FractalNoise::Settled FractalNoise::sample_against(double x, double y, double low, double high) const {
  return SettlingNoise(*this, low, high).at(x, y);
}

SettlingNoise::SettlingNoise(const FractalNoise& noise, double low, double high)
    : noise_(noise), exact_only_(noise.octaves > MAX_OCTAVES) {
  if (exact_only_) return;
  // The same running products and sum as sample(), so the bound is the very same number.
  double amplitude = 1.0;
  for (int i = 0; i < noise_.octaves; ++i) {
    amplitudes_[i] = amplitude;
    bound_ += std::fabs(amplitude);
    amplitude *= noise_.gain;
  }
  // After octave i the others add at most the sum of their amplitudes, each octave giving a value in [-1, 1].
  double left = 0.0;
  for (int i = noise_.octaves - 1; i >= 0; --i) {
    below_[i] = low * bound_ - left;   // a partial sum under this stays under low
    above_[i] = high * bound_ + left;  // one over this stays over high
    left += std::fabs(amplitudes_[i]);
  }
}

FractalNoise::Settled SettlingNoise::at(double x, double y) const {
  using Settled = FractalNoise::Settled;
  if (exact_only_) return {Settled::Exact, noise_.sample(x, y)};
  const int octaves = noise_.octaves;
  double total = 0.0, f = noise_.frequency;
  for (int i = 0; i < octaves; ++i) {
    auto octave_seed = int32_t(uint32_t(noise_.seed) + uint32_t(i));
    double v = noise_.type == NoiseType::Perlin ? perlin_2d(octave_seed, x * f, y * f)
                                                : simplex_2d(octave_seed, x * f, y * f);
    total += amplitudes_[i] * v;
    f *= noise_.lacunarity;
    if (i + 1 == octaves || !std::isfinite(total)) break;
    if (total < below_[i]) return {Settled::Below, 0.0};
    if (total > above_[i]) return {Settled::Above, 0.0};
  }
  if (bound_ == 0.0 || !std::isfinite(total)) return {Settled::Exact, 0.0};
  return {Settled::Exact, std::clamp(total / bound_, -1.0, 1.0)};
}

double FractalNoise::sample(double x) const {
  double amplitude = 1.0, total = 0.0, bound = 0.0, f = frequency;
  for (int i = 0; i < octaves; ++i) {
    auto octave_seed = int32_t(uint32_t(seed) + uint32_t(i));
    total += amplitude * gradient_1d(octave_seed, sane(x) * f + (i == 0 ? 0.0 : FINER_OCTAVE_SHIFT));
    bound += std::fabs(amplitude);
    amplitude *= gain;
    f *= lacunarity;
  }
  if (bound == 0.0 || !std::isfinite(total)) return 0.0;
  return std::clamp(total / bound, -1.0, 1.0);
}

}  // namespace eng
