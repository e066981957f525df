// Cakes seeded by the host: the same seeds give the same cakes in the same places in two separate runs, a
// chunk is seeded once per run, and a column whose cake was taken gets none after the world is saved and
// loaded again.
#include "game/interaction/cakes.hpp"

#include <gtest/gtest.h>

#include <set>

#include "game/assembly/world_screen.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/interaction/pickups.hpp"
#include "game/world_model/items.hpp"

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
