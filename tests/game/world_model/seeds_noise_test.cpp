// World seeds, the noise set-up and the seeded generators built from fixed texts.
#include <gtest/gtest.h>

#include "engine/core/context.hpp"
#include "engine/core/hash.hpp"
#include "game/world_model/terrain.hpp"

namespace wm = world_model;

namespace {

// Pins the four seeds derived from one world seed, in field order biome, height, cave, stone, as
// the set-up test further down shows. Seed 1 gives 1103515245 + 12345 = 1103527590 for the biome.
// The cave seed is a remainder by 2^31 - 1, not a mask: that is why the largest seed gives 0
// there, just as seed 0 does.
TEST(WorldSeeds, TerrainNoiseSeedFormulas) {
  struct Row {
    int64_t s;
    wm::TerrainNoiseSeeds want;
  };
  const Row rows[] = {
      {0, {12345, 2531011, 0, 1}},
      // Products formed in 64 bits before masking; the cave product is a multiple of 2^31 - 1.
      {2147483647, {int32_t((2147483647ll * 1103515245 + 12345) & 2147483647),
                    int32_t((2147483647ll * 214013 + 2531011) & 2147483647), 0,
                    int32_t((2147483647ll * 134775813 + 1) & 2147483647)}},
      {1, {1103527590, 2745024, 48271, 134775814}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.s);
    EXPECT_EQ(wm::terrain_noise_seeds(r.s), r.want);
  }
  // Spelled out for the largest seed (computed independently), so an overflow cannot hide
  // behind the same formula on both sides.
  EXPECT_EQ(wm::terrain_noise_seeds(2147483647), (wm::TerrainNoiseSeeds{1043980748, 2316998, 0, 2012707836}));
}

// Keeps the low 31 bits instead of clamping or taking the absolute value. 2^31 has just bit 31 set
// and becomes 0, -1 has all bits set and becomes 2147483647, and 0x1234567887654321 loses its
// upper half and then its top bit, leaving 0x07654321.
TEST(WorldSeeds, OutsideSeedsAreMaskedTo31Bits) {
  struct Row {
    int64_t raw;
    int32_t seed;
  };
  const Row rows[] = {{0, 0},
                      {2147483647, 2147483647},
                      {2147483648ll, 0},
                      {-1, 2147483647},
                      {int64_t(0xFFFFFFFFull), 2147483647},
                      {int64_t(0x1234567887654321ull), 0x07654321}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.raw);
    EXPECT_EQ(wm::mask_seed(r.raw), r.seed);
  }
  // A world started from a hostile seed uses its masked form everywhere.
  wm::TerrainState a, b;
  // The temporary Terrain writes into the state passed to it, so a and b keep the result. 2^40 has
  // no bit below bit 31 and masks to 0, which makes both calls the same world.
  wm::Terrain(a)._apply_world_seeds_and_init(-1, int64_t(1) << 40);
  wm::Terrain(b)._apply_world_seeds_and_init(2147483647, 0);
  EXPECT_EQ(a.world_seed, 2147483647);
  EXPECT_EQ(a.appearance_seed, 0);
  // The cave seed comes from arithmetic and the ore seed from hashed text, so the two checks cover
  // both ways a raw -1 could slip past the mask.
  EXPECT_EQ(a.noise_cave.seed, b.noise_cave.seed);
  EXPECT_EQ(a.noise_ore_choice.seed, b.noise_ore_choice.seed);

  // No upper check is needed: a non-negative int32_t already fits in 31 bits, so masking a drawn
  // seed would leave it unchanged.
  eng::Rng r(5);
  for (int i = 0; i < 1000; ++i) {
    int32_t s = wm::draw_new_seed(r);
    ASSERT_GE(s, 0);
  }
}

