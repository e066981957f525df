// Known answers and bounds of the coherent noises; terrain, caves and ores are built from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/rng.hpp"
#include "engine/noise/fractal_noise.hpp"

namespace {

const char* name_of(eng::NoiseType t) { return t == eng::NoiseType::Perlin ? "perlin" : "simplex"; }

// The default frequency and seed are part of the frozen answers below. Changing either one
// invalidates the tables that rely on it.
eng::FractalNoise make(eng::NoiseType t, int octaves, double frequency = 0.05, int32_t seed = 12345) {
  eng::FractalNoise n;
  n.type = t;
  n.seed = seed;
  n.frequency = frequency;
  n.octaves = octaves;
  return n;
}

TEST(FractalNoise, SamplesAreFrozen) {
  struct Row {
    eng::NoiseType type;
    double x, y, value;
  };
  // These values hold for three octaves with the defaults of make(). The points include negative
  // coordinates and y = 0. EXPECT_DOUBLE_EQ leaves room for a few units in the last place, so any
  // real change of the algorithm shows up.
  const Row rows[] = {
      {eng::NoiseType::Perlin, 10.5, -7.25, 0.1226844665033804},
      {eng::NoiseType::Perlin, -1234.75, 88.125, 0.020831577691856808},
      {eng::NoiseType::Perlin, 37.3, 0.0, 0.1133731707147322},
      {eng::NoiseType::Simplex, 10.5, -7.25, -0.27084073078977811},
      {eng::NoiseType::Simplex, -1234.75, 88.125, 0.25828757182105189},
      {eng::NoiseType::Simplex, 37.3, 0.0, -0.23038972113965586},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(name_of(r.type)) + " at " + std::to_string(r.x) + "," + std::to_string(r.y));
    EXPECT_DOUBLE_EQ(make(r.type, 3).sample(r.x, r.y), r.value);
  }
}

TEST(FractalNoise, StaysWithinUnitRangeAndUsesIt) {
  for (auto type : {eng::NoiseType::Perlin, eng::NoiseType::Simplex}) {
    for (int octaves : {1, 2, 3, 5}) {
      SCOPED_TRACE(std::string(name_of(type)) + " octaves " + std::to_string(octaves));
      auto n = make(type, octaves, 0.9, 777);
      // The generator is created anew with a fixed seed for each combination, so every type and
      // octave count is measured on the same repeatable sequence of draws.
      eng::Rng r(3);
      // Both extremes start at zero, so the noise itself has to reach out on each side to pass the
      // checks after the loop.
      double lo = 0, hi = 0;
      for (int i = 0; i < 100000; ++i) {
        double v = n.sample(r.randf_range(-5000, 5000), r.randf_range(-5000, 5000));
        ASSERT_GE(v, -1.0);
        ASSERT_LE(v, 1.0);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      // Fractal sums cancel out more with each octave, so only the single octave nears the bound.
      double expect_reach = octaves == 1 ? 0.85 : 0.45;
      EXPECT_LT(lo, -expect_reach);
      EXPECT_GT(hi, expect_reach);
    }
  }
}

TEST(FractalNoise, OneDimensionalSamplesAreFrozen) {
  struct Row {
    int octaves;
    double frequency, x, value;
  };
  // At frequency 1 the position is the lattice coordinate itself: 0.5 lies halfway between two
  // lattice points and 3.0 lies on one, hence the exact 1 and 0.
  const Row rows[] = {
      {1, 1.0, 0.5, 1.0},
      {1, 1.0, 3.0, 0.0},
      {1, 0.05, 37.3, -0.29904017764162472},
      {2, 0.0009, -4321, -0.064875781175320335},
      {4, 0.025, -1234.75, 0.12650585946044926},
      {4, 0.045, 88.5, -0.16888569075252563},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.octaves << " octaves at " << r.x);
    EXPECT_DOUBLE_EQ(make(eng::NoiseType::Perlin, r.octaves, r.frequency).sample(r.x), r.value);
  }
  // Zero at every lattice point of a single octave; the two types share the line's noise.
  for (double x : {-7.0, 0.0, 12.0}) EXPECT_EQ(eng::gradient_1d(99, x), 0.0);
  for (double x : {-1000.5, 0.25, 17.75}) {
    // The noise type must have no influence on sample(x), so this compares for exact equality and
    // not just closeness.
    EXPECT_EQ(make(eng::NoiseType::Perlin, 4, 0.02).sample(x), make(eng::NoiseType::Simplex, 4, 0.02).sample(x));
    // sample(x) is a noise of its own and not the row y = 0 of the two-dimensional field. Swapping
    // one call for the other would change the result.
    EXPECT_NE(make(eng::NoiseType::Perlin, 4, 0.02).sample(x), make(eng::NoiseType::Perlin, 4, 0.02).sample(x, 0.0));
  }
}

