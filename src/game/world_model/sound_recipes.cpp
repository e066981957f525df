// The game's sound recipes and the music sequencer, on the engine's synthesis primitives.
#include "game/world_model/sound_recipes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/audio/synth.hpp"

namespace game {

using eng::AudioStream;
using eng::synth::Adsr;
using eng::synth::LowPass;
using eng::synth::Mix;
using eng::synth::Noise;
using eng::synth::SAMPLE_RATE;
using eng::synth::samples_for;
using eng::synth::Wave;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double DT = 1.0 / SAMPLE_RATE;

constexpr Adsr perc(double decay) { return Adsr{0.002, decay, 0.0, 0.01}; }

AudioStream dig_grass() {
  Noise n(11);
  Mix m(0.22);
  m.noise(0, 0.17, n, false, 0.8, Adsr{0.004, 0.15, 0.1, 0.04}, 900, 500);
  return m.normalize(0.7).stream();
}

AudioStream dig_stone() {
  Noise n(12);
  Mix m(0.16);
  m.tone(0, 0.004, 2600, 2600, Wave::Square, 0.9, perc(0.004));
  m.noise(0.002, 0.1, n, false, 0.7, Adsr{0.001, 0.05, 0.15, 0.04}, 4200, 3000, 1500);
  return m.normalize(0.8).stream();
}

AudioStream dig_wood() {
  Noise n(13);
  Mix m(0.3);
  m.tone(0, 0.24, 180, 170, Wave::Sine, 1.0, Adsr{0.002, 0.08, 0.15, 0.05});
  m.tone(0, 0.12, 360, 340, Wave::Sine, 0.3, perc(0.05));
  m.noise(0, 0.01, n, false, 0.4, perc(0.01), 2000, 2000);
  return m.normalize(0.8).stream();
}

AudioStream dig_sand() {
  Noise n(14);
  Mix m(0.34);
  m.noise(0, 0.26, n, false, 0.6, Adsr{0.03, 0.12, 0.5, 0.07}, 9000, 6000, 2500);
  return m.normalize(0.45).stream();
}

AudioStream dig_gravel() {
  Noise n(15);
  Mix m(0.26);
  // Grains: short bursts of bright noise at seeded times.
  for (int g = 0; g < 14; ++g) {
    double at = 0.24 * (0.5 * (n.white() + 1.0));
    m.noise(at, 0.006, n, false, 0.5 + 0.4 * std::fabs(n.white()), perc(0.006), 7000, 7000, 1800);
  }
  return m.normalize(0.8).stream();
}

AudioStream dig_snow() {
  Noise n(16);
  Mix m(0.4);
  m.noise(0, 0.3, n, true, 0.5, Adsr{0.05, 0.15, 0.4, 0.08}, 1800, 1200);
  return m.normalize(0.35).stream();
}

AudioStream step() {
  Noise n(17);
  Mix m(0.09);
  m.tone(0, 0.05, 110, 70, Wave::Sine, 0.8, perc(0.05));
  m.noise(0, 0.04, n, false, 0.4, perc(0.035), 700, 400);
  return m.normalize(0.6).stream();
}

AudioStream jump() {
  Mix m(0.2);
  m.tone(0, 0.16, 280, 760, Wave::Square, 0.5, Adsr{0.005, 0.05, 0.7, 0.03}, 3000);
  return m.normalize(0.55).stream();
}

AudioStream hurt() {
  Mix m(0.3);
  m.tone(0, 0.25, 620, 180, Wave::Square, 0.6, Adsr{0.003, 0.05, 0.8, 0.04}, 2500);
  return m.normalize(0.65).stream();
}

AudioStream splash() {
  Noise n(18);
  Mix m(0.6);
  m.noise(0, 0.45, n, false, 0.8, Adsr{0.01, 0.2, 0.3, 0.12}, 5000, 600);
  for (int d = 0; d < 5; ++d) {
    double at = 0.08 + 0.08 * d + 0.03 * n.white();
    double f = 1100 + 500 * std::fabs(n.white());
    m.tone(at, 0.03, f, f * 1.6, Wave::Sine, 0.3, perc(0.03));
  }
  return m.normalize(0.7).stream();
}

AudioStream pop() {
  Mix m(0.1);
  m.tone(0, 0.08, 800, 1300, Wave::Sine, 0.8, Adsr{0.002, 0.02, 0.8, 0.015});
  return m.normalize(0.7).stream();
}

AudioStream explosion() {
  Noise n(19);
  Mix m(1.4);
  m.noise(0, 1.1, n, false, 1.0, Adsr{0.003, 0.5, 0.2, 0.3}, 3000, 150);
  m.tone(0, 1.0, 60, 32, Wave::Sine, 0.9, Adsr{0.005, 0.6, 0.3, 0.3});
  return m.normalize(0.9).stream();
}

AudioStream eat() {
  Noise n(20);
  Mix m(0.32);
  for (int b = 0; b < 3; ++b) m.noise(0.1 * b, 0.035, n, false, 0.8 - 0.15 * b, perc(0.03), 3200, 2400, 700);
  return m.normalize(0.7).stream();
}

// The life-saving chime: a rising arpeggio ringing out for about two seconds. Its length bounds the window in
// which a second lethal hit replays the save, so it must outlast the 0.75-s protection by a good margin.
AudioStream save() {
  constexpr double NOTES_HZ[] = {523.25, 659.25, 783.99, 1046.5};
  constexpr double NOTE_GAP_SEC = 0.11, HOLD_SEC = 0.2;
  const Adsr ring{0.004, 0.25, 0.35, 1.2};
  Mix m(1.9);
  for (size_t i = 0; i < std::size(NOTES_HZ); ++i) {
    const double at = NOTE_GAP_SEC * double(i), f = NOTES_HZ[i];
    m.tone(at, HOLD_SEC, f, f, Wave::Sine, 0.22, ring);
    m.tone(at, HOLD_SEC, 2 * f, 2 * f, Wave::Sine, 0.066, ring);
  }
  return m.normalize(0.7).stream();
}

AudioStream click() {
  Mix m(0.03);
  m.tone(0, 0.006, 1500, 900, Wave::Square, 0.7, perc(0.008), 5000);
  return m.normalize(0.5).stream();
}

AudioStream wind() {
  // Looping: the filter wobble has a whole number of periods over the length, and the ends cross-fade.
  constexpr double LEN = 3.0;
  Noise n(21);
  Mix m(LEN);
  LowPass lp;
  for (size_t k = 0; k < m.buf.size(); ++k) {
    double t = double(k) * DT;
    double cutoff = 500 + 350 * std::sin(2 * PI * t / LEN) + 120 * std::sin(2 * PI * 3 * t / LEN);
    m.buf[k] = float(lp.process(n.pink(), cutoff));
  }
  size_t fade = samples_for(0.25);
  for (size_t k = 0; k < fade; ++k) {
    double a = double(k) / double(fade);
    size_t tail = m.buf.size() - fade + k;
    m.buf[k] = float(m.buf[k] * a + m.buf[tail] * (1 - a));
  }
  m.buf.resize(m.buf.size() - fade);
  return m.normalize(0.4).stream();
}

// A storage box: the lid's wooden knock and a creak, rising as it opens and falling as it closes.
AudioStream box_open() {
  Noise n(22);
  Mix m(0.3);
  m.tone(0, 0.09, 150, 210, Wave::Sine, 0.9, Adsr{0.002, 0.06, 0.2, 0.04});
  m.noise(0.02, 0.18, n, false, 0.35, Adsr{0.02, 0.08, 0.4, 0.05}, 1400, 2200, 500);
  return m.normalize(0.7).stream();
}

AudioStream box_close() {
  Noise n(23);
  Mix m(0.24);
  m.noise(0, 0.08, n, false, 0.3, Adsr{0.01, 0.05, 0.3, 0.03}, 2000, 1200, 500);
  m.tone(0.07, 0.08, 200, 120, Wave::Sine, 1.0, Adsr{0.002, 0.05, 0.15, 0.04});
  m.noise(0.07, 0.01, n, false, 0.5, perc(0.012), 2500, 2500);
  return m.normalize(0.75).stream();
}

// The prize wheel's ratchet while it turns: evenly spaced clicks over a whole loop.
AudioStream wheel_spin() {
  constexpr int CLICKS = 8;
  constexpr double LEN = 0.8;
  Noise n(24);
  Mix m(LEN);
  for (int c = 0; c < CLICKS; ++c) {
    const double at = LEN * c / CLICKS;
    m.tone(at, 0.004, 1900, 1500, Wave::Square, 0.6, perc(0.006), 4500);
    m.noise(at, 0.006, n, false, 0.3, perc(0.008), 6000, 6000, 1500);
  }
  return m.normalize(0.5).stream();
}

// A win: a burst of poppers and a bright rising chime.
AudioStream confetti() {
  constexpr double NOTES_HZ[] = {783.99, 987.77, 1174.66, 1567.98};
  Noise n(25);
  Mix m(1.1);
  for (int b = 0; b < 4; ++b) m.noise(0.05 * b, 0.03, n, false, 0.7, perc(0.04), 6000, 3000, 900);
  for (size_t i = 0; i < std::size(NOTES_HZ); ++i)
    m.tone(0.08 + 0.07 * double(i), 0.12, NOTES_HZ[i], NOTES_HZ[i], Wave::Sine, 0.25, Adsr{0.003, 0.1, 0.3, 0.5});
  return m.normalize(0.7).stream();
}

AudioStream music_day_1() { return make_music(101, MusicMood::Day); }
AudioStream music_day_2() { return make_music(102, MusicMood::Day); }
AudioStream music_day_3() { return make_music(103, MusicMood::Day); }
AudioStream music_night_1() { return make_music(201, MusicMood::Night); }
AudioStream music_night_2() { return make_music(202, MusicMood::Night); }
AudioStream music_evil() { return make_music(301, MusicMood::Evil); }
AudioStream music_space() { return make_music(401, MusicMood::Space); }

constexpr std::array<NamedSound, 27> SOUNDS{{
    {"dig_grass", dig_grass},     {"dig_stone", dig_stone},       {"dig_wood", dig_wood},
    {"dig_sand", dig_sand},       {"dig_gravel", dig_gravel},     {"dig_snow", dig_snow},
    {"step", step},               {"jump", jump},                 {"hurt", hurt},
    {"splash", splash},           {"pop", pop},                   {"explosion", explosion},
    {"eat", eat},                 {"click", click},               {"wind", wind},
    {"save", save},               {"box_open", box_open},         {"box_close", box_close},
    {"wheel_spin", wheel_spin},   {"confetti", confetti},
    {"music_day_1", music_day_1}, {"music_day_2", music_day_2},   {"music_day_3", music_day_3},
    {"music_night_1", music_night_1}, {"music_night_2", music_night_2}, {"music_evil", music_evil},
    {"music_space", music_space},
}};

// The moods' musical material: scale steps in semitones, tempo range, voices.
struct MoodStyle {
  std::array<int, 7> scale;
  double bpm_lo, bpm_hi;
  int root_lo;           // MIDI note range of the root
  Wave lead;
  double melody_density; // chance that an eighth note sounds
  double pad_level;
};

constexpr std::array<MoodStyle, 4> MOODS{{
    {{0, 2, 4, 5, 7, 9, 11}, 104, 124, 55, Wave::Square, 0.6, 0.35},  // Day: major
    {{0, 2, 3, 5, 7, 8, 10}, 68, 84, 50, Wave::Sine, 0.35, 0.5},      // Night: natural minor
    {{0, 1, 3, 5, 7, 8, 10}, 88, 100, 45, Wave::Saw, 0.45, 0.4},      // Evil: phrygian
    {{0, 2, 4, 6, 7, 9, 11}, 56, 66, 52, Wave::Sine, 0.25, 0.6},      // Space: lydian
}};

double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

}  // namespace

