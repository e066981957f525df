// Hits on bugs and fish decided by the host over loopback: reach, hit points and the sword's damage, the kill
// seen on every peer, the refusals, the fish's cool-down, and the string a killed bug drops.
#include <gtest/gtest.h>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "game/creatures/bug.hpp"
#include "game/creatures/creatures.hpp"
#include "game/creatures/fish.hpp"
#include "game/interaction/explosives.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/player.hpp"
#include "game/world_model/items.hpp"

namespace {

using namespace hosting_test;
using game::creatures::Bug;

// Looks up with find so that asking never adds an entry. Null covers a copy that has not arrived
// yet and one already removed, so callers can test for both.
Bug* bug_copy(Instance& i, int64_t bid) {
  auto& bugs = world(i)->creatures.st().bugs;
  auto it = bugs.find(bid);
  return it == bugs.end() ? nullptr : it->second.get();
}

// Sends the request a click would, from that peer's own world. The item is only the sender's
// claim, and the outcome shows up once frames have run.
void hit_bug(Instance& from, int64_t bid, int64_t item) {
  from.net().call_host(*world(from), "srv_request_click_hit_bug", bid, item);
}

// One host and two joiners: a strikes, b only looks on, which shows that a kill reaches peers that
// took no part. h is declared first because the initialisers of the three instances use it.
struct Fixture {
  Harness h{opts()};
  Instance& host = host_world(h);
  Instance& a = join(h, "a");
  Instance& b = join(h, "b");
  // The host's copy of a's player, not a's own. It stays null until ready() succeeds, and bug_at()
  // dereferences it, so ready() comes first in every test.
  game::Player* pa = nullptr;
  bool ready() {
    if (!h.run_until([&] { return has_players(host, 3) && has_players(a, 3) && has_players(b, 3); })) return false;
    h.frames(60);
    pa = dynamic_cast<game::Player*>(world(host)->hosting.st().players.get(a.net().unique_id()));
    return pa != nullptr;
  }
  // A cave bug (frozen while unseen) `cells` cells right of a's player, with `hp` hit points, on every peer.
  int64_t bug_at(int cells, int hp) {
    game::World& w = *world(host);
    const int64_t bid = w.creatures._spawn_bug_at_world(pa->global_position() + eng::Vec2{cells * 74.0, 0}, true);
    // Overwrites the hit points drawn at the spawn, so the arithmetic in the tests does not depend
    // on the biome around the player.
    w.creatures.st()._server_bugs.at(bid).hp = hp;
    // The result of this wait is not checked: after 60 frames the id is returned even if a joiner
    // has no copy yet.
    h.run_until([&] { return bug_copy(a, bid) && bug_copy(b, bid); }, 60);
    return bid;
  }
};

TEST(CreatureHits, SwordsAndBareHandsKillABugInTheHitsItsPointsGiveAndEveryPeerSeesTheKill) {
  Fixture f;
  ASSERT_TRUE(f.ready()) << log_of(f.host);
  auto& recs = world(f.host)->creatures.st()._server_bugs;
  // A stone sword deals 3: one hit.
  const int64_t one = f.bug_at(2, 3);
  ASSERT_TRUE(bug_copy(f.b, one));
  hit_bug(f.a, one, world_model::ITEM_STONE_SWORD);
  f.h.frames(3);
  ASSERT_TRUE(recs.contains(one));
  EXPECT_TRUE(recs.at(one).dead);
  for (Instance* i : {&f.host, &f.a, &f.b}) EXPECT_TRUE(bug_copy(*i, one) && bug_copy(*i, one)->dead());
  // Two seconds at 60 frames a second. A killed bug keeps its record, marked dead, until its fade
  // is over, so the checks above must run before this wait.
  f.h.frames(60 * 2);
  EXPECT_FALSE(recs.contains(one));
  for (Instance* i : {&f.host, &f.a, &f.b}) EXPECT_EQ(bug_copy(*i, one), nullptr) << "removed after its fade";

  // Bare hands deal 1: the third hit kills.
  const int64_t three = f.bug_at(3, 3);
  for (int n = 1; n <= 3; ++n) {
    hit_bug(f.a, three, world_model::ITEM_NONE);
    f.h.frames(3);
    ASSERT_TRUE(recs.contains(three));
    // Counts down 2, 1, 0 over the three hits; the dead flag may be set only at 0.
    EXPECT_EQ(recs.at(three).hp, 3 - n);
    EXPECT_EQ(recs.at(three).dead, n == 3);
  }
}

TEST(CreatureHits, HitsFromBeyondReachOrFromADeadPlayerAreRefused) {
  Fixture f;
  ASSERT_TRUE(f.ready()) << log_of(f.host);
  auto& recs = world(f.host)->creatures.st()._server_bugs;
  // Four cells is 296 units. The test above lands its hits at three cells, 222 units, so the limit
  // lies between the two.
  const int64_t far = f.bug_at(4, 2);
  hit_bug(f.a, far, world_model::ITEM_IRON_SWORD);
  f.h.frames(3);
  EXPECT_EQ(recs.at(far).hp, 2) << "four cells is beyond reach";
  // One cell away is well within reach, so a refusal here can come only from the player being
  // dead.
  const int64_t near = f.bug_at(1, 2);
  f.host.net().rpc_to(f.a.net().unique_id(), *f.pa, "cli_receive_damage", 999, eng::Vec2{});
  // Waits on the host's copy of the player, since the host is the one that judges the hit;
  // striking before it knows of the death would test nothing.
  ASSERT_TRUE(f.h.run_until([&] { return f.pa->is_dead(); }, 30));
  hit_bug(f.a, near, world_model::ITEM_IRON_SWORD);
  f.h.frames(3);
  EXPECT_EQ(recs.at(near).hp, 2) << "the dead strike nothing";
}

TEST(CreatureHits, FishHitsWaitForTheAttackersCooldownWhileBugHitsDoNot) {
  Fixture f;
  ASSERT_TRUE(f.ready()) << log_of(f.host);
  game::World& w = *world(f.host);
  const int64_t fid = w.creatures._spawn_fish_at_world(f.pa->global_position() + eng::Vec2{74, -20});
  ASSERT_GT(fid, 0);
  auto& fish = w.creatures.st()._server_fishes;
  // Enough hit points that the accepted hits cannot kill the fish, which would make the later
  // lookups by id fail.
  fish.at(fid).hp = 10;
  f.h.frames(5);
  auto hit_fish = [&] { f.a.net().call_host(*world(f.a), "srv_request_click_hit_fish", fid, int64_t(0)); };
  hit_fish();
  f.h.frames(18);  // 0.3 s
  hit_fish();
  f.h.frames(2);
  EXPECT_EQ(fish.at(fid).hp, 9) << "the second hit within 0.45 s is refused";
  // The third hit goes out 18 + 2 + 12 = 32 frames after the first, about 0.53 s, but only 14
  // frames after the refused one. Its success also shows that a refused hit does not start the
  // cool-down again.
  f.h.frames(12);
  hit_fish();
  f.h.frames(2);
  EXPECT_EQ(fish.at(fid).hp, 8) << "accepted once the cool-down has passed";
  // Bug hits 0.1 s apart are each applied.
  const int64_t bid = f.bug_at(1, 10);
  auto& bugs = w.creatures.st()._server_bugs;
  // The four hits span 18 frames, 0.3 s, which is less than a fish's cool-down, yet the points
  // fall 9, 8, 7, 6.
  for (int n = 1; n <= 4; ++n) {
    hit_bug(f.a, bid, world_model::ITEM_NONE);
    f.h.frames(6);
    EXPECT_EQ(bugs.at(bid).hp, 10 - n);
  }
}

TEST(CreatureHits, AKilledBugDropsStringByItsIdAndTheSeedAtAboutAThirdOfKills) {
  Harness h(opts());
  Instance& host = host_world(h);
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 1); }));
  game::creatures::Creatures& c = world(host)->creatures;
  std::map<int64_t, int> pieces;
  int64_t current = 0;
  // Takes the place of the game's own hook, so pieces are counted and no pickups are made. It
  // reads current by reference, which is why the loops below advance that variable and declare
  // none of their own.
  c.hooks.spawn_pickup = [&](int item, eng::Vec2) {
    EXPECT_EQ(item, world_model::ITEM_STRING);
    ++pieces[current];
  };
  constexpr int KILLS = 2000;
  for (current = 1; current <= KILLS; ++current) c._maybe_drop_string_from_bug(current, {0, 0});
  int drops = 0;
  // Only ids that dropped something have an entry, so the number of entries is the number of kills
  // with a drop.
  for (const auto& [id, n] : pieces) {
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 2);
    ++drops;
  }
  // Of 2000 kills about 700 should drop; anything from 620 to 780 passes.
  EXPECT_NEAR(double(drops) / KILLS, 0.35, 0.04);
  // The same id in the same world always drops the same.
  const auto again = pieces;
  // Without this the second pass would add to the first and double every count.
  pieces.clear();
  for (current = 1; current <= KILLS; ++current) c._maybe_drop_string_from_bug(current, {0, 0});
  EXPECT_EQ(pieces, again);
}