TEST(FractalNoise, OneDimensionalSamplesSpanTheWholeRange) {
  // The terrain's two one-dimensional noises: the biome noise (2 octaves) and the height noise
  // (4 octaves at its lowest and highest frequency), over many seeds and the columns of a long walk.
  struct Row {
    int octaves;
    double frequency;
    int columns;
  };
  // The slow noise needs the longer walk: 200000 columns at 0.0009 cover 180 lattice steps per
  // seed, while 20000 columns at 0.015 cover 300.
  for (const Row& r : {Row{2, 0.0009, 200000}, Row{4, 0.015, 20000}, Row{4, 0.045, 20000}}) {
    SCOPED_TRACE(testing::Message() << r.octaves << " octaves at " << r.frequency);
    // The extremes are gathered over all 40 seeds of a row, so a single seed need not span the
    // range. The bound of 1, however, is asserted for every sample.
    double lo = 0, hi = 0;
    for (int32_t seed = 0; seed < 40; ++seed) {
      // The multiplier spreads the seeds out, from 13 for the first to 308854 for the last.
      auto n = make(eng::NoiseType::Perlin, r.octaves, r.frequency, seed * 7919 + 13);
      // The walk covers negative columns only, from -columns up to -1, so rounding towards zero
      // instead of down would matter here.
      for (int x = -r.columns; x < 0; ++x) {
        const double v = n.sample(double(x));
        ASSERT_LE(std::fabs(v), 1.0);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    EXPECT_LE(lo, -0.95);
    EXPECT_GE(hi, 0.95);
  }
  // A single octave is exactly +-1 halfway between slopes that point at each other.
  double peak = 0;
  // Whether two neighbouring slopes point at each other depends on the seed, so 64 midpoints are
  // searched for the highest one.
  for (int i = 0; i < 64; ++i) peak = std::max(peak, std::fabs(eng::gradient_1d(5, i + 0.5)));
  EXPECT_DOUBLE_EQ(peak, 1.0);
}

TEST(FractalNoise, FrequencyScalesCoordinates) {
  for (auto type : {eng::NoiseType::Perlin, eng::NoiseType::Simplex}) {
    SCOPED_TRACE(name_of(type));
    auto slow = make(type, 3, 0.01);
    auto fast = make(type, 3, 0.04);
    // Four times the coordinate at a quarter of the frequency is the same noise position: x = 3.5
    // gives 14 * 0.01 = 0.14 and 3.5 * 0.04 = 0.14. The products may round differently, hence the
    // tolerance.
    for (double x : {-77.0, 3.5, 250.25}) EXPECT_NEAR(slow.sample(4 * x, 4 * -x), fast.sample(x, -x), 1e-12);
  }
}

TEST(FractalNoise, SeedAndOctaveSettingsChangeTheField) {
  for (auto type : {eng::NoiseType::Perlin, eng::NoiseType::Simplex}) {
    SCOPED_TRACE(name_of(type));
    auto a = make(type, 3, 0.05, 1);
    auto b = make(type, 3, 0.05, 2);
    // Differs from a in the octave count only, as b differs in the seed only, so each counter
    // below isolates one setting.
    auto c = make(type, 1, 0.05, 1);
    int differ_seed = 0, differ_octaves = 0;
    for (int i = 0; i < 50; ++i) {
      // The offsets keep the first point away from the origin, a lattice point where gradient
      // noise is zero for any seed and the fields would agree.
      double x = i * 3.7 + 0.3, y = i * -1.9 + 0.1;
      // Each comparison adds 0 or 1. More than 45 of the 50 points must differ, which tolerates a
      // few chance matches.
      differ_seed += a.sample(x, y) != b.sample(x, y);
      differ_octaves += a.sample(x, y) != c.sample(x, y);
    }
    EXPECT_GT(differ_seed, 45);
    EXPECT_GT(differ_octaves, 45);
  }
}

TEST(FractalNoise, HostileInputsGiveFiniteValues) {
  for (auto type : {eng::NoiseType::Perlin, eng::NoiseType::Simplex}) {
    SCOPED_TRACE(name_of(type));
    auto n = make(type, 3);
    n.seed = INT32_MAX;  // octave seeds wrap instead of overflowing
    for (double x : {1e300, -1e300, std::nan(""), double(INFINITY)}) {
      // Both the two-dimensional and the one-dimensional path get the same huge, NaN and infinite
      // coordinates.
      for (double v : {n.sample(x, x), n.sample(x)}) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_LE(std::fabs(v), 1.0);
      }
    }
    // Without octaves there is nothing to add up, and the answer must be exactly 0 and not NaN.
    n.octaves = 0;
    EXPECT_EQ(n.sample(3, 4), 0.0);
  }
}

// Settling against a threshold gives exactly the decision the whole sample gives, for both noise types, for
// thresholds anywhere in the range, and stops early for most points.
TEST(FractalNoise, SettlingAgainstAThresholdDecidesAsTheSampleDoes) {
  using Settled = eng::FractalNoise::Settled;
  // The band around the threshold is far wider than rounding errors of the sum, so a sample
  // settled outside it cannot fall on the other side when computed in full.
  constexpr double MARGIN = 1e-9;
  for (eng::NoiseType t : {eng::NoiseType::Simplex, eng::NoiseType::Perlin})
    for (int octaves : {1, 3, 5}) {
      const eng::FractalNoise n = make(t, octaves, 0.06, 777);
      int early = 0, points = 0;
      // Thresholds near both ends are settled easily and those near the middle are harder.
      // Together they give 6 * 120 * 80 = 57600 points per combination.
      for (double threshold : {-0.9, -0.16, 0.0, 0.42, 0.58, 0.95})
        for (int x = -60; x < 60; ++x)
          for (int y = -40; y < 40; ++y) {
            // The step of 0.9 and the offsets place most points between whole coordinates, and
            // both signs occur.
            const double px = 0.9 * x + 0.37, py = 0.9 * y - 0.11;
            const Settled s = n.sample_against(px, py, threshold - MARGIN, threshold + MARGIN);
            const double v = n.sample(px, py);
            ++points;
            // An Exact result carries the finished value, which must equal sample() to the last
            // bit. The caller compares it with the threshold itself.
            if (s.side == Settled::Exact) {
              ASSERT_EQ(s.value, v) << name_of(t) << " " << octaves;
              continue;
            }
            ++early;
            // This checks both directions: Above must mean a larger sample, and any other early
            // answer must mean one that is not larger.
            ASSERT_EQ(s.side == Settled::Above, v > threshold) << name_of(t) << " " << octaves << " " << threshold;
          }
      // Summed over all thresholds, more than 28800 points must settle early. With a single octave
      // no later octave can be skipped, so every answer has to be Exact.
      if (octaves > 1) EXPECT_GT(early, points / 2) << name_of(t) << " " << octaves;
      else EXPECT_EQ(early, 0);
    }
}

}  // namespace
