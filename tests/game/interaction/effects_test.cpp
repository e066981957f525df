// Block debris and mining dust: the tile's colour from its own pixels, the bursts on every
// peer of a running world, and their removal.
#include <gtest/gtest.h>

#include "engine/render/particles.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/interaction/effects.hpp"
#include "game/world_model/tiles.hpp"

namespace {

using namespace hosting_test;
using game::interaction::sampled_tile_colour;

std::vector<eng::ParticleBurst*> bursts(Instance& i) {
  std::vector<eng::ParticleBurst*> out;
  for (eng::Node* n : world(i)->children())
    if (auto* b = dynamic_cast<eng::ParticleBurst*>(n); b && !b->is_queued_for_free()) out.push_back(b);
  return out;
}

TEST(BlockColour, TheAverageOfTheTilesOpaquePixels) {
  eng::Image atlas(32, 16);
  // Tile (0, 0): the left half faint red (skipped), the right half opaque green. Tile (1, 0): transparent.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) atlas.set(x, y, x < 8 ? eng::Color{1, 0, 0, 0.05f} : eng::Color{0, 1, 0, 1});
  const auto green = sampled_tile_colour(atlas, {0, 0, 16, 16});
  ASSERT_TRUE(green);
  EXPECT_NEAR(green->r, 0, 1e-6);
  EXPECT_NEAR(green->g, 1, 1e-6);
  EXPECT_NEAR(green->a, 1, 1e-6);
  EXPECT_FALSE(sampled_tile_colour(atlas, {16, 0, 16, 16}));
  EXPECT_FALSE(sampled_tile_colour(atlas, {40, 0, 16, 16}));  // outside the picture
}

TEST(BlockEffects, DebrisOfTheBrokenTileShowsOnEveryPeerTintedByItAndLeavesByItself) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c1, 2); }));
  game::World& hw = *world(host);
  // Stone is grey-toned, leaves green-toned, from the tiles' own pixels; the colour is kept per tile.
  const eng::Color stone = hw.effects._dominant_color_for_ac(world_model::T_STONE);
  const eng::Color leaves = hw.effects._dominant_color_for_ac(world_model::T_LEAVES);
  EXPECT_LT(std::abs(stone.r - stone.g) + std::abs(stone.g - stone.b), 0.15f);
  EXPECT_GT(leaves.g, leaves.r + 0.1f);
  EXPECT_EQ(hw.effects.dominant_cache().size(), 2u);
  hw.effects._dominant_color_for_ac(world_model::T_STONE);
  EXPECT_EQ(hw.effects.dominant_cache().size(), 2u);

  const size_t before_host = bursts(host).size(), before_c1 = bursts(c1).size();
  hw.effects.broadcast_block_particles({100, -3000}, world_model::T_STONE);
  h.frames(2);
  ASSERT_EQ(bursts(host).size(), before_host + 1);
  ASSERT_EQ(bursts(c1).size(), before_c1 + 1);
  const eng::BurstSettings& s = bursts(c1).back()->settings();
  EXPECT_EQ(s.amount, game::interaction::DEBRIS_AMOUNT);
  ASSERT_EQ(s.ramp.size(), 3u);
  EXPECT_EQ(s.ramp[1], world(c1)->effects._dominant_color_for_ac(world_model::T_STONE));
  // A forged one from a joiner shows nowhere.
  world(c1)->ctx().net().rpc(*world(c1), "cli_spawn_block_particles", eng::Vec2{0, -3000}, world_model::T_STONE);
  h.frames(2);
  EXPECT_EQ(bursts(host).size(), before_host + 1);
  // Gone shortly after their lifetime.
  h.frames(60);
  EXPECT_EQ(bursts(host).size(), before_host);
  EXPECT_EQ(bursts(c1).size(), before_c1);

}

}  // namespace