TEST(CreatureHits, TheGamesOwnWiringDropsAKilledBugsStringAsADroppedItem) {
  Harness h(opts());
  Instance& host = host_world(h);
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 1); }));
  auto* w = world(host);
  const auto strings = [&] {
    int n = 0;
    for (const auto& [id, r] : w->pickups.server_pickups()) n += r.item_id == world_model::ITEM_STRING;
    return n;
  };
  ASSERT_EQ(strings(), 0);
  // The hook is left as the game filled it. The loop stops at the first drop; at a rate of 0.35,
  // forty ids in a row without one has a chance of roughly 3 in 100 million.
  for (int64_t id = 1; id <= 40 && strings() == 0; ++id) w->creatures._maybe_drop_string_from_bug(id, {200, 100});
  EXPECT_GE(strings(), 1) << "about a third of kills drop string";
}

TEST(CreatureHits, AJoinersClickAndABlastReachBugsAndFishThroughTheGamesWiring) {
  Fixture f;
  ASSERT_TRUE(f.ready()) << log_of(f.host);
  game::World& w = *world(f.host);
  auto& bugs = w.creatures.st()._server_bugs;
  // The joiner's attack step names the bug it picked: the hit goes to the host with the claimed sword.
  const int64_t clicked = f.bug_at(1, 5);
  ASSERT_TRUE(world(f.a)->melee.hooks.hit_bug);
  world(f.a)->melee.hooks.hit_bug(int(clicked), world_model::ITEM_WOODEN_SWORD);
  f.h.frames(3);
  EXPECT_EQ(bugs.at(clicked).hp, 3) << "bare 1 plus the wooden sword's 1";
  // A blast two cells from a bug and at a fish: damage falls off with distance, the fish goes at once.
  const int64_t blasted = f.bug_at(3, 20);
  const eng::Vec2 at = f.pa->global_position() + eng::Vec2{3 * 74.0, 0};
  const int64_t fid = w.creatures._spawn_fish_at_world(f.pa->global_position() + eng::Vec2{74, -20});
  ASSERT_GT(fid, 0);
  auto& fish = w.creatures.st()._server_fishes;
  // One point left, so even a weakened blast is enough to kill it.
  fish.at(fid).hp = 1;
  f.h.frames(3);
  const eng::Vec2 fish_at = w.creatures.st().fishes.at(fid).get()->global_position();
  // The centre is five cells right of the player and the radius three cells, so the bug two cells
  // away is inside it. The fish, about four cells away, is outside and is left for the second
  // blast.
  w.explosives._server_apply_explosion_damage(at + eng::Vec2{148, 0}, 3 * 74.0,
                                               game::interaction::BLAST_BASE_DAMAGE, 0);
  // No frame runs between the blast and these checks: the damage is already in the host's record
  // when the call returns.
  ASSERT_TRUE(bugs.contains(blasted));
  EXPECT_LT(bugs.at(blasted).hp, 20) << "hurt by the blast two cells away";
  EXPECT_GT(bugs.at(blasted).hp, 20 - game::interaction::BLAST_BASE_DAMAGE) << "less than at the centre";
  w.explosives._server_apply_explosion_damage(fish_at, 74.0, game::interaction::BLAST_BASE_DAMAGE, 0);
  f.h.frames(3);
  EXPECT_FALSE(fish.contains(fid)) << "a fish blown to nothing is removed at once";
}

}  // namespace
