// Perlin and simplex gradient noise on an integer hash (no permutation table, so the unbounded
// world never repeats), and their fractal sums.
#include "engine/noise/fractal_noise.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORBLE_NOISE_X86 1
#endif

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
inline uint32_t lattice_hash(int32_t seed, int64_t ix, int64_t iy) {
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

inline double grad_dot(int32_t seed, int64_t ix, int64_t iy, double dx, double dy) {
  const Grad& g = GRADIENTS[lattice_hash(seed, ix, iy) & 7u];
  return g.x * dx + g.y * dy;
}

// A line's gradients are the two slopes +1 and -1.
double slope_dot(int32_t seed, int64_t ix, double dx) { return (lattice_hash(seed, ix, 0) & 1u) ? dx : -dx; }

double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

double lerp(double a, double b, double t) { return a + (b - a) * t; }

double sane(double v) { return std::isfinite(v) ? std::clamp(v, -COORD_LIMIT, COORD_LIMIT) : 0.0; }

// std::floor for the sane range, without a library call: the same value, the sign of zero included.
// A floor is never of the other sign than its argument, so taking the argument's sign only matters for -0.
double floor_of(double v) {
  const double t = double(int64_t(v));
  return std::copysign(t - (t > v ? 1.0 : 0.0), v);
}

// One corner's share: the kernel (0.5 - r^2)^4 times the gradient's slope, or 0 outside the kernel's reach.
// Worked out whether or not the corner reaches, then chosen, so the sampler takes no branch a point can mispredict.
inline double simplex_corner(int32_t seed, int64_t ix, int64_t iy, double dx, double dy) {
  const double t = 0.5 - dx * dx - dy * dy;
  const double tt = t * t;
  const double share = tt * tt * grad_dot(seed, ix, iy, dx, dy);
  return t <= 0 ? 0.0 : share;
}

// simplex_2d itself, for the fractal sums to inline.
inline double simplex_at(int32_t seed, double x, double y) {
  x = sane(x);
  y = sane(y);
  const double s = (x + y) * SKEW_F;
  const double fi = floor_of(x + s), fj = floor_of(y + s);
  const auto i = int64_t(fi), j = int64_t(fj);
  const double t = (fi + fj) * UNSKEW_G;
  const double x0 = x - (fi - t), y0 = y - (fj - t);
  // Which of the cell's two triangles holds the point decides the middle corner.
  const int64_t i1 = x0 > y0 ? 1 : 0;
  const int64_t j1 = 1 - i1;
  const double x1 = x0 - double(i1) + UNSKEW_G, y1 = y0 - double(j1) + UNSKEW_G;
  const double x2 = x0 - 1.0 + 2.0 * UNSKEW_G, y2 = y0 - 1.0 + 2.0 * UNSKEW_G;
  const double sum = simplex_corner(seed, i, j, x0, y0) + simplex_corner(seed, i + i1, j + j1, x1, y1) +
                     simplex_corner(seed, i + 1, j + 1, x2, y2);
  return std::clamp(sum * SIMPLEX_SCALE, -1.0, 1.0);
}

// One octave of either base noise.
inline double octave_at(NoiseType type, int32_t seed, double x, double y) {
  return type == NoiseType::Perlin ? perlin_2d(seed, x, y) : simplex_at(seed, x, y);
}

// One octave of simplex noise along a line of constant x: out[k] = simplex_at(seed, x, ys[k]).
void simplex_points_plain(int32_t seed, double x, const double* ys, size_t n, double* out) {
  for (size_t k = 0; k < n; ++k) out[k] = simplex_at(seed, x, ys[k]);
}

#ifdef VORBLE_NOISE_X86
// Eight points at a time, as two groups of four doubles, with the very same operations in the very same order as
// simplex_at, lane by lane (no fused multiply-add, and a floor that is exact), so every value is the same double;
// the lattice hashes of both groups share eight 32-bit lanes. Points whose lattice coordinates could leave those
// lanes go through simplex_at.
constexpr double LANE_LIMIT = double(1 << 28);
// The gradient table's two halves, each four doubles that vpermd picks from as pairs of 32-bit words.
alignas(32) constexpr double GRAD_X_LOW[4] = {1, -1, 0, 0};
alignas(32) constexpr double GRAD_X_HIGH[4] = {SQRT_HALF, -SQRT_HALF, SQRT_HALF, -SQRT_HALF};
alignas(32) constexpr double GRAD_Y_LOW[4] = {0, 0, 1, -1};
alignas(32) constexpr double GRAD_Y_HIGH[4] = {SQRT_HALF, SQRT_HALF, -SQRT_HALF, -SQRT_HALF};

__attribute__((target("avx2"))) inline __m256i lattice_hash8(__m256i seed_part, __m256i ix, __m256i iy) {
  __m256i h = _mm256_xor_si256(seed_part, _mm256_mullo_epi32(ix, _mm256_set1_epi32(int32_t(0x85EBCA77u))));
  h = _mm256_or_si256(_mm256_slli_epi32(h, 13), _mm256_srli_epi32(h, 19));
  h = _mm256_xor_si256(h, _mm256_mullo_epi32(iy, _mm256_set1_epi32(int32_t(0xC2B2AE3Du))));
  h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
  h = _mm256_mullo_epi32(h, _mm256_set1_epi32(int32_t(0x7FEB352Du)));
  h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 15));
  h = _mm256_mullo_epi32(h, _mm256_set1_epi32(int32_t(0x846CA68Bu)));
  return _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
}

