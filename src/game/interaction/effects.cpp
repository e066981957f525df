// Debris and mining dust, and the tile colour they are tinted with.
#include "game/interaction/effects.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/terrain.hpp"

namespace game::interaction {

using namespace world_model;

namespace {

// Makes short particle bursts tinted with the colour of the tile they come from. The host sends a
// position and a tile, and each receiver works out the colour from its own atlas picture, so no
// colour travels. The colour is averaged from a few pixels and cached per tile, then shaped into
// burst settings and added under the world node.
constexpr double DEBRIS_LIFETIME = 0.6, DEBRIS_FREE_AFTER = 0.7;
constexpr double DEBRIS_GRAVITY = 900, DEBRIS_SPEED_MIN = 220, DEBRIS_SPEED_MAX = 360, DEBRIS_SPIN = 12;
constexpr double DEBRIS_SHADE = 0.25;
constexpr int SAMPLES_PER_SIDE = 8;
constexpr float MIN_SAMPLE_ALPHA = 0.1f;

// The target takes the colour's own alpha, so shading changes the brightness and leaves the
// opacity alone.
eng::Color lighten(eng::Color c, float by) { return c.lerp({1, 1, 1, c.a}, by); }
eng::Color darken(eng::Color c, float by) { return c.lerp({0, 0, 0, c.a}, by); }

bool finite(eng::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

eng::BurstSettings debris_settings(eng::Color c, double largest, double smallest, int amount) {
  eng::BurstSettings s;
  s.amount = std::clamp(amount, 0, 256);
  s.lifetime = DEBRIS_LIFETIME;
  s.direction = {0, -1};
  s.spread_deg = 180;
  s.gravity = {0, DEBRIS_GRAVITY};
  s.speed_min = DEBRIS_SPEED_MIN;
  s.speed_max = DEBRIS_SPEED_MAX;
  s.spin_min = -DEBRIS_SPIN;
  s.spin_max = DEBRIS_SPIN;
  // The two scales are sorted here, so callers may pass them in either order.
  s.scale_min = std::min(smallest, largest);
  s.scale_max = std::max(smallest, largest);
  s.ramp = {lighten(c, float(DEBRIS_SHADE)), c, darken(c, float(DEBRIS_SHADE))};
  // Longer than the 0.6 s lifetime, so the burst is not removed while its particles are still
  // showing.
  s.free_after = DEBRIS_FREE_AFTER;
  return s;
}

std::optional<eng::Color> sampled_tile_colour(const eng::Image& atlas, eng::Rect2i region) {
  if (region.size.x <= 0 || region.size.y <= 0) return std::nullopt;
  // The step follows the width and serves both axes. A 16 × 16 region gives step 2 and 64 samples;
  // for a 4 × 4 region the division gives 0, which is raised to 1 so that the loops advance.
  const int step = std::max(1, region.size.x / SAMPLES_PER_SIDE);
  double r = 0, g = 0, b = 0;
  int n = 0;
  for (int y = region.position.y; y < region.end().y; y += step)
    for (int x = region.position.x; x < region.end().x; x += step) {
      if (x < 0 || y < 0 || x >= atlas.width() || y >= atlas.height()) continue;
      const eng::Color c = atlas.get(x, y);
      if (c.a < MIN_SAMPLE_ALPHA) continue;
      r += c.r;
      g += c.g;
      b += c.b;
      ++n;
    }
  // Prevents a division by zero when every sample was transparent or outside the picture.
  if (n == 0) return std::nullopt;
  return eng::Color{float(r / n), float(g / n), float(b / n), 1};
}

void Effects::register_rpcs(eng::RpcPart<Effects>& t) {
  using eng::RpcMode, eng::Transfer;
  t.bind_call<eng::Vec2, eng::Vec2i>("cli_spawn_block_particles", {RpcMode::AnyPeer, true, Transfer::Unreliable},
                                     [](Effects& e, eng::Vec2 pos, eng::Vec2i ac) { e.cli_spawn_block_particles(pos, ac); });
}

// Null until the ground, its tile set, the atlas source and a non-empty picture all exist. A
// non-null result therefore also allows _dominant_color_for_ac to follow the same chain without
// tests.
const eng::Image* Effects::_ensure_atlas_image() {
  const eng::TileLayer* ground = terrain_.ground();
  const eng::TileSet* tiles = ground ? ground->tile_set() : nullptr;
  const eng::AtlasSource* src = tiles ? tiles->atlas(SRC) : nullptr;
  if (!src || !src->texture || src->texture->image().empty()) return nullptr;
  return &src->texture->image();
}

eng::Color Effects::_dominant_color_for_ac(AtlasCoords ac) {
  const eng::Image* atlas = _ensure_atlas_image();
  // The fallback is returned here without being cached, so a tile asked for before the picture
  // exists still gets its real colour later.
  if (!atlas) return DEBRIS_FALLBACK_COLOUR;
  const std::string key = std::to_string(ac.x) + "," + std::to_string(ac.y);
  if (auto it = _atlas_dominant_cache.find(key); it != _atlas_dominant_cache.end()) return it->second;
  const eng::AtlasSource* src = terrain_.ground()->tile_set()->atlas(SRC);
  std::optional<eng::Color> c;
  // The grid is checked first because the coordinates may come from a message; a tile outside it
  // gets the fallback grey.
  if (ac.x >= 0 && ac.y >= 0 && ac.x < src->grid().x && ac.y < src->grid().y)
    c = sampled_tile_colour(*atlas, src->region(ac));
  const eng::Color out = c.value_or(DEBRIS_FALLBACK_COLOUR);
  _atlas_dominant_cache[key] = out;
  return out;
}

eng::ParticleBurst* Effects::add_burst(eng::BurstSettings s, eng::Vec2 pos) {
  // The world node takes ownership, so the returned pointer is borrowed and must not be kept
  // beyond the burst's short life.
  auto* burst = world_.add(std::make_unique<eng::ParticleBurst>(std::move(s), rng_.next_u64()));
  burst->position = pos;
  return burst;
}

eng::ParticleBurst* Effects::_spawn_block_particles(eng::Vec2 pos, AtlasCoords ac, double largest, double smallest,
                                                    int amount) {
  if (!finite(pos)) return nullptr;
  return add_burst(debris_settings(_dominant_color_for_ac(ac), largest, smallest, amount), pos);
}

void Effects::broadcast_block_particles(eng::Vec2 pos, AtlasCoords ac) {
  eng::Net& net = world_.ctx().net();
  if (net.is_server()) net.rpc(world_, "cli_spawn_block_particles", pos, ac);
}

void Effects::cli_spawn_block_particles(eng::Vec2 pos, AtlasCoords ac) { _spawn_block_particles(pos, ac); }

}  // namespace game::interaction
