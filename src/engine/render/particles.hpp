// One-shot particle bursts: every particle starts at once, moves under gravity, spins, is tinted along a
// colour ramp over its life, and the emitter frees itself after a set time.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/rng.hpp"
#include "engine/render/entity2d.hpp"

namespace eng {

struct BurstSettings {
  int amount = 16;
  double lifetime = 1.0;        // seconds each particle lives
  Vec2 direction{0, -1};        // the middle of the spread, y down
  double spread_deg = 180;      // the whole cone, degrees
  Vec2 gravity{0, 0};           // px/s²
  double speed_min = 0, speed_max = 0;
  double spin_min = 0, spin_max = 0;  // rad/s
  double scale_min = 1, scale_max = 1;
  double sphere_radius = 0;     // emitted from a disc of this radius around the emitter
  double hue_variation = 0;     // ± on the hue of every colour, 0 … 1
  double particle_px = 2;       // side of the unscaled square
  std::vector<Color> ramp;      // colours over life, evenly spaced; empty: white
  double free_after = 1.2;      // the emitter removes itself after this many seconds
};

class ParticleBurst final : public Entity2D {
 public:
  // `seed` makes the draws; a burst's look does not need to match between machines.
  ParticleBurst(BurstSettings s, uint64_t seed);

  void update(double dt) override;
  void draw(DrawList& d) override;

  const BurstSettings& settings() const { return s_; }
  int alive_count() const;
  double age() const { return age_; }

 private:
  struct Particle {
    Vec2 pos, vel;
    double angle = 0, spin = 0, scale = 1, hue = 0;
  };
  Color colour_at(double t, double hue_shift) const;

  BurstSettings s_;
  std::vector<Particle> particles_;
  double age_ = 0;
};

}  // namespace eng
