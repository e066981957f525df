// One-shot particle bursts.
#include "engine/render/particles.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Hue shift of a colour by `dh` turns (HSV), keeping saturation, value and alpha.
Color shift_hue(Color c, double dh) {
  if (dh == 0) return c;
  const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  const double d = mx - mn;
  // Greys have no hue, and d is a divisor below.
  if (d <= 0) return c;
  double h;
  if (mx == c.r)
    h = std::fmod((c.g - c.b) / d, 6.0);
  else if (mx == c.g)
    h = (c.b - c.r) / d + 2;
  else
    h = (c.r - c.g) / d + 4;
  h = h / 6.0 + dh;
  // Wraps the hue into one turn, negative shifts included. Pure blue is 4/6; shifted by 0.5 it
  // passes 1 and wraps to 1/6, which is yellow.
  h -= std::floor(h);
  const double s = d / mx, v = mx;
  const double hh = h * 6, f = hh - std::floor(hh);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (int(hh) % 6) {
    case 0: return {float(v), float(t), float(p), c.a};
    case 1: return {float(q), float(v), float(p), c.a};
    case 2: return {float(p), float(v), float(t), c.a};
    case 3: return {float(p), float(q), float(v), c.a};
    case 4: return {float(t), float(p), float(v), c.a};
    default: return {float(v), float(p), float(q), c.a};
  }
}

}  // namespace

// All the randomness is spent here, and update only moves what was drawn. The order of the rng
// calls decides which number each property receives, so adding or moving one changes the burst a
// given seed produces.
ParticleBurst::ParticleBurst(BurstSettings s, uint64_t seed) : Entity2D("ParticleBurst"), s_(std::move(s)) {
  Rng rng(seed);
  const double base = std::atan2(s_.direction.y, s_.direction.x);
  // Dividing by 360 both halves the spread and converts it to radians: 90 gives π/4 to each side.
  const double half = s_.spread_deg * M_PI / 360.0;
  // A negative amount would turn into a huge size_t.
  particles_.reserve(size_t(std::max(0, s_.amount)));
  for (int i = 0; i < s_.amount; ++i) {
    Particle p;
    const double a = base + rng.randf_range(-half, half);
    const double speed = rng.randf_range(s_.speed_min, s_.speed_max);
    p.vel = {std::cos(a) * speed, std::sin(a) * speed};
    if (s_.sphere_radius > 0) {
      // The square root spreads the particles evenly over the disc's area: a draw of 0.25 lands at
      // half the radius, and that inner disc is a quarter of the area.
      const double r = s_.sphere_radius * std::sqrt(rng.randf()), t = rng.randf_range(0, 2 * M_PI);
      p.pos = {std::cos(t) * r, std::sin(t) * r};
    }
    p.spin = rng.randf_range(s_.spin_min, s_.spin_max);
    p.scale = rng.randf_range(s_.scale_min, s_.scale_max);
    p.hue = s_.hue_variation > 0 ? rng.randf_range(-s_.hue_variation, s_.hue_variation) : 0;
    particles_.push_back(p);
  }
}

// Particles share one age, so they all end together.
int ParticleBurst::alive_count() const { return age_ < s_.lifetime ? int(particles_.size()) : 0; }

void ParticleBurst::update(double dt) {
  age_ += dt;
  // Separate from lifetime: a burst past its lifetime but short of free_after stays in the tree
  // and draws nothing.
  if (age_ >= s_.free_after) {
    if (!is_queued_for_free()) free_later();
    return;
  }
  for (Particle& p : particles_) {
    // Velocity changes before position, so gravity already counts in the first step: from rest,
    // 100 over a dt of 0.1 moves a particle by 1.
    p.vel += s_.gravity * dt;
    p.pos += p.vel * dt;
    p.angle += p.spin * dt;
  }
}

Color ParticleBurst::colour_at(double t, double hue_shift) const {
  if (s_.ramp.empty()) return {1, 1, 1, 1};
  if (s_.ramp.size() == 1) return shift_hue(s_.ramp.front(), hue_shift);
  const double x = std::clamp(t, 0.0, 1.0) * double(s_.ramp.size() - 1);
  // The cap keeps i + 1 inside the ramp. With three colours, t = 1 gives x = 2 and i = 1, and the
  // full fraction of 1 reaches the last colour.
  const size_t i = std::min(size_t(x), s_.ramp.size() - 2);
  return shift_hue(s_.ramp[i].lerp(s_.ramp[i + 1], float(x - double(i))), hue_shift);
}

void ParticleBurst::draw(DrawList& d) {
  if (age_ >= s_.lifetime) return;
  const double life = age_ / std::max(1e-6, s_.lifetime);
  for (const Particle& p : particles_) {
    const Color c = colour_at(life, p.hue);
    // A spinning square drawn as its four corners.
    const double h = s_.particle_px * p.scale / 2;
    // ca and sa already include the half side: unturned, a side of 4 gives corners at ±2.
    const double ca = std::cos(p.angle) * h, sa = std::sin(p.angle) * h;
    d.polygon({p.pos + Vec2{-ca + sa, -sa - ca}, p.pos + Vec2{ca + sa, sa - ca}, p.pos + Vec2{ca - sa, sa + ca},
               p.pos + Vec2{-ca - sa, -sa + ca}},
              c);
  }
}

}  // namespace eng
