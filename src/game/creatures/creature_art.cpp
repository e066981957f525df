// Bug and fish pictures and their sounds, drawn and synthesised here.
#include "game/creatures/creature_art.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/assets/procedural_catalog.hpp"
#include "engine/audio/synth.hpp"
#include "engine/render/image.hpp"
#include "game/creatures/bug.hpp"
#include "game/creatures/fish.hpp"

namespace game::creatures {

namespace {

using eng::Color;
using eng::Image;

// Tests each pixel at its centre, hence the 0.5. For the beetle's eye, centred on x 41 with radius
// 2, column 39 gives -0.75 and is drawn, while column 43 gives 1.25 and is not.
void ellipse(Image& img, double cx, double cy, double rx, double ry, Color c) {
  for (int y = int(cy - ry); y <= int(cy + ry); ++y)
    for (int x = int(cx - rx); x <= int(cx + rx); ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) img.blend(x, y, c);
    }
}

// A beetle seen from the side, facing right: shell, head, legs and an eye.
Image bug_picture() {
  Image img(48, 32);
  const Color shell = Color::rgb8(70, 40, 90), rim = Color::rgb8(40, 20, 55), legs = Color::rgb8(30, 20, 30);
  for (int i = 0; i < 3; ++i) {
    img.fill_rect(12 + i * 9, 22, 2, 8, legs);
    img.fill_rect(10 + i * 9, 29, 4, 2, legs);
  }
  // The rim goes first and the smaller shell over it, one pixel higher. That leaves half a pixel
  // of dark edge at the top and 2.5 at the bottom.
  ellipse(img, 22, 17, 17, 10, rim);
  ellipse(img, 22, 16, 15, 8.5, shell);
  ellipse(img, 18, 12, 6, 3, Color::rgb8(140, 100, 170, 160));
  ellipse(img, 39, 19, 7, 6, rim);
  ellipse(img, 41, 17, 2, 2, Color::rgb8(250, 220, 80));
  img.fill_rect(44, 10, 1, 6, legs);
  return img;
}

// A fish facing left (the sprite mirrors it to face right); the bite picture opens its mouth.
Image fish_picture(bool bite) {
  Image img(52, 30);
  const Color body = Color::rgb8(230, 130, 50), belly = Color::rgb8(250, 200, 130), fin = Color::rgb8(190, 80, 40);
  for (int y = 4; y < 26; ++y) {
    const int half = std::abs(y - 15);
    // Start and width change together, so the right edge stays at x 50. Row 15 runs from 38 with
    // width 12, row 4 from 43 with width 7, which makes a tail that narrows towards the body.
    img.fill_rect(38 + half / 2, y, 12 - half / 2, 1, fin);
  }
  ellipse(img, 22, 15, 18, 10, body);
  ellipse(img, 22, 19, 14, 5, belly);
  ellipse(img, 20, 6, 6, 3, fin);
  ellipse(img, 11, 12, 2.5, 2.5, Color::rgb8(20, 20, 30));
  if (bite) {
    // A transparent fill cuts the open mouth out of the body: 4 pixels wide at row 14, 8 at row
    // 18, 5 at row 21. The teeth follow, or the cut would remove them.
    for (int y = 14; y < 22; ++y) img.fill_rect(3, y, 8 - std::abs(y - 18), 1, Color{0, 0, 0, 0});
    img.fill_rect(4, 15, 2, 2, Color::rgb8(250, 250, 250));
    img.fill_rect(4, 20, 2, 2, Color::rgb8(250, 250, 250));
  } else {
    img.fill_rect(4, 17, 4, 1, Color::rgb8(120, 50, 30));
  }
  return img;
}

using Samples = std::vector<float>;

// A soft insect chirr that loops without a click: whole cycles of its pulses in one second.
eng::AudioStream bug_loop() {
  const size_t n = eng::synth::samples_for(1.0);
  Samples s(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / eng::synth::SAMPLE_RATE;
    // Swings between 0 and 1, 24 times in the second. This rate and the two tone frequencies must
    // stay whole numbers, or the end of the loop no longer meets its start.
    const double pulse = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 24 * t);
    const double tone = eng::synth::oscillate(eng::synth::Wave::Saw, 1800 * t) * 0.6 +
                        eng::synth::oscillate(eng::synth::Wave::Sine, 3600 * t) * 0.4;
    // Squaring the pulse narrows it: half strength becomes a quarter, so the gaps between chirrs
    // are quieter.
    s[i] = float(0.12 * pulse * pulse * tone);
  }
  return eng::synth::to_stream(s);
}

