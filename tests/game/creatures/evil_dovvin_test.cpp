// The stalking enemy in running worlds: a host and two joiners over loopback (one enemy, made when a player
// enters the evil forest, blinking toward that player on every peer, killing by touch, leaving and coming back).
#include "game/creatures/evil_dovvin.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/context.hpp"
#include "game/creatures/creatures.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/player.hpp"
#include "game/world_model/biome_layout.hpp"

namespace {

using namespace hosting_test;
using game::creatures::EvilDovvin;

int evil_count(Instance& i) {
  int n = 0;
  for (const auto& c : world(i)->children())
    if (c->name() == "EvilDovvin" && !c->is_queued_for_free()) ++n;
  return n;
}

EvilDovvin* evil_of(Instance& i) { return dynamic_cast<EvilDovvin*>(world(i)->find("EvilDovvin")); }

// The first evil-forest chunk right of the start, and one as far left of it as the forest goes.
int first_evil_chunk(game::World& w) {
  for (int d = 0; d < 2000; ++d)
    for (int cx : {d, -d})
      if (w.terrain.is_evil_chunk({cx, 0})) return cx;
  return 0;
}

eng::Vec2 above_surface(game::World& w, int cx, int col) {
  const auto surf = w.terrain._surface_y_map_for_chunk({cx, 0});
  return {(cx * 64 + col) * 74.0 + 37, (surf[size_t(col)] - 3) * 74.0};
}

void teleport(Instance& host, eng::PeerId pid, eng::Vec2 pos) { world(host)->hosting._server_dev_tp_coords(pid, pos); }

TEST(EvilDovvinLoopback, AppearsInTheForestBlinksTowardThePlayerOnEveryPeerAndATouchKills) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& a = join(h, "a");
  Instance& b = join(h, "b");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 3) && has_players(a, 3) && has_players(b, 3); }))
      << log_of(host);
  game::World& hw = *world(host);
  h.frames(30);
  EXPECT_EQ(evil_count(host), 0) << "no enemy away from the forest";

  // Into the forest, a joiner at the left of a chunk; the others stay out at the start.
  const int cx = first_evil_chunk(hw);
  ASSERT_NE(cx, 0);
  const int inner = hw.terrain.is_evil_chunk({cx + 1, 0}) ? cx + 1 : cx - 1;
  const eng::Vec2 in_forest = above_surface(hw, inner, 4);
  teleport(host, a.net().unique_id(), in_forest);
  ASSERT_TRUE(h.run_until([&] { return evil_count(host) == 1 && evil_count(a) == 1 && evil_count(b) == 1; }, 600))
      << log_of(host);

  // Blinks: every step of the host's copy moves toward the player by at most 520 px, and the joiners follow.
  EvilDovvin* e = evil_of(host);
  ASSERT_TRUE(e);
  auto* pa = dynamic_cast<game::Player*>(hw.hosting.st().players.get(a.net().unique_id()));
  ASSERT_TRUE(pa);
  int blinks = 0, max_seen = 0;
  double last_x = e->global_position().x;
  for (int f = 0; f < 60 * 8 && blinks < 3; ++f) {
    h.frame();
    max_seen = std::max({max_seen, evil_count(host), evil_count(a), evil_count(b)});
    EvilDovvin* now = evil_of(host);
    if (!now) break;
    const double x = now->global_position().x;
    if (std::abs(x - last_x) > 1.0) {
      const double before = std::abs(last_x - pa->global_position().x);
      const double after = std::abs(x - pa->global_position().x);
      EXPECT_LE(std::abs(x - last_x), 520.0 + 1.0);
      EXPECT_LT(after, before) << "a blink goes toward the player";
      ++blinks;
    }
    last_x = x;
  }
  EXPECT_GE(blinks, 1);
  EXPECT_LE(max_seen, 1) << "never two enemies at once on any peer";
  h.frames(10);
  for (Instance* i : {&a, &b}) {
    EvilDovvin* copy = evil_of(*i);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->host_copy());
    EXPECT_NEAR(copy->global_position().x, evil_of(host)->global_position().x, 40.0) << "copies follow the host";
  }

  // A touch kills: the player stands on the enemy.
  ASSERT_FALSE(pa->is_dead());
  for (int f = 0; f < 120 && !pa->is_dead(); ++f) {
    if (EvilDovvin* now = evil_of(host)) pa->set_global_position(now->global_position());
    h.frame();
  }
  EXPECT_TRUE(pa->is_dead());
  EXPECT_LE(evil_count(host), 1);
}

TEST(EvilDovvinLoopback, LeavesWhenNoPlayerIsNearTheForestAndComesBackAfterTheCooldown) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& a = join(h, "a");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(a, 2); })) << log_of(host);
  game::World& hw = *world(host);
  const int cx = first_evil_chunk(hw);
  const eng::Vec2 in_forest = above_surface(hw, cx, 32);
  const eng::Vec2 home = hw.hosting.st().players.get(a.net().unique_id())->global_position();
  teleport(host, a.net().unique_id(), in_forest);
  ASSERT_TRUE(h.run_until([&] { return evil_count(host) == 1 && evil_count(a) == 1; }, 600)) << log_of(host);
  // Away from the forest: the enemy leaves everywhere.
  teleport(host, a.net().unique_id(), home);
  ASSERT_TRUE(h.run_until([&] { return evil_count(host) == 0 && evil_count(a) == 0; }, 300)) << log_of(host);
  const double left_at = hw.ctx().clock().monotonic_sec();
  EXPECT_GE(hw.creatures.evil._evil_dovvin_respawn_at, left_at);
  // Back into the forest: a new one, no sooner than the cool-down.
  teleport(host, a.net().unique_id(), in_forest);
  ASSERT_TRUE(h.run_until([&] { return evil_count(host) == 1; }, 600));
  EXPECT_GE(hw.ctx().clock().monotonic_sec() - left_at, game::creatures::EVIL_RESPAWN_COOLDOWN - 0.05);
  ASSERT_TRUE(h.run_until([&] { return evil_count(a) == 1; }, 120));
}

}  // namespace
