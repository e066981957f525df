// Our own sound synthesiser: oscillators, noise, envelopes, filters and sweeps, the named
// placeholder sounds built from them, and seeded music tracks. Mono, 22,050 Hz, 16-bit.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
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

// The placeholder sounds by name: "dig_grass", "dig_stone", "dig_wood", "dig_sand", "dig_gravel",
// "dig_snow", "step", "jump", "hurt", "splash", "pop", "explosion", "eat", "click", "wind" (made to
// loop), and the music tracks "music_day_1" … "music_day_3", "music_night_1", "music_night_2",
// "music_evil", "music_space".
using SoundMaker = AudioStream (*)();
struct NamedSound {
  std::string_view name;
  SoundMaker make;
};
std::span<const NamedSound> named_sounds();
std::optional<AudioStream> make_sound(std::string_view name);

enum class MusicMood { Day, Night, Evil, Space };
// A finite track sequenced from a seeded scale, chord progression, bass and melody; it fades out at the end.
AudioStream make_music(uint32_t seed, MusicMood mood, double length_sec = 45.0);

}  // namespace eng::synth
