// A host and two joiners over real loopback: a player walked by its owner's keys shows up moving on every
// other machine, while the copies there never step on their own, whatever keys that machine holds.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/input/input.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/player.hpp"

namespace {

using namespace hosting_test;
using eng::PeerId;
using eng::Vec2;

game::Player* player_of(Instance& i, PeerId pid) { return dynamic_cast<game::Player*>(hs(i).players.get(pid)); }

struct Three {
  Harness h{opts()};
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  Instance& c2 = join(h, "c2");
  PeerId id1 = 0, id2 = 0;

  bool start() {
    if (!h.run_until([&] { return has_players(host, 3) && has_players(c1, 3) && has_players(c2, 3); })) return false;
    id1 = c1.net().unique_id();
    id2 = c2.net().unique_id();
    h.frames(150);  // everyone has fallen onto the terrain and replication has settled
    return true;
  }
  // Every machine's x of every player.
  std::map<std::pair<std::string, PeerId>, double> xs() {
    std::map<std::pair<std::string, PeerId>, double> out;
    for (Instance* i : {&host, &c1, &c2})
      for (PeerId pid : {PeerId(1), id1, id2})
        if (game::Player* p = player_of(*i, pid)) out[{i->tag, pid}] = p->position.x;
    return out;
  }
};

constexpr int WALK_FRAMES = 60;      // one second of holding "right"
constexpr int JUMP_EVERY = 20;       // the spawn points sit below hills a cell high at a time
constexpr int REST_FRAMES = 90;      // landing, braking to rest, the last sends arriving
constexpr int LANDING_FRAMES = 600;  // a fall into the deepest valley near the spawn
constexpr double MIN_WALK_PX = 120;  // walking speed is 200 px/s after a short acceleration
constexpr double CLOSE_PX = 1.0;

// Holds "right" on one machine for `frames` frames, tapping "jump" now and then, as a player climbing would.
void walk_right(Harness& h, Instance& on, int frames) {
  eng::Input& in = on.ctx->input();
  in.action_press("right");
  for (int f = 0; f < frames; ++f) {
    if (f % JUMP_EVERY == 0) in.action_press("jump");
    h.frame();
    in.action_release("jump");
  }
  in.action_release("right");
}

TEST(PlayerNetwork, AJoinersWalkIsReplicatedToTheHostAndTheOtherJoiner) {
  Three t;
  ASSERT_TRUE(t.start()) << log_of(t.host) << log_of(t.c1) << log_of(t.c2);
  game::Player* own = player_of(t.c1, t.id1);
  ASSERT_TRUE(own);
  ASSERT_TRUE(own->is_on_floor()) << "the joiner's player never landed at " << own->position.x << ", "
                                  << own->position.y;
  const double start_x = own->position.x;
  for (Instance* i : {&t.host, &t.c2}) ASSERT_NEAR(player_of(*i, t.id1)->position.x, start_x, CLOSE_PX) << i->tag;

  walk_right(t.h, t.c1, WALK_FRAMES / 2);
  // The copies follow while the walk goes on, not only once it stops.
  for (Instance* i : {&t.host, &t.c2}) {
    SCOPED_TRACE(i->tag + " half way");
    EXPECT_GT(player_of(*i, t.id1)->position.x, start_x + MIN_WALK_PX / 4);
  }
  walk_right(t.h, t.c1, WALK_FRAMES / 2);
  // The last jump may carry the player over a ledge into a dip; it lands there.
  EXPECT_TRUE(t.h.run_until([&] { return own->is_on_floor(); }, LANDING_FRAMES)) << "the walk never came down";
  t.h.frames(REST_FRAMES);

  EXPECT_GT(own->position.x, start_x + MIN_WALK_PX);
  EXPECT_TRUE(own->is_on_floor()) << "the walk left the ground";
  EXPECT_FALSE(own->facing_left());
  for (Instance* i : {&t.host, &t.c2}) {
    SCOPED_TRACE(i->tag);
    game::Player* copy = player_of(*i, t.id1);
    EXPECT_NEAR(copy->position.x, own->position.x, CLOSE_PX);
    EXPECT_NEAR(copy->position.y, own->position.y, CLOSE_PX);
    EXPECT_FALSE(copy->facing_left());
  }
  // Only the walker's own machine follows it with a camera, and that camera has caught up with it.
  ASSERT_TRUE(own->cam);
  EXPECT_TRUE(own->cam->is_current());
  EXPECT_NEAR(own->cam->screen_center().x, own->position.x, 40.0);
  for (Instance* i : {&t.host, &t.c2}) EXPECT_FALSE(player_of(*i, t.id1)->cam->enabled()) << i->tag;
}

TEST(PlayerNetwork, KeysOnAMachineMoveOnlyThatMachinesOwnPlayer) {
  Three t;
  ASSERT_TRUE(t.start()) << log_of(t.host) << log_of(t.c1) << log_of(t.c2);
  for (Instance* presser : {&t.c2, &t.host}) {
    const PeerId mine = presser == &t.host ? PeerId(1) : t.id2;
    SCOPED_TRACE(presser->tag + " holds right");
    const auto before = t.xs();
    ASSERT_EQ(before.size(), 9u);

    presser->ctx->input().action_press("right");
    // A copy's own fixed-rate step does nothing, even with this machine's "right" held.
    for (PeerId other : {PeerId(1), t.id1, t.id2}) {
      if (other == mine) continue;
      game::Player* copy = player_of(*presser, other);
      const Vec2 at = copy->position;
      copy->fixed_update(1.0 / 60);
      EXPECT_EQ(copy->position, at) << "copy of " << other;
      EXPECT_EQ(copy->velocity, (Vec2{0, 0})) << "copy of " << other;
    }
    walk_right(t.h, *presser, WALK_FRAMES);
    t.h.frames(REST_FRAMES);

    const auto after = t.xs();
    for (const auto& [key, x] : after) {
      SCOPED_TRACE(key.first + " sees " + std::to_string(key.second));
      if (key.second == mine)
        EXPECT_GT(x, before.at(key) + MIN_WALK_PX);
      else
        EXPECT_NEAR(x, before.at(key), CLOSE_PX);
    }
    for (Instance* i : {&t.host, &t.c1, &t.c2})
      EXPECT_NEAR(after.at({i->tag, mine}), after.at({presser->tag, mine}), CLOSE_PX) << i->tag;
  }
}

}  // namespace