// The doubles of a four-entry table that each lane's pair of word indices names.
__attribute__((target("avx2"))) inline __m256d pick4(const double* table, __m256i words) {
  const __m256i t = _mm256_load_si256(reinterpret_cast<const __m256i*>(table));
  return _mm256_castsi256_pd(_mm256_permutevar8x32_epi32(t, words));
}

struct Gradients4 {
  __m256d x, y;
};

// GRADIENTS[hash & 7] of four lattice points, from the word pairs hash * 2, hash * 2 + 1 of each lane: vpermd reads
// only an index's three low bits, so these name the double that the hash's two low bits pick from each half of the
// table, and the hash's bit 2, bit 35 of the pair, moved to the sign bit chooses the half. The very table values,
// fetched without a gather, which this processor does slowly.
__attribute__((target("avx2"))) inline Gradients4 gradients4(__m256i words) {
  const __m256d upper = _mm256_castsi256_pd(_mm256_slli_epi64(words, 28));
  return {_mm256_blendv_pd(pick4(GRAD_X_LOW, words), pick4(GRAD_X_HIGH, words), upper),
          _mm256_blendv_pd(pick4(GRAD_Y_LOW, words), pick4(GRAD_Y_HIGH, words), upper)};
}

// The gradients of the eight lattice points whose hashes the lanes hold: the first group's from the low four.
__attribute__((target("avx2"))) inline void gradients8(__m256i hash, Gradients4& first, Gradients4& second) {
  const __m256i even = _mm256_slli_epi32(hash, 1), odd = _mm256_or_si256(even, _mm256_set1_epi32(1));
  const __m256i low = _mm256_unpacklo_epi32(even, odd), high = _mm256_unpackhi_epi32(even, odd);
  first = gradients4(_mm256_permute2x128_si256(low, high, 0x20));
  second = gradients4(_mm256_permute2x128_si256(low, high, 0x31));
}

__attribute__((target("avx2"))) inline __m256d corner4(Gradients4 grad, __m256d dx, __m256d dy) {
  const __m256d t = _mm256_sub_pd(_mm256_sub_pd(_mm256_set1_pd(0.5), _mm256_mul_pd(dx, dx)), _mm256_mul_pd(dy, dy));
  const __m256d tt = _mm256_mul_pd(t, t);
  const __m256d share =
      _mm256_mul_pd(_mm256_mul_pd(tt, tt), _mm256_add_pd(_mm256_mul_pd(grad.x, dx), _mm256_mul_pd(grad.y, dy)));
  return _mm256_andnot_pd(_mm256_cmp_pd(t, _mm256_setzero_pd(), _CMP_LE_OQ), share);
}

// Whether four coordinates along the line keep their lattice coordinates inside the 32-bit lanes.
__attribute__((target("avx2"))) inline bool in_lanes(__m256d y) {
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), y);
  return _mm256_movemask_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(LANE_LIMIT), _CMP_LT_OQ)) == 0xF;
}

// Four points' skewed cell, which of its triangles holds each, and their offsets from the triangle's corners.
struct Cell4 {
  __m128i i, j, di, dj;
  __m256d x0, y0, x1, y1, x2, y2;
};

