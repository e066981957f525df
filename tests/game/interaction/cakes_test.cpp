// Cakes seeded by the host: the same seeds give the same cakes in the same places in two separate runs, a
// chunk is seeded once per run, and a column whose cake was taken gets none after the world is saved and
// loaded again.
#include "game/interaction/cakes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "game/assembly/world_screen.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/interaction/pickups.hpp"
#include "engine/core/rng.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/biome_layout.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/terrain.hpp"

namespace {

using namespace hosting_test;
using namespace world_model;

// (x, y) of every cake record of the host, rounded to whole pixels.
std::set<std::pair<int, int>> cakes_of(game::World& w) {
  std::set<std::pair<int, int>> out;
  for (const auto& [id, r] : w.pickups.server_pickups())
    if (r.item_id == ITEM_CAKE) out.insert({int(std::lround(r.pos.x)), int(std::lround(r.pos.y))});
  return out;
}

// Generates chunks 1 … 8 on a hosting world, which seeds their cakes.
void seed_chunks(game::World& w) {
  for (int cx = -6; cx <= 0; ++cx)
    if (!w.terrain.state().chunks.contains({cx, 0})) w.terrain._generate_chunk({cx, 0});
}

// The draws the cake seeding makes for a chunk: the number of tries, then one column per try.
std::vector<int> cake_columns_drawn(game::World& w, int cx) {
  eng::Rng rng = w.terrain._rng_for_chunk("cake", {cx, 0});
  const int tries = int(rng.randi_range(0, 2));
  std::vector<int> out;
  for (int t = 0; t < tries; ++t) out.push_back(int(rng.randi_range(0, CHUNK_SIZE - 1)));
  return out;
}

std::set<std::pair<int, int>> cakes_in_chunk(game::World& w, int cx) {
  std::set<std::pair<int, int>> out;
  for (auto [x, y] : cakes_of(w))
    if (chunk_index_for_cell_x(w.ground->world_to_cell({double(x), double(y)}).x) == cx) out.insert({x, y});
  return out;
}

// The chunks the draws single out: one with no try, one whose two tries draw the same column, and a mountain
// chunk with a try; each is generated on the host, which seeds it, and its cakes compared with the draws.
TEST(Cakes, TheDrawsDecideEveryCakeNoTryTwoOnOneColumnAndTheMountainsSlope) {
  Harness h(opts());
  Instance& host = host_world(h);
  h.frames(2);
  game::World& w = *world(host);
  std::optional<int> none, twice, mountain;
  for (int cx = -20; cx > -4000 && !(none && twice && mountain); --cx) {
    const auto cols = cake_columns_drawn(w, cx);
    if (cols.empty() && !none) none = cx;
    if (cols.size() == 2 && cols[0] == cols[1] && !twice) twice = cx;
    if (!cols.empty() && !mountain && w.terrain._biome_for_chunk({cx, 0}) == BIOME_VORBLEMOUNTAIN) mountain = cx;
  }
  ASSERT_TRUE(none && twice && mountain);
  for (int cx : {*none, *twice, *mountain}) {
    SCOPED_TRACE(cx);
    w.terrain._generate_chunk({cx, 0});
    const std::vector<int> surface = w.terrain._surface_y_map_for_chunk({cx, 0});
    std::set<std::pair<int, int>> expected;
    for (int lx : cake_columns_drawn(w, cx)) {
      // The centre of the surface cell raised by 62 px: in the cell above the surface.
      const eng::Vec2 at = w.ground->cell_to_world({cx * CHUNK_SIZE + lx, surface[size_t(lx)]}) - eng::Vec2{0, 62};
      expected.insert({int(std::lround(at.x)), int(std::lround(at.y))});
      const Cell c = w.ground->world_to_cell(at);
      EXPECT_EQ(c, (Cell{cx * CHUNK_SIZE + lx, surface[size_t(lx)] - 1}));
      EXPECT_NE(w.ground->cell_source({c.x, c.y + 1}), -1) << "it lies on the surface the map gives";
    }
    EXPECT_EQ(cakes_in_chunk(w, cx), expected);
  }
  EXPECT_TRUE(cakes_in_chunk(w, *none).empty());
  EXPECT_EQ(cakes_in_chunk(w, *twice).size(), 1u);
}

TEST(Cakes, TheSameSeedsPutTheSameCakesInTheSamePlacesOnEveryRun) {
  std::set<std::pair<int, int>> first, second;
  for (auto* out : {&first, &second}) {
    Harness h(opts());
    Instance& host = host_world(h, out == &first ? "One" : "Two");
    h.frames(2);
    game::World& w = *world(host);
    seed_chunks(w);
    *out = cakes_of(w);
    // At most two per chunk; a chunk generated again in the same run gets no more.
    EXPECT_LE(out->size(), 2u * 7);
    w.terrain._despawn_chunk_and_cleanup({-3, 0});
    w.terrain._generate_chunk({-3, 0});
    EXPECT_EQ(cakes_of(w), *out);
  }
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

TEST(Cakes, ATakenCakesColumnGetsNoneAfterAReload) {
  Harness h(opts());
  std::pair<int, int> taken;
  {
    Instance& host = host_world(h, "Cakey");
    h.frames(2);
    game::World& w = *world(host);
    seed_chunks(w);
    ASSERT_FALSE(cakes_of(w).empty());
    // The first cake of a chunk away from the spawn is taken (its record removed as a take removes it).
    int64_t pid = -1;
    for (const auto& [id, r] : w.pickups.server_pickups())
      if (r.item_id == ITEM_CAKE && r.pos.x < -2 * 64 * 74) {
        pid = id;
        taken = {int(std::lround(r.pos.x)), int(std::lround(r.pos.y))};
        break;
      }
    ASSERT_GE(pid, 0);
    w.pickups._server_despawn_pickup(pid);
    game::leave_to_lobby(*host.ctx);
  }
  Instance& again = h.add_instance("host");
  again.net().create_server(0, 4, "127.0.0.1");
  set_session(again, "Cakey", false);
  game::open_world_screen(*again.ctx);
  game::World& w = *world(again);
  h.frames(2);
  seed_chunks(w);
  const auto now = cakes_of(w);
  EXPECT_FALSE(now.contains(taken));
  for (const auto& [x, y] : now) EXPECT_NE(world_to_cell({double(x), double(y)}).x, world_to_cell({double(taken.first), 0}).x);
  // Every object shown on the host has its record.
  EXPECT_EQ(w.pickups.server_pickups().size(), w.find(game::interaction::PICKUPS_LAYER_NAME)->children().size());
}

}  // namespace
