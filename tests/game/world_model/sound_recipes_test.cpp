// The game's sound recipes: every named sound exists, is deterministic and sounds unlike the others; the
// sweeps go the right way; music tracks are finite, seeded and end quietly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "engine/audio/synth.hpp"
#include "game/world_model/sound_recipes.hpp"

namespace {

using eng::AudioStream;
using eng::synth::SAMPLE_RATE;
using namespace game;

// A sound reduced to five numbers, so two sounds can be compared without lining up their samples.
struct Features {
  double duration = 0;   // seconds
  double rms = 0;        // 0 … 1
  double zcr = 0;        // zero crossings per second
  double centroid = 0;   // spectral centroid, Hz
  double peak_at = 0;    // where the loudest 10 ms window sits, as a fraction of the length
};

// Scales 16-bit samples to -1 … 1, so -16384 becomes -0.5. The divisor is a double because an
// integer division would flatten nearly everything to 0.
std::vector<double> to_real(const AudioStream& s) {
  std::vector<double> x(s.pcm.size());
  for (size_t i = 0; i < x.size(); ++i) x[i] = s.pcm[i] / 32768.0;
  return x;
}

// Averages frequency weighted by magnitude, using a plain Fourier sum over back-to-back windows.
// Sums run across all windows before the division, so loud windows count for more. The cost is
// about WINDOW squared per window, so callers should keep n small.
double centroid_of(const std::vector<double>& x, size_t from, size_t n) {
  constexpr size_t WINDOW = 512;
  const double pi = std::numbers::pi;
  double num = 0, den = 0;
  for (size_t start = from; start + WINDOW <= from + n && start + WINDOW <= x.size(); start += WINDOW) {
    // Bin 0 is the constant offset and has no pitch; bins from WINDOW / 2 up mirror the lower ones
    // for real input. At 22050 Hz a bin is about 43 Hz wide.
    for (size_t k = 1; k < WINDOW / 2; ++k) {
      double re = 0, im = 0;
      for (size_t j = 0; j < WINDOW; ++j) {
        // A Hann window, 0 at the edge and 1 in the middle, so cutting the sound into pieces does
        // not smear energy over other bins.
        double w = 0.5 - 0.5 * std::cos(2 * pi * double(j) / WINDOW);
        re += x[start + j] * w * std::cos(2 * pi * double(k * j) / WINDOW);
        im -= x[start + j] * w * std::sin(2 * pi * double(k * j) / WINDOW);
      }
      double mag = std::sqrt(re * re + im * im);
      num += mag * double(k) * SAMPLE_RATE / WINDOW;
      den += mag;
    }
  }
  // Silence, or a stretch shorter than one window (about 23 ms), leaves den at 0 and answers 0.
  return den > 0 ? num / den : 0;
}

// The frequency of a tone from zero crossings in [from, from + n).
double pitch_of(const std::vector<double>& x, size_t from, size_t n) {
  int crossings = 0;
  for (size_t i = from + 1; i < from + n && i < x.size(); ++i)
    if ((x[i - 1] < 0) != (x[i] < 0)) ++crossings;
  // A cycle crosses zero twice: 40 crossings in 20 ms are 20 cycles, or 1000 Hz. The division uses
  // the full n, so the range must lie inside the sound or the pitch reads too low.
  return crossings / 2.0 / (double(n) / SAMPLE_RATE);
}

// Expects a mono sound with at least one sample, since it divides by both the sample count and the
// duration.
Features features(const AudioStream& s) {
  auto x = to_real(s);
  Features f;
  f.duration = s.length_sec();
  double sum = 0;
  int crossings = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sum += x[i] * x[i];
    if (i && (x[i - 1] < 0) != (x[i] < 0)) ++crossings;
  }
  f.rms = std::sqrt(sum / double(x.size()));
  f.zcr = crossings / f.duration;
  // Limits the slow Fourier sum to the first 4096 samples, about 0.19 s, so the centroid describes
  // the start of a longer sound.
  f.centroid = centroid_of(x, 0, std::min<size_t>(x.size(), 512 * 8));
  // Windows of 220 samples advance by 110, so a burst split by one window's edge falls well inside
  // the next.
  size_t win = SAMPLE_RATE / 100, best = 0;
  // Starting below 0 lets even a silent first window win; the strict comparison then keeps the
  // earliest of equals.
  double best_e = -1;
  for (size_t at = 0; at + win <= x.size(); at += win / 2) {
    double e = 0;
    for (size_t j = 0; j < win; ++j) e += x[at + j] * x[at + j];
    if (e > best_e) best_e = e, best = at;
  }
  f.peak_at = double(best) / double(x.size());
  return f;
}

// Relative difference of two positive features.
double rel(double a, double b) { return std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), 1e-9}); }

std::vector<std::string> effect_names() {
  std::vector<std::string> out;
  for (const auto& s : named_sounds())
    if (!s.name.starts_with("music_")) out.emplace_back(s.name);
  return out;
}

