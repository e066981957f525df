// Synthesis primitives: oscillators, noise, envelopes, filters, sweeps and the mixing buffer.
#include "engine/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng::synth {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double DT = 1.0 / SAMPLE_RATE;

}  // namespace

// The fraction is cut off: 0.0001 s is 2.205 samples and gives 2.
size_t samples_for(double sec) { return size_t(std::max(0.0, sec) * SAMPLE_RATE); }

Mix::Mix(double sec) : buf(samples_for(sec), 0.f) {}

void Mix::add(size_t i, double v) {
  if (i < buf.size()) buf[i] += float(v);
}

// Adds to what the buffer already holds, so tones and noises can overlap. Phase is summed sample
// by sample, not computed as frequency times time, which keeps the waveform continuous while the
// frequency sweeps.
void Mix::tone(double start, double hold, double f0, double f1, Wave w, double amp, Adsr env, double lp_hz) {
  double len = env.length(hold);
  size_t s0 = samples_for(start), n = samples_for(len);
  double phase = 0;
  LowPass lp;
  for (size_t k = 0; k < n; ++k) {
    double t = double(k) * DT;
    // The sweep ends with the hold; during the release the pitch stays at f1.
    double f = sweep_hz(f0, f1, std::min(t, hold), hold);
    phase += f * DT;
    double v = oscillate(w, phase);
    if (lp_hz > 0) v = lp.process(v, lp_hz);
    add(s0 + k, v * amp * env.at(t, hold));
  }
}

// The generator is the caller's and advances with each sample, so the order of noise calls that
// share one source changes the result.
void Mix::noise(double start, double hold, Noise& src, bool pink, double amp, Adsr env, double lp0, double lp1,
                double hp_hz) {
  double len = env.length(hold);
  size_t s0 = samples_for(start), n = samples_for(len);
  LowPass lp;
  HighPass hp;
  for (size_t k = 0; k < n; ++k) {
    double t = double(k) * DT;
    double v = pink ? src.pink() : src.white();
    // Unlike a tone's pitch, the cutoff sweeps over the whole length, release included. An lp1 of
    // 0 keeps the cutoff at lp0.
    if (lp0 > 0) v = lp.process(v, sweep_hz(lp0, lp1 > 0 ? lp1 : lp0, std::min(t, len), len));
    if (hp_hz > 0) v = hp.process(v, hp_hz);
    add(s0 + k, v * amp * env.at(t, hold));
  }
}

Mix& Mix::normalize(double peak) {
  float m = 0;
  for (float v : buf) m = std::max(m, std::fabs(v));
  // A silent buffer stays as it is, which avoids dividing by zero. With a loudest sample of 0.5
  // and a peak of 0.9, each sample is multiplied by 1.8.
  if (m > 0)
    for (float& v : buf) v = float(v * peak / m);
  return *this;
}

AudioStream Mix::stream() const { return to_stream(buf); }

double oscillate(Wave w, double phase) {
  // Floor, unlike truncation, also wraps negative phases into 0 … 1: −0.25 becomes 0.75.
  double f = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine: return std::sin(2 * PI * f);
    case Wave::Square: return f < 0.5 ? 1.0 : -1.0;
    case Wave::Saw: return 2.0 * f - 1.0;
  }
  return 0;
}

uint64_t Noise::next() {
  // SplitMix64: tiny, fast and the same on every platform.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits fill a double's precision and give 0 up to but not including 1, which is then
// stretched to −1 … 1.
double Noise::white() { return double(next() >> 11) * 0x1p-53 * 2.0 - 1.0; }

double Noise::pink() {
  // A three-pole approximation of a −3 dB/octave slope.
  double w = white();
  b0_ = 0.99765 * b0_ + w * 0.0990460;
  b1_ = 0.96300 * b1_ + w * 0.2965164;
  b2_ = 0.57000 * b2_ + w * 1.0526913;
  return (b0_ + b1_ + b2_ + w * 0.1848) * 0.25;
}

double Adsr::at(double t, double hold) const {
  if (t < 0) return 0;
  auto held_level = [&](double u) {
    if (u < attack) return attack > 0 ? u / attack : 1.0;
    u -= attack;
    if (u < decay) return 1.0 - (1.0 - sustain) * (decay > 0 ? u / decay : 1.0);
    return sustain;
  };
  if (t < hold) return held_level(t);
  // The release starts from the level actually reached, so a note let go early does not jump. With
  // the default envelope and a hold of 0.02 s, the decay is at 0.88; 0.05 s later, half way
  // through the release, the level is 0.44.
  double from = held_level(hold);
  double u = t - hold;
  // Also catches a release of 0 before the division below.
  if (u >= release) return 0;
  return from * (1.0 - u / release);
}

double LowPass::process(double x, double cutoff_hz) {
  // The exponential is computed only when the cutoff changes. The initial cutoff_ of −1 makes the
  // first positive cutoff compute it.
  if (cutoff_hz != cutoff_) {
    cutoff_ = cutoff_hz;
    coef_ = 1.0 - std::exp(-2.0 * PI * std::clamp(cutoff_hz, 1.0, SAMPLE_RATE * 0.49) * DT);
  }
  z_ += coef_ * (x - z_);
  return z_;
}

// What the low-pass removes is the high part, so the filter's state lives in lp_.
double HighPass::process(double x, double cutoff_hz) { return x - lp_.process(x, cutoff_hz); }

double sweep_hz(double f0, double f1, double t, double dur) {
  // A ratio of frequencies needs both above zero; otherwise the result is f1 at once. Sweeping 200
  // to 800 Hz passes 400 Hz half way, equal time per octave.
  if (dur <= 0 || f0 <= 0 || f1 <= 0 || f0 == f1) return f1;
  double u = std::clamp(t / dur, 0.0, 1.0);
  return f0 * std::pow(f1 / f0, u);
}

AudioStream to_stream(const std::vector<float>& samples) {
  AudioStream s;
  s.sample_rate = SAMPLE_RATE;
  s.channels = 1;
  // Samples are clipped before scaling, so 1.5 becomes 32767 and does not wrap round to a negative
  // value.
  s.pcm.resize(samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    s.pcm[i] = int16_t(std::lround(std::clamp(double(samples[i]), -1.0, 1.0) * 32767.0));
  return s;
}

}  // namespace eng::synth
