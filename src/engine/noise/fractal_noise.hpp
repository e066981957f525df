// Coherent gradient noise (Perlin and simplex) with fractal sums; terrain, caves and ores sample it.
#pragma once
#include <cstdint>

namespace eng {

enum class NoiseType { Perlin, Simplex };

// A plain value type: its settings are public and cheap to change between samples (the height
// noise rewrites its frequency before each one). Frozen by known-answer tests, since every
// peer must build the same terrain from it.
class FractalNoise {
 public:
  NoiseType type = NoiseType::Simplex;
  int32_t seed = 0;
  double frequency = 0.01;
  int octaves = 3;
  double gain = 0.5;
  double lacunarity = 2.0;

  double sample(double x) const { return sample(x, 0.0); }  // 1D is the line y = 0
  double sample(double x, double y) const;                  // always in [-1, 1]
};

// One octave of the base noises at unit frequency, in [-1, 1].
double perlin_2d(int32_t seed, double x, double y);
double simplex_2d(int32_t seed, double x, double y);

}  // namespace eng