TEST(SoundRecipes, EverySoundIsMonoAt22050AndDeterministic) {
  for (const auto& s : named_sounds()) {
    if (s.name.starts_with("music_")) continue;
    SCOPED_TRACE(std::string(s.name));
    // One copy comes from the recipe directly and one by name, so equal samples show both that the
    // lookup finds this recipe and that no state carries over between runs.
    AudioStream a = s.make(), b = *make_sound(s.name);
    EXPECT_EQ(a.sample_rate, 22050);
    EXPECT_EQ(a.channels, 1);
    EXPECT_GT(a.length_sec(), 0.01);
    EXPECT_LT(a.length_sec(), 3.5);
    EXPECT_EQ(a.pcm, b.pcm);
    auto [lo, hi] = std::minmax_element(a.pcm.begin(), a.pcm.end());
    // Widened to int before negating, as -32768 has no positive 16-bit counterpart. 3000 is about
    // 9% of full scale.
    EXPECT_GT(std::max(-int(*lo), int(*hi)), 3000) << "audible";
  }
  EXPECT_FALSE(make_sound("no_such_sound"));
}

TEST(SoundRecipes, EveryTwoSoundsDifferInDurationLoudnessOrSpectrum) {
  std::map<std::string, Features> f;
  for (const auto& n : effect_names()) f[n] = features(*make_sound(n));
  for (auto a = f.begin(); a != f.end(); ++a)
    for (auto b = std::next(a); b != f.end(); ++b) {
      SCOPED_TRACE(a->first + " vs " + b->first);
      const Features &x = a->second, &y = b->second;
      // One clearly different feature is enough: 0.50 s against 0.39 s gives 0.22 and passes
      // alone. The peak position is already a fraction, so it is compared by plain difference; rel
      // would exaggerate gaps near 0.
      double diff = std::max({rel(x.duration, y.duration), rel(x.rms, y.rms), rel(x.zcr, y.zcr),
                              rel(x.centroid, y.centroid), std::fabs(x.peak_at - y.peak_at)});
      EXPECT_GT(diff, 0.2);
    }
}

TEST(SoundRecipes, MaterialsHaveTheirCharacter) {
  // A higher centroid sounds brighter. The checks fix just the order of materials, leaving recipes
  // free to be retuned within it.
  auto c = [](const char* n) { return features(*make_sound(n)).centroid; };
  EXPECT_LT(c("dig_wood"), c("dig_grass"));
  EXPECT_LT(c("dig_grass"), c("dig_stone"));
  EXPECT_LT(c("dig_snow"), c("dig_sand"));
  EXPECT_GT(c("dig_gravel"), c("dig_grass"));
  EXPECT_LT(features(*make_sound("dig_snow")).rms, features(*make_sound("dig_gravel")).rms) << "snow is soft";
}

TEST(SoundRecipes, SweepsGoTheirWay) {
  // Pitch is measured at t0 and t1, in seconds, and both readings must lie between lo and hi, in
  // Hz.
  struct Case { const char* name; double t0, t1; bool rising; double lo, hi; };
  for (Case k : {Case{"pop", 0.005, 0.06, true, 700, 1400}, Case{"jump", 0.01, 0.13, true, 250, 800},
                 Case{"hurt", 0.01, 0.2, false, 150, 700}}) {
    SCOPED_TRACE(k.name);
    auto x = to_real(*make_sound(k.name));
    // 20 ms is 441 samples, so one crossing more or less moves the reading by 25 Hz.
    size_t n = SAMPLE_RATE / 50;
    double f0 = pitch_of(x, size_t(k.t0 * SAMPLE_RATE), n), f1 = pitch_of(x, size_t(k.t1 * SAMPLE_RATE), n);
    EXPECT_EQ(f1 > f0, k.rising) << f0 << " → " << f1;
    EXPECT_GT(std::min(f0, f1), k.lo);
    EXPECT_LT(std::max(f0, f1), k.hi);
  }
}

TEST(SoundRecipes, MusicTracksAreFiniteSeededAndEndQuietly) {
  AudioStream a = make_music(7, MusicMood::Day), b = make_music(7, MusicMood::Day);
  EXPECT_EQ(a.pcm, b.pcm);
  EXPECT_NEAR(a.length_sec(), 45.0, 0.01);
  // Seed and mood are changed one at a time, so each is shown to affect the music by itself.
  EXPECT_NE(a.pcm, make_music(8, MusicMood::Day).pcm);
  EXPECT_NE(a.pcm, make_music(7, MusicMood::Night).pcm);
  // The last 20 samples, under 1 ms, must stay below about 1.2% of full scale; a louder ending
  // would click when playback stops.
  int tail = 0;
  for (size_t i = a.pcm.size() - 20; i < a.pcm.size(); ++i) tail = std::max(tail, std::abs(int(a.pcm[i])));
  EXPECT_LT(tail, 400);
  EXPECT_GT(features(a).rms, 0.05);
  EXPECT_NEAR(make_music(1, MusicMood::Space, 10).length_sec(), 10.0, 0.01);
  std::vector<std::string> tracks;
  for (const auto& s : named_sounds())
    if (s.name.starts_with("music_")) tracks.emplace_back(s.name);
  // Adding or removing a named track means changing this count too.
  EXPECT_EQ(tracks.size(), 7u);
}

}  // namespace
