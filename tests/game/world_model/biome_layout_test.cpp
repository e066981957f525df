// The biome layout over many seed pairs: the fixed order and widths near the start, the
// mountain, the plain land and the bands beyond it with the city rule, and the enemy's home.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "game/assembly/world.hpp"
#include "game/world_model/terrain.hpp"

namespace wm = world_model;

namespace {

struct Layout {
  int s, e, d, g, y, c, m;
};

Layout borders(wm::Terrain& t) {
  return {t._snowy_left_threshold(),  t._evil_left_threshold(),       t._desert_left_threshold(),
          t._quarrow_left_threshold(), t._vorble_left_threshold(),     t._vorblecity_left_threshold(),
          t._vorblemountain_left_threshold()};
}

int draw_of_band(int32_t ws, int64_t band) {
  eng::Rng rng = wm::rng_from_text(wm::seed_text::post_mountain_band(ws, band));
  return wm::Terrain::_random_biome_excluding_mountain(rng);
}

// The band rule as stated: band b asks its right neighbour first, back to band 0.
int reference_band(int32_t ws, int64_t b) {
  int drawn = draw_of_band(ws, b);
  int own = drawn == wm::BIOME_VORBLECITY ? wm::BIOME_VORBLELAND : drawn;
  if (b == 0) return own;
  return reference_band(ws, b + 1) == wm::BIOME_VORBLELAND ? wm::BIOME_VORBLECITY : own;
}

TEST(BiomeLayout, HoldsForAThousandSeedPairs) {
  eng::Rng pick(2024);
  int home_in_desert = 0;
  for (int i = 0; i < 1000; ++i) {
    const int64_t ws = wm::draw_new_seed(pick), as = wm::draw_new_seed(pick);
    SCOPED_TRACE(testing::Message() << ws << "/" << as);
    wm::TerrainState st;
    wm::Terrain t(st);
    t._apply_world_seeds_and_init(ws, as);
    const Layout l = borders(t);
    // Widths, each drawn by the next biome's pair of constants.
    ASSERT_GE(-l.s, 6);
    ASSERT_LE(-l.s, 12);
    const std::pair<int, std::pair<int, int>> widths[] = {
        {l.s - l.e, {6, 12}}, {l.e - l.d, {6, 12}}, {l.d - l.g, {5, 10}},
        {l.g - l.y, {6, 12}}, {l.y - l.c, {4, 9}},  {l.c - (l.m + 7), {4, 8}}};
    for (const auto& [w, range] : widths) {
      ASSERT_GE(w, range.first);
      ASSERT_LE(w, range.second);
    }
    ASSERT_GE(l.m, -82);
    ASSERT_LE(l.m, -44);

    // The fixed order from chunk 0 leftward to the mountain.
    for (int cx = 0; cx >= l.m; --cx) {
      const int want = cx >= l.m && cx <= l.m + 7 ? wm::BIOME_VORBLEMOUNTAIN
                       : cx <= l.c               ? wm::BIOME_VORBLECITY
                       : cx <= l.y               ? wm::BIOME_VORBLELAND
                       : cx <= l.g               ? wm::BIOME_QUARROW_CANAL
                       : cx <= l.d               ? wm::BIOME_DESERT
                       : cx <= l.e               ? wm::BIOME_EVIL_FOREST
                       : cx <= l.s               ? wm::BIOME_SNOWY_FOREST
                                                 : wm::BIOME_NORMAL;
      ASSERT_EQ(t._biome_for_chunk({cx, 0}), want) << "chunk " << cx;
    }
    // Seven plain chunks, band 0 alone, then bands of eight.
    for (int cx = l.m - 7; cx <= l.m - 1; ++cx) ASSERT_EQ(t._biome_for_chunk({cx, 0}), wm::BIOME_NORMAL);
    ASSERT_EQ(t._biome_for_chunk({l.m - 8, 0}), reference_band(st.world_seed, 0));
    std::vector<int> bands;
    for (int b = -1; b >= -40; --b) {
      const int first = l.m - 8 + 8 * b;  // leftmost chunk of band b
      const int biome = t._biome_for_chunk({first, 0});
      for (int k = 1; k < 8; ++k) ASSERT_EQ(t._biome_for_chunk({first + k, 0}), biome) << "band " << b;
      ASSERT_EQ(biome, reference_band(st.world_seed, b)) << "band " << b;
      bands.push_back(biome);
    }
    // City rule: band list runs leftward; every Vorbleland band has one city band on its left.
    int prev = t._biome_for_chunk({l.m - 8, 0});
    for (int biome : bands) {
      if (prev == wm::BIOME_VORBLELAND) ASSERT_EQ(biome, wm::BIOME_VORBLECITY);
      if (biome == wm::BIOME_VORBLECITY) ASSERT_EQ(prev, wm::BIOME_VORBLELAND);
      prev = biome;
    }
    ASSERT_NE(t._biome_for_chunk({l.m - 8, 0}), wm::BIOME_VORBLECITY);

    // The enemy's home lies 2 … 6 chunks left of the evil forest's right end.
    const wm::ChunkCoord home = t._evil_dovvin_home_chunk();
    ASSERT_GE(l.e - home.x, 2);
    ASSERT_LE(l.e - home.x, 6);
    if (t.is_evil_chunk(home)) continue;
    ASSERT_EQ(home.x, l.d);
    ASSERT_EQ(l.e - l.d, 6);
    ++home_in_desert;
  }
  EXPECT_LT(home_in_desert, 100);
}

TEST(BiomeLayout, RuleOrderAtTheBorders) {
  wm::TerrainState st;
  wm::Terrain t(st);
  t._apply_world_seeds_and_init(12345, 67890);
  const Layout l = borders(t);
  EXPECT_EQ(t._biome_for_chunk({l.m + 7, 0}), wm::BIOME_VORBLEMOUNTAIN);
  EXPECT_EQ(t._biome_for_chunk({l.m + 8, 0}), wm::BIOME_VORBLECITY);
  EXPECT_EQ(t._biome_for_chunk({l.c + 1, 0}), wm::BIOME_VORBLELAND);
  EXPECT_EQ(t._biome_for_chunk({l.s + 1, 0}), wm::BIOME_NORMAL);
  EXPECT_EQ(t._biome_for_chunk({l.s, 0}), wm::BIOME_SNOWY_FOREST);
  EXPECT_EQ(t._biome_for_chunk({0, 0}), wm::BIOME_NORMAL);
  EXPECT_EQ(t._biome_for_chunk({500, 0}), wm::BIOME_NORMAL);
  // The caches hold what was drawn, and a second world draws the same.
  EXPECT_EQ(st.layout._cached_vorblemtn_left_ccx, l.m);
  wm::TerrainState st2;
  wm::Terrain t2(st2);
  t2._apply_world_seeds_and_init(12345, 67890);
  EXPECT_EQ(t2._vorblemountain_left_threshold(), l.m);
  EXPECT_EQ(t2._evil_dovvin_home_chunk(), t._evil_dovvin_home_chunk());
}

TEST(BiomeLayout, FarBandsDoNotDependOnQueryOrderAndStayBounded) {
  for (int64_t ws : {1, 12345, 987654321}) {
    SCOPED_TRACE(ws);
    wm::TerrainState walked_st, jumped_st;
    wm::Terrain walked(walked_st), jumped(jumped_st);
    walked._apply_world_seeds_and_init(ws, 5);
    jumped._apply_world_seeds_and_init(ws, 5);
    const int m = walked._vorblemountain_left_threshold();
    const int far = m - 8 + 8 * -40;
    for (int cx = m; cx >= far; --cx) walked._biome_for_chunk({cx, 0});
    EXPECT_EQ(jumped._biome_for_chunk({far, 0}), walked._biome_for_chunk({far, 0}));
    for (int cx = far; cx <= m; ++cx)
      ASSERT_EQ(jumped._biome_for_chunk({cx, 0}), walked._biome_for_chunk({cx, 0})) << cx;

    // A million bands out: answered without walking back to the mountain.
    wm::TerrainState st;
    wm::Terrain t(st);
    t._apply_world_seeds_and_init(ws, 5);
    const int very_far = m - 8 - 8 * 1000000;
    const int biome = t._biome_for_chunk({very_far, 0});
    EXPECT_GE(biome, wm::BIOME_NORMAL);
    EXPECT_LE(biome, wm::BIOME_VORBLECITY);
    EXPECT_LT(st.layout._post_mtn_biome_bin.size(), 200u);
    // It obeys the city rule against its right neighbour.
    const int right = t._biome_for_chunk({very_far + 8, 0});
    const int drawn = draw_of_band(t.state().world_seed, -1000000);
    EXPECT_EQ(biome, right == wm::BIOME_VORBLELAND     ? wm::BIOME_VORBLECITY
                     : drawn == wm::BIOME_VORBLECITY ? wm::BIOME_VORBLELAND
                                                     : drawn);
    // The leftmost chunk of the int range is a band like any other.
    EXPECT_LE(t._biome_for_chunk({std::numeric_limits<int>::min(), 0}), wm::BIOME_VORBLECITY);
  }
}

TEST(BiomeLayout, TheEnemyIsShownOnceWhateverTheHostRepeats) {
  game::World w;
  std::vector<eng::Vec2> placed;
  w.terrain.hooks.instance_evil_dovvin = [&](eng::Vec2 feet) {
    placed.push_back(feet);
    return std::make_unique<eng::Node>("Enemy");
  };
  w.terrain.rpc_spawn_evil_dovvin({10, 20});
  w.terrain.rpc_spawn_evil_dovvin({30, 40});
  EXPECT_EQ(placed, (std::vector<eng::Vec2>{{10, 20}}));
  EXPECT_NE(w.find("EvilDovvin"), nullptr);
  int n = 0;
  for (auto* c : w.children()) n += c->name().rfind("EvilDovvin", 0) == 0;
  EXPECT_EQ(n, 1);
}

TEST(BiomeLayout, VorbleBiomes) {
  for (int b = 0; b < wm::BIOME_COUNT; ++b)
    EXPECT_EQ(wm::_is_vorble_biome(b), b == wm::BIOME_VORBLELAND || b == wm::BIOME_VORBLECITY ||
                                          b == wm::BIOME_VORBLEMOUNTAIN)
        << b;
}

}  // namespace
