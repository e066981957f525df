// The two world seeds, the terrain and ore noises seeded from them, and the seeded generators
// that every peer builds afresh from fixed texts so that all agree without comparing terrain.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/rng.hpp"
#include "engine/noise/fractal_noise.hpp"
#include "game/session/seeds.hpp"
#include "game/world_model/tiles.hpp"

namespace world_model {

using game::SEED_MASK;
inline constexpr double BIOME_FREQ = 0.0009;
inline constexpr double CAVE_FREQ = 0.06;
inline constexpr int CAVE_OCTAVES = 3;
inline constexpr double STONE_NOISE_FREQ = 0.12;

// A seed from a file, a message or a fresh draw: masked to 31 bits before any use, so the
// seed formulas below stay within 63 bits and never see a negative value.
int32_t mask_seed(int64_t raw);
int32_t draw_new_seed(eng::Rng& rng);  // a random 32-bit value masked to 31 bits

// The seeds of the four terrain noises from the world seed (exact 64-bit integer arithmetic).
struct TerrainNoiseSeeds {
  int32_t biome, height, cave, stone;
  bool operator==(const TerrainNoiseSeeds&) const = default;
};
TerrainNoiseSeeds terrain_noise_seeds(int64_t world_seed);
// An ore noise's seed: the string hash of word + world seed, read as a two's-complement int32.
int32_t ore_noise_seed(std::string_view word, int32_t world_seed);

// The texts that seeded generators hash, program-wide. Integers are written in decimal and
// negative ones keep their minus sign.
namespace seed_text {
std::string chunk(std::string_view ns, int cx, int32_t appearance_seed);  // "ns:cx:as"
std::string clouds(int cx, int32_t appearance_seed);                      // "cx:as"
std::string bug_hp(int64_t bug_id, int32_t world_seed);                   // "bughp:id:ws"
std::string bug_drop(int64_t bug_id, int32_t world_seed);                 // "bugdrop:id:ws"
// "<biome>-threshold:ws:as" for snowy, evil, desert, quarrow, vorble and vorblecity.
std::string threshold(std::string_view biome, int32_t world_seed, int32_t appearance_seed);
std::string mountain_end(int32_t world_seed, int32_t appearance_seed);    // "thr.vorble.mountain:ws:as"
std::string post_mountain_band(int32_t world_seed, int64_t band);         // "post-mtn:ws:band"
std::string evil_dovvin_home(int32_t world_seed, int32_t appearance_seed);
std::string sky(int32_t appearance_seed);                                 // "sky:as"
std::string surface_variant(int x, int y, int32_t appearance_seed);       // "x_y_as"
// The same text written in place, with no allocation: every column's surface cell asks for its look.
struct SurfaceVariantText {
  std::array<char, 3 * 11 + 2> chars;  // three 32-bit integers of at most 11 characters and two separators
  size_t size = 0;
  std::string_view view() const { return {chars.data(), size}; }
};
SurfaceVariantText surface_variant_text(int x, int y, int32_t appearance_seed);
std::string ore_noise(std::string_view word, int32_t world_seed);         // "ore_choice:ws" ...
}  // namespace seed_text

// A generator at the start of its sequence, seeded with the string hash of `text`.
eng::Rng rng_from_text(std::string_view text);

}  // namespace world_model