__attribute__((target("avx2"))) inline Cell4 cell4(__m256d vx, __m256d y) {
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d g = _mm256_set1_pd(UNSKEW_G), g2 = _mm256_set1_pd(2.0 * UNSKEW_G);
  const __m256d s = _mm256_mul_pd(_mm256_add_pd(vx, y), _mm256_set1_pd(SKEW_F));
  const __m256d fi = _mm256_floor_pd(_mm256_add_pd(vx, s)), fj = _mm256_floor_pd(_mm256_add_pd(y, s));
  const __m256d t = _mm256_mul_pd(_mm256_add_pd(fi, fj), g);
  Cell4 c;
  c.x0 = _mm256_sub_pd(vx, _mm256_sub_pd(fi, t));
  c.y0 = _mm256_sub_pd(y, _mm256_sub_pd(fj, t));
  const __m256d lower = _mm256_cmp_pd(c.x0, c.y0, _CMP_GT_OQ);
  const __m256d i1 = _mm256_and_pd(lower, one), j1 = _mm256_andnot_pd(lower, one);
  c.x1 = _mm256_add_pd(_mm256_sub_pd(c.x0, i1), g);
  c.y1 = _mm256_add_pd(_mm256_sub_pd(c.y0, j1), g);
  c.x2 = _mm256_add_pd(_mm256_sub_pd(c.x0, one), g2);
  c.y2 = _mm256_add_pd(_mm256_sub_pd(c.y0, one), g2);
  c.i = _mm256_cvttpd_epi32(fi);
  c.j = _mm256_cvttpd_epi32(fj);
  c.di = _mm256_cvttpd_epi32(i1);
  c.dj = _mm256_cvttpd_epi32(j1);
  return c;
}

__attribute__((target("avx2"))) inline __m256d finish4(__m256d c0, __m256d c1, __m256d c2) {
  const __m256d v = _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(c0, c1), c2), _mm256_set1_pd(SIMPLEX_SCALE));
  return _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(-1.0)), _mm256_set1_pd(1.0));
}

// Eight points of the line at vx, ys[0 … 7], all in the lanes' reach; seed_part is the seed's share of the hash.
__attribute__((target("avx2"))) inline void simplex_eight(__m256i seed_part, __m256d vx, const double* ys,
                                                          double* out) {
  const Cell4 a = cell4(vx, _mm256_loadu_pd(ys)), b = cell4(vx, _mm256_loadu_pd(ys + 4));
  const __m256i i = _mm256_set_m128i(b.i, a.i), j = _mm256_set_m128i(b.j, a.j);
  const __m256i di = _mm256_set_m128i(b.di, a.di), dj = _mm256_set_m128i(b.dj, a.dj);
  const __m256i ones = _mm256_set1_epi32(1);
  Gradients4 ga0, gb0, ga1, gb1, ga2, gb2;
  gradients8(lattice_hash8(seed_part, i, j), ga0, gb0);
  gradients8(lattice_hash8(seed_part, _mm256_add_epi32(i, di), _mm256_add_epi32(j, dj)), ga1, gb1);
  gradients8(lattice_hash8(seed_part, _mm256_add_epi32(i, ones), _mm256_add_epi32(j, ones)), ga2, gb2);
  _mm256_storeu_pd(out, finish4(corner4(ga0, a.x0, a.y0), corner4(ga1, a.x1, a.y1), corner4(ga2, a.x2, a.y2)));
  _mm256_storeu_pd(out + 4, finish4(corner4(gb0, b.x0, b.y0), corner4(gb1, b.x1, b.y1), corner4(gb2, b.x2, b.y2)));
}

__attribute__((target("avx2"))) void simplex_points_avx2(int32_t seed, double x, const double* ys, size_t n,
                                                        double* out) {
  if (!(std::fabs(x) < LANE_LIMIT)) return simplex_points_plain(seed, x, ys, n, out);
  const __m256i seed_part = _mm256_set1_epi32(int32_t(uint32_t(seed) * 0x9E3779B1u));
  const __m256d vx = _mm256_set1_pd(x);
  for (size_t k = 0; k < n; k += 8) {
    const size_t count = std::min<size_t>(8, n - k);
    // The last one to seven points with the last repeated to fill the lanes.
    double rest[8], values[8];
    const double* points = ys + k;
    if (count < 8) {
      for (size_t q = 0; q < 8; ++q) rest[q] = ys[std::min(k + q, n - 1)];
      points = rest;
    }
    if (!in_lanes(_mm256_loadu_pd(points)) || !in_lanes(_mm256_loadu_pd(points + 4))) {
      simplex_points_plain(seed, x, ys + k, count, out + k);
    } else if (count == 8) {
      simplex_eight(seed_part, vx, points, out + k);
    } else {
      simplex_eight(seed_part, vx, points, values);
      std::copy(values, values + count, out + k);
    }
  }
}

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

void simplex_points(int32_t seed, double x, const double* ys, size_t n, double* out) {
#ifdef VORBLE_NOISE_X86
  if (has_avx2()) return simplex_points_avx2(seed, x, ys, n, out);
#endif
  simplex_points_plain(seed, x, ys, n, out);
}

// Points a batch holds at most; longer columns go in several.
constexpr size_t BATCH = 128;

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

double simplex_2d(int32_t seed, double x, double y) { return simplex_at(seed, x, y); }