TEST(WorldSeeds, SetUpGivesEveryNoiseItsTypeFrequencyOctavesAndSeed) {
  wm::TerrainState st;
  // The seeds differ on purpose: the expected values below follow from world seed 0, so a noise
  // wrongly tied to appearance seed 42 would fail.
  wm::Terrain(st)._apply_world_seeds_and_init(0, 42);
  using T = eng::NoiseType;
  struct Row {
    const char* name;
    // A reference into st, so st has to outlive the rows.
    const eng::FractalNoise& n;
    T type;
    double freq;
    int octaves;
    int32_t seed;
  };
  const Row rows[] = {
      {"biome", st.noise_biome, T::Perlin, 0.0009, 2, 12345},
      {"cave", st.noise_cave, T::Simplex, 0.06, 3, 0},
      {"stone", st.noise_stone, T::Simplex, 0.12, 3, 1},
      {"ore_choice", st.noise_ore_choice, T::Simplex, 1.75, 1, int32_t(eng::stable_hash("ore_choice:0"))},
      {"coal", st.noise_coal_patch, T::Simplex, 0.03, 3, int32_t(eng::stable_hash("coal_patch:0"))},
      {"iron", st.noise_iron_patch, T::Simplex, 0.022, 3, int32_t(eng::stable_hash("iron_patch:0"))},
      {"gold", st.noise_gold_patch, T::Simplex, 0.016, 3, int32_t(eng::stable_hash("gold_patch:0"))},
      {"vorblite", st.noise_vorblite_patch, T::Simplex, 0.018, 3, int32_t(eng::stable_hash("vorblite_patch:0"))},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.n.type, r.type);
    EXPECT_DOUBLE_EQ(r.n.frequency, r.freq);
    EXPECT_EQ(r.n.octaves, r.octaves);
    EXPECT_EQ(r.n.seed, r.seed);
    // Each further octave has half the strength and twice the frequency of the one before: three
    // octaves weigh 1, 0.5 and 0.25.
    EXPECT_DOUBLE_EQ(r.n.gain, 0.5);
    EXPECT_DOUBLE_EQ(r.n.lacunarity, 2.0);
  }
  // The height noise stays out of the table because height_sample overwrites its frequency with
  // the one it is given, so no fixed value belongs to it.
  EXPECT_EQ(st.noise_height.type, T::Perlin);
  EXPECT_EQ(st.noise_height.octaves, 4);
  EXPECT_EQ(st.noise_height.seed, 2531011);
  EXPECT_TRUE(st.world_inited);
}

// Samples are compared exactly, not within a tolerance, because terrain built after a second
// set-up has to match what was built before it.
TEST(WorldSeeds, RunningTheSetUpAgainChangesNoSample) {
  wm::TerrainState st;
  wm::Terrain t(st);
  t._apply_world_seeds_and_init(987654, 321);
  double before = st.noise_cave.sample(10 * 0.9, 55 * 0.9);
  double h_before = t.height_sample(17, 0.03);
  // By now height_sample has left its own frequency in the state, so this second run starts from a
  // used state, not a fresh one.
  t._apply_world_seeds_and_init(987654, 321);
  EXPECT_EQ(st.noise_cave.sample(10 * 0.9, 55 * 0.9), before);
  EXPECT_EQ(t.height_sample(17, 0.03), h_before);
  EXPECT_DOUBLE_EQ(st.noise_height.frequency, 0.03);  // the sampler wrote its own frequency
}

// The mapping is 0.5 * (n + 1): -1 becomes 0, 0 becomes 0.5 and 1 becomes 1. The grid includes
// negative columns, since the world extends to both sides of 0.
TEST(WorldSeeds, Noise01MapsOntoUnitInterval) {
  wm::TerrainState st;
  wm::Terrain(st)._apply_world_seeds_and_init(5, 6);
  for (int x = -300; x < 300; x += 7)
    for (int y = 0; y < 200; y += 11) {
      double v = wm::Terrain::_noise01(st.noise_ore_choice, x, y);
      ASSERT_GE(v, 0.0);
      ASSERT_LE(v, 1.0);
      EXPECT_DOUBLE_EQ(v, 0.5 * (st.noise_ore_choice.sample(x, y) + 1.0));
    }
}

