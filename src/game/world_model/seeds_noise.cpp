// Seed formulas, noise set-up and the seeded-generator texts.
#include "game/world_model/seeds_noise.hpp"

#include <charconv>

#include "engine/core/hash.hpp"
#include "game/world_model/terrain.hpp"

namespace world_model {

namespace {

// Separators go only between parts, so an empty part still keeps its place in the text.
std::string join(std::initializer_list<std::string> parts, std::string_view sep) {
  std::string out;
  bool first = true;
  for (const auto& p : parts) {
    if (!first) out += sep;
    out += p;
    first = false;
  }
  return out;
}

std::string dec(int64_t v) { return std::to_string(v); }

// Leaves the seed alone, so seeding a noise and setting it up can happen in either order.
void set_up(eng::FractalNoise& n, eng::NoiseType type, double frequency, int octaves) {
  n.type = type;
  n.frequency = frequency;
  n.octaves = octaves;
  n.gain = 0.5;
  n.lacunarity = 2.0;
}

}  // namespace

// The unsigned cast makes the masking of negative input well defined: -1 becomes 2147483647.
int32_t mask_seed(int64_t raw) { return int32_t(uint64_t(raw) & uint64_t(SEED_MASK)); }

int32_t draw_new_seed(eng::Rng& rng) { return mask_seed(int64_t(rng.next_u32())); }

// Masks its argument again, so raw and masked seeds give the same result. World seed 1 gives biome
// 1103527590, height 2745024, cave 48271 and stone 134775814.
TerrainNoiseSeeds terrain_noise_seeds(int64_t world_seed) {
  const auto s = uint64_t(mask_seed(world_seed));
  const auto mask = uint64_t(SEED_MASK);
  return {int32_t((s * 1103515245u + 12345u) & mask), int32_t((s * 214013u + 2531011u) & mask),
          int32_t((s * 48271u) % mask), int32_t((s * 134775813u + 1u) & mask)};
}

int32_t ore_noise_seed(std::string_view word, int32_t world_seed) {
  return int32_t(eng::stable_hash(seed_text::ore_noise(word, world_seed)));
}

namespace seed_text {
// The text alone fixes the generator's sequence: namespace "trees", chunk -3 and seed 42 give
// "trees:-3:42". Changing the format or a namespace changes what existing seeds grow.
std::string chunk(std::string_view ns, int cx, int32_t as) { return join({std::string(ns), dec(cx), dec(as)}, ":"); }
std::string clouds(int cx, int32_t as) { return join({dec(cx), dec(as)}, ":"); }
std::string bug_hp(int64_t id, int32_t ws) { return join({"bughp", dec(id), dec(ws)}, ":"); }
std::string bug_drop(int64_t id, int32_t ws) { return join({"bugdrop", dec(id), dec(ws)}, ":"); }
std::string threshold(std::string_view biome, int32_t ws, int32_t as) {
  return join({std::string(biome) + "-threshold", dec(ws), dec(as)}, ":");
}
std::string mountain_end(int32_t ws, int32_t as) { return join({"thr.vorble.mountain", dec(ws), dec(as)}, ":"); }
std::string post_mountain_band(int32_t ws, int64_t band) { return join({"post-mtn", dec(ws), dec(band)}, ":"); }
std::string evil_dovvin_home(int32_t ws, int32_t as) { return join({"evil-dovvin-home", dec(ws), dec(as)}, ":"); }
std::string sky(int32_t as) { return "sky:" + dec(as); }
std::string surface_variant(int x, int y, int32_t as) { return std::string(surface_variant_text(x, y, as).view()); }
// Each number is written where the last one ended, so -12, 7 and 5 give "-12_7_5" with size 7. The
// buffer fits the longest case, so no conversion error is checked. No terminator is written; read
// the text through view().
SurfaceVariantText surface_variant_text(int x, int y, int32_t as) {
  SurfaceVariantText t;
  char* at = t.chars.data();
  char* const end = at + t.chars.size();
  at = std::to_chars(at, end, x).ptr;
  *at++ = '_';
  at = std::to_chars(at, end, y).ptr;
  *at++ = '_';
  at = std::to_chars(at, end, as).ptr;
  t.size = size_t(at - t.chars.data());
  return t;
}
std::string ore_noise(std::string_view word, int32_t ws) { return std::string(word) + ":" + dec(ws); }
}  // namespace seed_text

eng::Rng rng_from_text(std::string_view text) { return eng::Rng(eng::stable_hash(text)); }

// The order matters: both masked seeds are stored first, because the ore noises and chunk
// generators read them from the state, and the noises are ready before the first chunks around
// column 0 are requested. The ready hook comes last, and only on a peer that is not the host.
void Terrain::_apply_world_seeds_and_init(int64_t s, int64_t a) {
  st_.world_seed = mask_seed(s);
  st_.appearance_seed = mask_seed(a);
  _seed_noises(st_.world_seed);
  _setup_noises();
  st_.world_inited = true;
  _ensure_chunks_around_cell_x(0, ACTIVE_RADIUS_CHUNKS);
  if (!is_host() && hooks.srv_world_ready) hooks.srv_world_ready();
}

// Covers the four terrain noises only; the ore noises get their seeds in _setup_noises.
void Terrain::_seed_noises(int64_t s) {
  TerrainNoiseSeeds seeds = terrain_noise_seeds(s);
  st_.noise_biome.seed = seeds.biome;
  st_.noise_height.seed = seeds.height;
  st_.noise_cave.seed = seeds.cave;
  st_.noise_stone.seed = seeds.stone;
}

// Needs st_.world_seed to be set already, since the ore seeds are derived from it here.
void Terrain::_setup_noises() {
  using eng::NoiseType;
  set_up(st_.noise_biome, NoiseType::Perlin, BIOME_FREQ, 2);
  // The height noise keeps its frequency: every sampler writes the column's own before sampling.
  set_up(st_.noise_height, NoiseType::Perlin, st_.noise_height.frequency, 4);
  set_up(st_.noise_cave, NoiseType::Simplex, CAVE_FREQ, CAVE_OCTAVES);
  set_up(st_.noise_stone, NoiseType::Simplex, STONE_NOISE_FREQ, 3);

  // The reference member makes the loop below configure the noises in the state itself, although
  // the array is const.
  struct Ore {
    eng::FractalNoise& noise;
    std::string_view word;
    double frequency;
    int octaves;
  };
  const Ore ores[] = {
      {st_.noise_ore_choice, "ore_choice", 1.75, 1},  {st_.noise_coal_patch, "coal_patch", 0.03, 3},
      {st_.noise_iron_patch, "iron_patch", 0.022, 3}, {st_.noise_gold_patch, "gold_patch", 0.016, 3},
      {st_.noise_vorblite_patch, "vorblite_patch", 0.018, 3},
  };
  for (const auto& o : ores) {
    set_up(o.noise, NoiseType::Simplex, o.frequency, o.octaves);
    o.noise.seed = ore_noise_seed(o.word, st_.world_seed);
  }
}

// Maps a sample from -1..1 to 0..1, so -0.5 becomes 0.25; nothing is clamped.
double Terrain::_noise01(const eng::FractalNoise& n, double x, double y) { return 0.5 * (n.sample(x, y) + 1.0); }

// Each call returns a fresh generator at the start of the same sequence, which lets a chunk replay
// its neighbour's tree draws exactly. Only the chunk's x enters the text.
eng::Rng Terrain::_rng_for_chunk(std::string_view ns, ChunkCoord cc) const {
  return rng_from_text(seed_text::chunk(ns, cc.x, st_.appearance_seed));
}

AtlasCoords Terrain::_variant_at(int x, int y, std::span<const AtlasCoords> list) const {
  return variant_at(x, y, list, st_.appearance_seed);
}

AtlasCoords Terrain::item_id_to_atlas(int id, int x, int y) const {
  return world_model::item_id_to_atlas(id, x, y, st_.appearance_seed);
}

// The frequency stays in the shared noise after the call, so code that samples it directly gets
// the last caller's value.
double Terrain::height_sample(double x, double frequency) {
  st_.noise_height.frequency = frequency;
  return st_.noise_height.sample(x);
}

}  // namespace world_model
