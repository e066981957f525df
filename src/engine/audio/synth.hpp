// Our own sound synthesiser's primitives: oscillators, noise, envelopes, filters, sweeps and a mixing buffer
// that sound recipes are built from. Mono, 22,050 Hz, 16-bit.
#pragma once
#include <cstdint>
#include <cstddef>
#include <vector>

#include "engine/audio/audio_stream.hpp"

namespace eng::synth {

inline constexpr int SAMPLE_RATE = 22050;

enum class Wave { Sine, Square, Saw };

// One sample of a waveform at `phase` cycles (any real number).
double oscillate(Wave w, double phase);

// Deterministic white and pink noise from a seed.
class Noise {
 public:
  explicit Noise(uint64_t seed) : state_(seed) {}
  double white();  // −1 … 1
  double pink();   // roughly −1 … 1, −3 dB per octave
 private:
  uint64_t next();
  uint64_t state_;
  double b0_ = 0, b1_ = 0, b2_ = 0;
};

// Attack, decay and release in seconds; sustain as a level 0 … 1. The note is held for `hold` seconds
// (measured from its start), then released.
struct Adsr {
  double attack = 0.005, decay = 0.05, sustain = 0.6, release = 0.1;
  double at(double t, double hold) const;
  double length(double hold) const { return hold + release; }
};

// One-pole filters: cheap and stable; the cutoff may change per sample.
class LowPass {
 public:
  double process(double x, double cutoff_hz);
 private:
  double z_ = 0;
  double cutoff_ = -1, coef_ = 0;  // the coefficient of the last cutoff, reused while it holds
};
class HighPass {
 public:
  double process(double x, double cutoff_hz);
 private:
  LowPass lp_;
};

// A frequency that moves from f0 to f1 over `dur` seconds, exponentially (a musical sweep).
double sweep_hz(double f0, double f1, double t, double dur);

// Float samples (−1 … 1) to a stream; values are clipped.
AudioStream to_stream(const std::vector<float>& samples);

// The length in samples of `sec` seconds (none for a negative time).
size_t samples_for(double sec);

// A mono mixing buffer with the building blocks every sound recipe uses; writes past the end are dropped.
struct Mix {
  std::vector<float> buf;
  explicit Mix(double sec);
  void add(size_t i, double v);
  // A tone with a frequency sweep f0 → f1 and an ADSR held for `hold`; `lp_hz` > 0 filters it.
  void tone(double start, double hold, double f0, double f1, Wave w, double amp, Adsr env, double lp_hz = 0);
  // Filtered noise; a cutoff of 0 leaves that side open. Cutoffs may sweep from the first to the second value.
  void noise(double start, double hold, Noise& src, bool pink, double amp, Adsr env, double lp0, double lp1,
             double hp_hz = 0);
  // Scales so the loudest sample reaches `peak`.
  Mix& normalize(double peak);
  AudioStream stream() const;
};

}  // namespace eng::synth