std::span<const NamedSound> named_sounds() { return SOUNDS; }

std::optional<AudioStream> make_sound(std::string_view name) {
  for (const auto& s : SOUNDS)
    if (s.name == name) return s.make();
  return std::nullopt;
}

AudioStream make_music(uint32_t seed, MusicMood mood, double length_sec) {
  const MoodStyle& st = MOODS[size_t(mood)];
  Noise rng(0xA5A5'0000'0000ull ^ (uint64_t(seed) << 8) ^ uint64_t(mood));
  auto pick = [&](int n) { return std::min(n - 1, int((rng.white() + 1.0) * 0.5 * n)); };

  length_sec = std::clamp(length_sec, 1.0, 600.0);
  const double bpm = st.bpm_lo + (st.bpm_hi - st.bpm_lo) * 0.5 * (rng.white() + 1.0);
  const double beat = 60.0 / bpm;
  const double bar = 4 * beat;
  const int root = st.root_lo + pick(6);
  auto degree_note = [&](int degree, int octave) {
    int d = ((degree % 7) + 7) % 7;
    int o = octave + (degree - d) / 7;
    return root + st.scale[size_t(d)] + 12 * o;
  };

  // A four-bar progression from the scale's degrees, starting on the tonic.
  std::array<int, 4> prog{0, 0, 0, 0};
  constexpr std::array<int, 5> CANDIDATES{3, 4, 5, 1, 2};
  for (size_t i = 1; i < prog.size(); ++i) prog[i] = CANDIDATES[size_t(pick(int(CANDIDATES.size())))];

  Mix m(length_sec);
  const int bars = int(length_sec / bar);
  int melody_degree = 7 + 2 * pick(3);
  for (int b = 0; b < bars; ++b) {
    const double t0 = b * bar;
    const int chord = prog[size_t(b % 4)];
    // Pad: the chord's triad, held for the bar.
    for (int k = 0; k < 3; ++k)
      m.tone(t0, bar * 0.9, midi_hz(degree_note(chord + 2 * k, 0)), midi_hz(degree_note(chord + 2 * k, 0)),
             Wave::Sine, st.pad_level * 0.25, Adsr{0.3, 0.4, 0.7, 0.3});
    // Bass: the chord root on each beat.
    for (int q = 0; q < 4; ++q) {
      double f = midi_hz(degree_note(chord, -1));
      m.tone(t0 + q * beat, beat * 0.6, f, f, Wave::Square, 0.12, Adsr{0.005, 0.1, 0.5, 0.05}, 600);
    }
    // Melody: a random walk over the scale in eighth notes, resting now and then.
    for (int e = 0; e < 8; ++e) {
      if (0.5 * (rng.white() + 1.0) > st.melody_density) continue;
      melody_degree = std::clamp(melody_degree + pick(5) - 2, 4, 14);
      double f = midi_hz(degree_note(melody_degree, 1));
      m.tone(t0 + e * beat * 0.5, beat * 0.4, f, f, st.lead, 0.18, Adsr{0.01, 0.08, 0.5, 0.08}, 2500);
    }
  }
  // Fade out over the last two seconds so the finite track ends cleanly.
  size_t fade = std::min(m.buf.size(), samples_for(2.0));
  for (size_t k = 0; k < fade; ++k) m.buf[m.buf.size() - 1 - k] *= float(double(k) / double(fade));
  return m.normalize(0.8).stream();
}

}  // namespace game
