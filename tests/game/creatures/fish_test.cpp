// A fish of a running host against a pool of water tiles next to the player: suffocation on land counts from 0
// after every return to water, and the bite cooldown waits while the fish lies on land.
#include "game/creatures/fish.hpp"

#include <gtest/gtest.h>

#include "engine/tiles/tile_layer.hpp"
#include "game/creatures/creatures.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/player.hpp"
#include "game/world_model/tiles.hpp"

namespace {

using namespace hosting_test;
using game::creatures::Fish;

struct Pool {
  Harness h{opts()};
  Instance& host = host_world(h);
  game::World* w = nullptr;
  game::Player* player = nullptr;
  eng::Vec2 pool_centre, land;
  Pool() {
    EXPECT_TRUE(h.run_until([&] { return has_players(host, 1); }));
    h.frames(30);
    w = world(host);
    player = dynamic_cast<game::Player*>(hs(host).local_player.get());
    const eng::Vec2 p = player->global_position();
    // A 7 x 7 pool of water high above the ground, well away from the player.
    const world_model::Cell c0 = w->ground->world_to_cell(p + eng::Vec2{-900, -900});
    for (int x = 0; x < 7; ++x)
      for (int y = 0; y < 7; ++y) w->ground->set_cell(c0 + world_model::Cell{x, y}, world_model::SRC, world_model::T_WATER);
    pool_centre = world_model::cell_center(c0 + world_model::Cell{3, 3});
    land = p + eng::Vec2{400, -30};
  }
  Fish* fish(int64_t id) { return w->creatures.st().fishes.at(id).get(); }
};

TEST(FishRules, TimeOnLandCountsFromZeroAfterWater) {
  Pool t;
  const int64_t id = t.w->creatures._spawn_fish_at_world(t.land);
  t.h.frames(450);  // 7.5 s on land
  Fish* f = t.fish(id);
  ASSERT_FALSE(f->dead());
  EXPECT_GT(f->time_out_of_water(), 7.0);
  f->set_global_position(t.pool_centre);
  f->velocity = {0, 0};
  t.h.frames(2);
  EXPECT_TRUE(f->in_water());
  EXPECT_EQ(f->time_out_of_water(), 0.0);
  // Back on land: another 7.9 s are survived, 8 are not.
  f->set_global_position(t.land);
  f->velocity = {0, 0};
  t.h.frames(470);
  EXPECT_FALSE(f->dead());
  t.h.frames(15);
  EXPECT_TRUE(f->dead());
}

TEST(FishRules, ABiteInWaterHurtsAndItsCooldownWaitsOnLand) {
  Pool t;
  const int64_t id = t.w->creatures._spawn_fish_at_world(t.pool_centre);
  Fish* f = t.fish(id);
  const int health = t.player->health;
  bool bitten = false;
  for (int i = 0; i < 30 && !bitten; ++i) {
    t.player->set_global_position(f->global_position() + eng::Vec2{20, 0});
    t.player->velocity = {0, 0};
    t.h.frame();
    bitten = t.player->health < health;
  }
  ASSERT_TRUE(bitten);
  EXPECT_TRUE(f->biting());
  EXPECT_TRUE(f->chasing());
  const double cd = f->bite_cooldown();
  EXPECT_GT(cd, 1.5);
  // On land nobody is bitten and the cooldown stands still.
  f->set_global_position(t.land);
  f->velocity = {0, 0};
  t.h.frames(30);
  EXPECT_FALSE(f->in_water());
  EXPECT_DOUBLE_EQ(f->bite_cooldown(), cd);
  // In water again it runs on.
  f->set_global_position(t.pool_centre);
  f->velocity = {0, 0};
  t.player->set_global_position(t.land + eng::Vec2{2000, 0});
  t.h.frames(30);
  EXPECT_LT(f->bite_cooldown(), cd - 0.3);
}

}  // namespace
