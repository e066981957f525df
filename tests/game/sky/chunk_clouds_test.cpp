// The world's per-chunk clouds: the same places on every peer, at most two a chunk, far enough apart,
// freed with their chunk and made again in the same places.
#include "game/sky/chunk_clouds.hpp"

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/render/sprite.hpp"
#include "engine/testing/harness.hpp"
#include "game/sky/sky.hpp"
#include "game/assembly/world.hpp"

namespace {

using eng::testkit::Harness;
using eng::testkit::Instance;

// The defaulted comparison is exact on all three doubles, so lists match only when the peers
// computed identical values, not merely close ones.
struct Cloud {
  double x, y, scale;
  bool operator==(const Cloud&) const = default;
};

// The screen builder takes the context it is given, so each instance registers the art in its own
// catalog and gets its own world. The fixed seed gives those worlds a common appearance until a
// test overrides it.
Harness::Opts opts() {
  Harness::Opts o;
  o.screen = [](eng::Context& ctx) {
    game::register_sky_art(ctx.assets().catalog());
    auto s = std::make_unique<eng::Node>("Screen");
    auto* w = s->make_child<game::World>();
    w->terrain.state().appearance_seed = 98765;
    return s;
  };
  return o;
}

game::World& world_of(Instance& i) { return *dynamic_cast<game::World*>(i.screen()->find("World")); }

// Reads back the clouds recorded for a chunk in row 0. A chunk without an entry gives an empty
// list, and a reference that is empty or no sprite is skipped, because the cast then yields null.
std::vector<Cloud> clouds_of(game::World& w, int cx) {
  std::vector<Cloud> out;
  auto it = w.terrain.state().chunk_clouds.find({cx, 0});
  if (it == w.terrain.state().chunk_clouds.end()) return out;
  for (const auto& ref : it->second)
    if (auto* s = dynamic_cast<eng::Sprite*>(ref.get())) out.push_back({s->position.x, s->position.y, s->scale.x});
  return out;
}

TEST(ChunkClouds, TwoPeersPutTheSameCloudsInTheSamePlaces) {
  Harness h(opts());
  Instance& a = h.add_instance("a");
  Instance& b = h.add_instance("b");
  b.ctx->rng().seed(777);  // the texture's generator differs between peers
  int ones = 0, twos = 0;
  for (int cx = -5; cx <= 5; ++cx) {
    SCOPED_TRACE(cx);
    game::sky::spawn_clouds_for_chunk(world_of(a).terrain, {cx, 0}, world_of(a).assets);
    game::sky::spawn_clouds_for_chunk(world_of(b).terrain, {cx, 0}, world_of(b).assets);
    const auto ca = clouds_of(world_of(a), cx);
    EXPECT_EQ(ca, clouds_of(world_of(b), cx));
    ASSERT_GE(ca.size(), 1u) << "the first cloud always finds a place";
    ASSERT_LE(ca.size(), 2u);
    (ca.size() == 1 ? ones : twos)++;
    const auto [x1, x2] = game::sky::chunk_world_x_bounds(world_of(a).terrain, {cx, 0});
    // The width is 4736, so the margin of 64 on both sides, checked below, leaves a span of 4608
    // for a cloud's x.
    EXPECT_DOUBLE_EQ(x2 - x1, 64.0 * 74.0);
    for (const Cloud& c : ca) {
      EXPECT_GE(c.x, x1 + 64);
      EXPECT_LE(c.x, x2 - 64);
      EXPECT_GE(c.y, 2000);
      EXPECT_LE(c.y, 2800);
      EXPECT_GE(c.scale, 0.9);
      EXPECT_LE(c.scale, 1.3);
    }
    if (ca.size() == 2) EXPECT_GE(std::abs(ca[0].x - ca[1].x), 500.0);
  }
  // At least one of the eleven chunks must hold a pair, otherwise the 500 spacing check above
  // would never have run.
  EXPECT_GT(twos, 0);
  EXPECT_GT(ones + twos, 0);
  auto* layer = dynamic_cast<eng::Entity2D*>(world_of(a).find("Clouds"));
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->absolute_z(), -1);
  auto* first = dynamic_cast<eng::Sprite*>(layer->child(0));
  ASSERT_TRUE(first && first->texture);
  EXPECT_FLOAT_EQ(first->modulate.a, 0.6f);
}

TEST(ChunkClouds, AnotherAppearanceSeedMovesTheClouds) {
  Harness h(opts());
  Instance& a = h.add_instance("a");
  Instance& b = h.add_instance("b");
  // The seed has to change before the first spawn, so that all of b's clouds come from 4242.
  world_of(b).terrain.state().appearance_seed = 4242;
  int same = 0;
  for (int cx = 0; cx < 6; ++cx) {
    game::sky::spawn_clouds_for_chunk(world_of(a).terrain, {cx, 0}, world_of(a).assets);
    game::sky::spawn_clouds_for_chunk(world_of(b).terrain, {cx, 0}, world_of(b).assets);
    // Adds 1 for a chunk whose lists are equal. Two empty lists would count as equal too, so a
    // final 0 also shows that no chunk was bare on both peers.
    same += clouds_of(world_of(a), cx) == clouds_of(world_of(b), cx);
  }
  EXPECT_EQ(same, 0);
}

TEST(ChunkClouds, UnloadingFreesTheSpritesAndRegeneratingPutsThemBack) {
  Harness h(opts());
  Instance& a = h.add_instance("a");
  game::World& w = world_of(a);
  game::sky::spawn_clouds_for_chunk(w.terrain, {-4, 0}, w.assets);
  game::sky::spawn_clouds_for_chunk(w.terrain, {-3, 0}, w.assets);
  const auto before = clouds_of(w, -4);
  // Copied out before the despawn, which drops the map's entry; the copies are what later shows
  // whether the nodes themselves are gone.
  std::vector<eng::NodeRef<eng::Node>> refs = w.terrain.state().chunk_clouds.at({-4, 0});
  const size_t on_layer = w.find("Clouds")->child_count();
  w.terrain._despawn_chunk_and_cleanup({-4, 0});
  EXPECT_EQ(w.terrain.state().chunk_clouds.count({-4, 0}), 0u);
  // The map entry goes at once, but the sprites are only freed when the frame ends, so the checks
  // on the references and the layer's count must come after it.
  h.frame();
  for (const auto& r : refs) EXPECT_FALSE(r) << "freed at the end of the frame";
  EXPECT_EQ(w.find("Clouds")->child_count(), on_layer - before.size());
  EXPECT_EQ(clouds_of(w, -3).size(), w.find("Clouds")->child_count()) << "the neighbour keeps its clouds";
  // Chunk -3 was spawned in between, so an exact match means the places don't depend on which
  // chunks were made earlier.
  game::sky::spawn_clouds_for_chunk(w.terrain, {-4, 0}, w.assets);
  EXPECT_EQ(clouds_of(w, -4), before);
}

}  // namespace