// These texts seed generators and noises, so a changed word, separator or argument order would
// give the same world seed different content. The shapes are not uniform: clouds have no leading
// word, and surface variants join their numbers with underscores.
TEST(SeededGenerators, TextsAreBuiltAsWritten) {
  struct Row {
    std::string got, want;
  };
  const Row rows[] = {
      {wm::seed_text::chunk("snowy", -12, 67890), "snowy:-12:67890"},
      {wm::seed_text::chunk("bugs", -3, 12345), "bugs:-3:12345"},
      {wm::seed_text::chunk("surface-bugs", 4, 1), "surface-bugs:4:1"},
      {wm::seed_text::clouds(-2, 9), "-2:9"},
      {wm::seed_text::bug_hp(17, 5), "bughp:17:5"},
      {wm::seed_text::bug_drop(17, 5), "bugdrop:17:5"},
      {wm::seed_text::threshold("vorblecity", 1, 2), "vorblecity-threshold:1:2"},
      {wm::seed_text::mountain_end(1, 2), "thr.vorble.mountain:1:2"},
      {wm::seed_text::post_mountain_band(7, -3), "post-mtn:7:-3"},
      {wm::seed_text::evil_dovvin_home(7, 8), "evil-dovvin-home:7:8"},
      {wm::seed_text::sky(2147483647), "sky:2147483647"},
      {wm::seed_text::surface_variant(-5, 40, 3), "-5_40_3"},
      {wm::seed_text::surface_variant(INT32_MIN, INT32_MAX, INT32_MIN), "-2147483648_2147483647_-2147483648"},
      {wm::seed_text::ore_noise("gold_patch", 11), "gold_patch:11"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want);
}

// Takes the generator by value, so the caller's copy does not advance. The closing randf depends
// on the state left by the eight integers, and scaling it by 1e9 keeps about nine decimals for an
// exact comparison.
std::vector<int64_t> draws(eng::Rng r) {
  std::vector<int64_t> out;
  for (int i = 0; i < 8; ++i) out.push_back(r.randi_range(0, 1000000));
  out.push_back(int64_t(r.randf() * 1e9));
  return out;
}

// A chunk's generator is rebuilt from its text at each call, so its draws cannot depend on how
// many numbers other generators have used.
TEST(SeededGenerators, SameTextGivesSameDrawsWhateverCameBefore) {
  wm::TerrainState st;
  wm::Terrain t(st);
  t._apply_world_seeds_and_init(11, 12345);
  auto first = draws(t._rng_for_chunk("bugs", {-3, 0}));
  // The text ends in appearance seed 12345, not world seed 11, and holds the chunk's x but not its
  // y.
  EXPECT_EQ(first, draws(wm::rng_from_text("bugs:-3:12345")));

  // Unrelated drawing in between: other generators, the context's unseeded one.
  eng::ContextOptions o;
  o.entropy_seed = 99;
  eng::Context ctx(o);
  for (int i = 0; i < 100; ++i) ctx.rng().next_u32();
  auto other = t._rng_for_chunk("trees", {5, 0});
  for (int i = 0; i < 37; ++i) other.randf();
  EXPECT_EQ(draws(t._rng_for_chunk("bugs", {-3, 0})), first);

  EXPECT_NE(draws(t._rng_for_chunk("bugs", {3, 0})), first);  // "-3" and "3" are two texts
  EXPECT_NE(draws(t._rng_for_chunk("trees", {-3, 0})), first);
  // Changes just the appearance seed, on the same Terrain, so a generator still using the earlier
  // seed would show up here.
  t._apply_world_seeds_and_init(11, 12346);
  EXPECT_NE(draws(t._rng_for_chunk("bugs", {-3, 0})), first);
}

TEST(SeededGenerators, TerrainFollowsItsAppearanceSeedForSurfaceLooks) {
  wm::TerrainState st;
  wm::Terrain t(st);
  t._apply_world_seeds_and_init(1, 777);
  // The member takes no seed and has to supply the appearance seed itself. Passing world seed 1 in
  // place of 777 would be the mistake to catch.
  EXPECT_EQ(t.item_id_to_atlas(1, 10, 40), wm::item_id_to_atlas(1, 10, 40, 777));
}

}  // namespace
