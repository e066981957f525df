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

  // A one-dimensional fractal sum of one-dimensional gradient noise (for either type: a line
  // has no simplex lattice to skew); in [-1, 1] and reaching both ends.
  double sample(double x) const;
  double sample(double x, double y) const;  // always in [-1, 1]

  // Where sample(x, y) lies against a threshold, summing only the octaves it takes: Below when the octaves
  // summed so far keep it surely under `low` whatever the others give, Above when surely over `high`, else
  // Exact with sample(x, y) itself. A caller whose threshold lies strictly between `low` and `high` gets
  // exactly the decision that comparing sample(x, y) gives.
  struct Settled {
    enum Side { Below, Above, Exact } side;
    double value;  // Exact only
  };
  Settled sample_against(double x, double y, double low, double high) const;
};

// sample_against for many points of one noise and one pair of bounds: the octaves' amplitudes and what each
// leaves to come are worked out once. Holds a copy of the noise's settings as they were.
class SettlingNoise {
 public:
  SettlingNoise(const FractalNoise& noise, double low, double high);
  FractalNoise::Settled at(double x, double y) const;

 private:
  static constexpr int MAX_OCTAVES = 16;
  FractalNoise noise_;
  bool exact_only_;  // more octaves than kept here: every point is sampled whole
  double amplitudes_[MAX_OCTAVES] = {};
  double below_[MAX_OCTAVES] = {}, above_[MAX_OCTAVES] = {};  // the partial sums that settle after each octave
  double bound_ = 0.0;
};

// One octave of one-dimensional gradient noise at unit frequency, in [-1, 1]; it is +-1 exactly
// halfway between two lattice points whose gradients point at each other.
double gradient_1d(int32_t seed, double x);

// One octave of the base noises at unit frequency, in [-1, 1].
double perlin_2d(int32_t seed, double x, double y);
double simplex_2d(int32_t seed, double x, double y);

}  // namespace eng