double FractalNoise::sample(double x, double y) const {
  double amplitude = 1.0, total = 0.0, bound = 0.0, f = frequency;
  for (int i = 0; i < octaves; ++i) {
    // Each octave its own seed, so octaves are not correlated; wraps like the int32 it is.
    auto octave_seed = int32_t(uint32_t(seed) + uint32_t(i));
    double v = octave_at(type, octave_seed, x * f, y * f);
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
    double v = octave_at(noise_.type, octave_seed, x * f, y * f);
    total += amplitudes_[i] * v;
    f *= noise_.lacunarity;
    if (i + 1 == octaves || !std::isfinite(total)) break;
    if (total < below_[i]) return {Settled::Below, 0.0};
    if (total > above_[i]) return {Settled::Above, 0.0};
  }
  if (bound_ == 0.0 || !std::isfinite(total)) return {Settled::Exact, 0.0};
  return {Settled::Exact, std::clamp(total / bound_, -1.0, 1.0)};
}

void FractalNoise::sample_column(double x, std::span<const double> ys, std::span<double> out) const {
  if (type != NoiseType::Simplex) {
    for (size_t k = 0; k < ys.size(); ++k) out[k] = sample(x, ys[k]);
    return;
  }
  for (size_t from = 0; from < ys.size(); from += BATCH) {
    const size_t n = std::min(BATCH, ys.size() - from);
    double total[BATCH], scaled[BATCH], v[BATCH];
    std::fill_n(total, n, 0.0);
    // The same running products and sums as sample(), point by point.
    double amplitude = 1.0, bound = 0.0, f = frequency;
    for (int i = 0; i < octaves; ++i) {
      auto octave_seed = int32_t(uint32_t(seed) + uint32_t(i));
      for (size_t k = 0; k < n; ++k) scaled[k] = ys[from + k] * f;
      simplex_points(octave_seed, x * f, scaled, n, v);
      for (size_t k = 0; k < n; ++k) total[k] += amplitude * v[k];
      bound += std::fabs(amplitude);
      amplitude *= gain;
      f *= lacunarity;
    }
    for (size_t k = 0; k < n; ++k)
      out[from + k] = bound == 0.0 || !std::isfinite(total[k]) ? 0.0 : std::clamp(total[k] / bound, -1.0, 1.0);
  }
}

void SettlingNoise::at_column(double x, std::span<const double> ys, std::span<FractalNoise::Settled> out) const {
  using Settled = FractalNoise::Settled;
  if (exact_only_ || noise_.type != NoiseType::Simplex || noise_.octaves < 1) {
    for (size_t k = 0; k < ys.size(); ++k) out[k] = at(x, ys[k]);
    return;
  }
  const int octaves = noise_.octaves;
  for (size_t from = 0; from < ys.size(); from += BATCH) {
    const size_t n = std::min(BATCH, ys.size() - from);
    // The points still open, their partial sums, and this octave's coordinates and values for them.
    uint32_t open[BATCH];
    double total[BATCH], scaled[BATCH], v[BATCH];
    size_t open_count = n;
    for (size_t k = 0; k < n; ++k) {
      open[k] = uint32_t(k);
      total[k] = 0.0;
    }
    double f = noise_.frequency;
    for (int i = 0; i < octaves && open_count > 0; ++i) {
      auto octave_seed = int32_t(uint32_t(noise_.seed) + uint32_t(i));
      for (size_t k = 0; k < open_count; ++k) scaled[k] = ys[from + open[k]] * f;
      simplex_points(octave_seed, x * f, scaled, open_count, v);
      f *= noise_.lacunarity;
      const double amplitude = amplitudes_[i];
      if (i + 1 == octaves) {
        for (size_t k = 0; k < open_count; ++k) {
          const uint32_t p = open[k];
          const double t = total[p] += amplitude * v[k];
          const bool none = bound_ == 0.0 || !std::isfinite(t);
          out[from + p] = {Settled::Exact, none ? 0.0 : std::clamp(t / bound_, -1.0, 1.0)};
        }
        break;
      }
      // Whether a point settles here depends on the noise, so no branch asks it: every point is written as
      // settled on its side and kept open when it is on neither, and a later octave writes it again.
      const double below = below_[i], above = above_[i];
      size_t still = 0;
      for (size_t k = 0; k < open_count; ++k) {
        const uint32_t p = open[k];
        const double t = total[p] += amplitude * v[k];
        if (!std::isfinite(t)) [[unlikely]] {
          out[from + p] = {Settled::Exact, 0.0};
          continue;
        }
        const bool is_below = t < below, is_above = t > above;
        out[from + p] = {is_below ? Settled::Below : Settled::Above, 0.0};
        open[still] = p;
        still += size_t(!is_below && !is_above);
      }
      open_count = still;
    }
  }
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