// Slow bubbles over a low hum, one second that loops.
eng::AudioStream fish_loop() {
  const size_t n = eng::synth::samples_for(1.0);
  Samples s(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / eng::synth::SAMPLE_RATE;
    double v = 0.05 * eng::synth::oscillate(eng::synth::Wave::Sine, 110 * t);
    // Each bubble lasts 0.08 seconds, so the last one ends at 0.78, well before the loop restarts.
    // By its cut-off the decay has fallen to about 4 percent, which keeps the stop from being
    // heard as a click.
    for (double at : {0.1, 0.45, 0.7}) {
      const double u = t - at;
      if (u >= 0 && u < 0.08) v += 0.15 * std::exp(-u * 40) * std::sin(2 * std::numbers::pi * (500 + 4000 * u) * u);
    }
    s[i] = float(v);
  }
  return eng::synth::to_stream(s);
}

// A short thump (`tone` Hz) under a burst of filtered noise: the hit and the four slaps.
eng::AudioStream slap(double tone, double noise_cut, uint64_t seed) {
  const size_t n = eng::synth::samples_for(0.18);
  Samples s(n);
  // A fixed seed makes the same noise every time the sound is built.
  eng::synth::Noise noise(seed);
  eng::synth::LowPass lp;
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / eng::synth::SAMPLE_RATE;
    // At the end of the 0.18 seconds the envelope is below half a percent, so the sound can stop
    // there without a tail.
    const double env = std::exp(-t * 30);
    // The pitch falls from 1.6 times the tone to the tone itself; a tone of 90 starts at 144 Hz.
    const double body = std::sin(2 * std::numbers::pi * eng::synth::sweep_hz(tone * 1.6, tone, t, 0.18) * t);
    s[i] = float(env * (0.5 * body + 0.5 * lp.process(noise.white(), noise_cut)));
  }
  return eng::synth::to_stream(s);
}

}  // namespace

void register_creature_assets(eng::ProceduralCatalog& catalog) {
  catalog.add_image(BUG_TEXTURE_PATH, [](std::string_view) { return bug_picture(); });
  catalog.add_image(FISH_TEXTURE_PATH, [](std::string_view) { return fish_picture(false); });
  catalog.add_image(FISH_BITE_TEXTURE_PATH, [](std::string_view) { return fish_picture(true); });
  catalog.add_sound(BUG_LOOP_SOUND_PATH, [](std::string_view) { return bug_loop(); });
  catalog.add_sound(FISH_LOOP_SOUND_PATH, [](std::string_view) { return fish_loop(); });
  // Tones and cuts are read by the index of HIT_SOUND_PATHS, so both arrays need an entry for each
  // path in that list.
  const double tones[] = {90, 160, 180, 200, 220};
  const double cuts[] = {900, 2500, 3000, 3500, 4000};
  for (size_t i = 0; i < std::size(HIT_SOUND_PATHS); ++i)
    catalog.add_sound(HIT_SOUND_PATHS[i], [tone = tones[i], cut = cuts[i], i](std::string_view) {
      // The index shifts the seed, so each sound has noise of its own: 101 for the first path, 102
      // for the second.
      return slap(tone, cut, 101 + i);
    });
}

}  // namespace game::creatures
