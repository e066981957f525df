// The synthesis primitives: waveforms, sweeps, envelopes and the mixing buffer's limits.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/synth.hpp"

namespace {

using namespace eng::synth;

// Phase counts whole cycles and only its fraction matters: 1.75 reads as 0.75, the sine's trough.
// A negative phase wraps upwards too, so the saw at -0.25 is taken at 0.75 and gives 2 * 0.75 - 1
// = 0.5.
TEST(Synth, WaveformsAtKnownPhases) {
  struct Row { Wave w; double phase, expected; };
  for (Row r : {Row{Wave::Sine, 0.25, 1.0}, Row{Wave::Sine, 1.75, -1.0}, Row{Wave::Square, 0.1, 1.0},
                Row{Wave::Square, 0.6, -1.0}, Row{Wave::Saw, 0.0, -1.0}, Row{Wave::Saw, -0.25, 0.5}}) {
    SCOPED_TRACE(r.phase);
    EXPECT_NEAR(oscillate(r.w, r.phase), r.expected, 1e-9);
  }
}

TEST(Synth, SweepsRunFromTheFirstFrequencyToTheSecond) {
  EXPECT_DOUBLE_EQ(sweep_hz(100, 400, 0, 1), 100);
  EXPECT_NEAR(sweep_hz(100, 400, 0.5, 1), 200, 1e-9);  // exponential: the halfway point is the geometric mean
  // Time past the end holds the second frequency. A zero duration gives it at once, with no ratio
  // to work out.
  EXPECT_DOUBLE_EQ(sweep_hz(100, 400, 2, 1), 400);
  EXPECT_DOUBLE_EQ(sweep_hz(100, 400, 0.5, 0), 400);
}

TEST(Synth, TheMixDropsWhatFallsPastItsEndAndNormalizesToThePeak) {
  Mix m(0.01);
  ASSERT_EQ(m.buf.size(), samples_for(0.01));
  m.add(m.buf.size(), 1.0);
  m.add(3, -0.25);
  // Starts halfway through the 0.01 s buffer and lasts 0.1 s, so its tail must be dropped sample
  // by sample.
  m.tone(0.005, 0.1, 440, 440, Wave::Sine, 0.5, Adsr{});
  m.normalize(0.5);
  float peak = 0;
  for (float v : m.buf) peak = std::max(peak, std::fabs(v));
  EXPECT_FLOAT_EQ(peak, 0.5f);
  const eng::AudioStream s = m.stream();
  EXPECT_EQ(s.sample_rate, SAMPLE_RATE);
  EXPECT_EQ(s.pcm.size(), m.buf.size());
  EXPECT_EQ(samples_for(-1), 0u);
}

}  // namespace
