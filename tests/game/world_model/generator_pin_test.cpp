// The generator pinned: known-answer digests of chunks of every kind for fixed seeds, so any
// change to generation fails here instead of silently splitting peers and saved worlds; and the
// relief the one-dimensional noises give the land before the mountain.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/terrain_fixture.hpp"

namespace wm = world_model;
using terrain_test::seeded_world;

namespace {

// High enough for the summit's sphere (about 180 rows above the base row).
constexpr int SKY_ROW = -220;

// Every cell of the chunk's columns from the sky down to the rectangle's last row.
uint64_t column_digest(game::World& w, int cx) {
  const eng::Rect2i r = w.terrain.state().chunk_rects.at({cx, 0});
  const int top = std::min(r.position.y, SKY_ROW);
  return wm::cells_digest(*w.ground, eng::Rect2i(cx * wm::CHUNK_SIZE, top, wm::CHUNK_SIZE, r.end().y - top));
}

int count_of(game::World& w, int cx, const std::function<bool(wm::AtlasCoords)>& kind) {
  const eng::Rect2i r = w.terrain.state().chunk_rects.at({cx, 0});
  int n = 0;
  for (int x = r.position.x; x < r.end().x; ++x)
    for (int y = r.position.y; y < r.end().y; ++y)
      n += w.ground->cell_source({x, y}) == wm::SRC && kind(w.ground->cell_atlas({x, y}));
  return n;
}

bool is_ore(wm::AtlasCoords ac) {
  return ac == wm::T_COALSTONE || ac == wm::T_IRONSTONE || ac == wm::T_GOLDSTONE || ac == wm::T_VORBLITESTONE;
}

struct Pin {
  const char* name;
  int64_t ws, as;
  std::function<int(wm::Terrain&)> chunk;
  int biome;
  uint64_t digest;
};

int first_of(wm::Terrain& t, int (wm::Terrain::*threshold)()) { return (t.*threshold)(); }

TEST(GeneratorPin, ChunkDigestsAreFrozen) {
  using T = wm::Terrain;
  const Pin pins[] = {
      {"plain land at the start", 12345, 67890, [](T&) { return 0; }, wm::BIOME_NORMAL, 4097582903008592642u},
      {"plain land left of the start", 12345, 67890, [](T&) { return -1; }, wm::BIOME_NORMAL, 12068662895508494100u},
      {"plain land, other seeds", 0, 0, [](T&) { return -2; }, wm::BIOME_NORMAL, 7169735419492615188u},
      {"snowy forest", 12345, 67890, [](T& t) { return first_of(t, &T::_snowy_left_threshold); }, wm::BIOME_SNOWY_FOREST, 17658058142315228246u},
      {"evil forest", 12345, 67890, [](T& t) { return first_of(t, &T::_evil_left_threshold); }, wm::BIOME_EVIL_FOREST, 4326101979570347468u},
      {"desert", 12345, 67890, [](T& t) { return first_of(t, &T::_desert_left_threshold); }, wm::BIOME_DESERT, 5134909683262793554u},
      {"canal", 12345, 67890, [](T& t) { return first_of(t, &T::_quarrow_left_threshold); }, wm::BIOME_QUARROW_CANAL, 7345337480948980849u},
      {"canal, other seeds", 2147483647, 1, [](T& t) { return first_of(t, &T::_quarrow_left_threshold) - 1; },
       wm::BIOME_QUARROW_CANAL, 13342639825933095352u},
      {"vorbleland", 12345, 67890, [](T& t) { return first_of(t, &T::_vorble_left_threshold); }, wm::BIOME_VORBLELAND, 267560483408525694u},
      {"vorble city", 12345, 67890, [](T& t) { return first_of(t, &T::_vorblecity_left_threshold); }, wm::BIOME_VORBLECITY, 2345379157545394196u},
      {"mountain foot", 12345, 67890, [](T& t) { return first_of(t, &T::_vorblemountain_left_threshold) + 7; },
       wm::BIOME_VORBLEMOUNTAIN, 5250990994623034135u},
      {"mountain flank", 777, 424242, [](T& t) { return first_of(t, &T::_vorblemountain_left_threshold) + 1; },
       wm::BIOME_VORBLEMOUNTAIN, 7094069076441341975u},
      {"beyond the mountain", 12345, 67890, [](T& t) { return first_of(t, &T::_vorblemountain_left_threshold) - 3; },
       wm::BIOME_NORMAL, 6393746038825050432u},
  };
  for (const Pin& p : pins) {
    SCOPED_TRACE(p.name);
    auto w = seeded_world(p.ws, p.as);
    const int cx = p.chunk(w->terrain);
    ASSERT_EQ(w->terrain._biome_for_chunk({cx, 0}), p.biome);
    w->terrain._generate_chunk({cx, 0});
    // What the pins cover: caves and ores in every chunk, water in the canal.
    EXPECT_GT(count_of(*w, cx, [](wm::AtlasCoords ac) { return ac == wm::T_CAVESTONE; }), 0);
    EXPECT_GT(count_of(*w, cx, is_ore), 0);
    if (p.biome == wm::BIOME_QUARROW_CANAL)
      EXPECT_GT(count_of(*w, cx, [](wm::AtlasCoords ac) { return ac == wm::T_WATER; }), 500);
    EXPECT_EQ(column_digest(*w, cx), p.digest) << "chunk " << cx;
  }
}

// The summit chunk on a hosted world: the host builds the set-piece the first time it builds
// the chunk, and builds the same cells again from the record.
TEST(GeneratorPin, SummitChunkDigestIsFrozen) {
  using namespace hosting_test;
  Harness h(opts());
  Instance& host = host_world(h);
  game::World& w = *world(host);
  const int cx = build_summit_chunk(w);
  ASSERT_EQ(w.summit._summit_apex_y, -10);
  const uint64_t built = column_digest(w, cx);
  EXPECT_EQ(built, 4439131386392311405u);
  w.terrain._despawn_chunk_and_cleanup({cx, 0});
  w.terrain._generate_chunk({cx, 0});
  EXPECT_EQ(column_digest(w, cx), built);
}

// Over many seed pairs, the land from the start to the mountain has hills and valleys: the
// surface spreads over more than 30 rows and rugged columns occur.
TEST(GeneratorPin, LandBeforeTheMountainHasRelief) {
  int seeds_with_rugged = 0, seeds_wide = 0, seeds = 0;
  int widest = 0;
  for (int64_t i = 0; i < 24; ++i) {
    const int64_t ws = (i * 7919 + 17) & wm::SEED_MASK, as = (i * 104729 + 3) & wm::SEED_MASK;
    SCOPED_TRACE(testing::Message() << ws << "/" << as);
    auto w = seeded_world(ws, as);
    wm::Terrain& t = w->terrain;
    const int m = t._vorblemountain_left_threshold();
    int lo = 1 << 30, hi = -(1 << 30), rugged = 0;
    for (int x = (m + 8) * wm::CHUNK_SIZE; x < wm::CHUNK_SIZE; ++x) {
      const int y = t._compute_surface_y_at(x, wm::NO_PREV);
      lo = std::min(lo, y);
      hi = std::max(hi, y);
      rugged += t.column_shape(x).rugged();
    }
    ++seeds;
    seeds_with_rugged += rugged > 0;
    seeds_wide += hi - lo > 30;
    widest = std::max(widest, hi - lo);
  }
  RecordProperty("widest_spread_rows", widest);
  EXPECT_GE(seeds_with_rugged, seeds * 3 / 4) << "rugged columns occur in most worlds";
  EXPECT_GE(seeds_wide, seeds * 3 / 4) << "surfaces spread over more than 30 rows in most worlds";
  EXPECT_GT(widest, 30);
}

}  // namespace
