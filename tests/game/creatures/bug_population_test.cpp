// The host's bug population and a bug's own rules, on a running world: the chase distances, the daylight
// fade, the join reset's batches, the index pass, the safety tick with the reconcile, and the viewer sets.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/physics/area.hpp"
#include "game/creatures/bug.hpp"
#include "game/creatures/creatures.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/sky/sky.hpp"
#include "game/world_model/biome_layout.hpp"
#include "game/world_model/seeds_noise.hpp"
#include "game/world_model/terrain.hpp"

namespace {

using namespace hosting_test;
using game::creatures::Bug;

struct HostWorld {
  Harness h{opts()};
  Instance& host = host_world(h);
  game::World& w() { return *world(host); }
  game::creatures::CreatureState& cs() { return w().creatures.st(); }
  eng::Entity2D& player() { return *hs(host).local_player.get(); }
  Bug* bug(int64_t id) { return cs().bugs.contains(id) ? cs().bugs.at(id).get() : nullptr; }
  HostWorld() {
    EXPECT_TRUE(h.run_until([&] { return has_players(host, 1); }));
    h.frames(30);
  }
};

TEST(BugRules, ChaseStartsWithinFourBlocksAndEndsBeyondEight) {
  HostWorld t;
  const eng::Vec2 p = t.player().global_position();
  Bug* b = t.bug(t.w().creatures._spawn_bug_at_world(p + eng::Vec2{-1000, 0}, true));
  ASSERT_TRUE(b);
  struct Case {
    bool chasing_before;
    double dx;
    bool chasing_after;
  };
  for (const Case& c : {Case{false, 297, false}, Case{false, 295, true}, Case{true, 591, true}, Case{true, 593, false},
                        Case{false, -295, true}}) {
    SCOPED_TRACE(c.dx);
    // Put the chase state where the case wants it, from far away or close by.
    b->set_global_position(p + eng::Vec2{c.chasing_before ? 10.0 : 5000.0, 0});
    b->_update_chase();
    ASSERT_EQ(b->chasing(), c.chasing_before);
    b->set_global_position(p - eng::Vec2{c.dx, 0});
    b->_update_chase();
    EXPECT_EQ(b->chasing(), c.chasing_after);
    if (c.chasing_after) EXPECT_EQ(b->direction(), c.dx >= 0 ? 1 : -1);
  }
  // Straight above the player: chased toward +x.
  b->set_global_position(p - eng::Vec2{0, 100});
  b->_update_chase();
  EXPECT_TRUE(b->chasing());
  EXPECT_EQ(b->direction(), 1);
  // Nobody around: no chase.
  b->world = nullptr;
  b->_update_chase();
  EXPECT_FALSE(b->chasing());
}

TEST(BugRules, SurfaceBugsFadeByDayAndNightReturningMakesThemWhole) {
  HostWorld t;
  const eng::Vec2 far = t.player().global_position() + eng::Vec2{-1500, -200};
  const int64_t cave = t.w().creatures._spawn_bug_at_world(far, true);
  const int64_t surface = t.w().creatures._spawn_bug_at_world(far + eng::Vec2{-200, 0}, false);
  t.h.frames(20);
  ASSERT_TRUE(t.bug(cave) && t.bug(surface));
  EXPECT_FALSE(t.bug(cave)->fading());
  EXPECT_FLOAT_EQ(t.bug(cave)->alpha(), 1.f);
  EXPECT_TRUE(t.bug(surface)->fading());
  EXPECT_LT(t.bug(surface)->alpha(), 1.f);
  EXPECT_TRUE(t.bug(surface)->hurtbox()->shapes().empty()) << "a fading bug cannot be hit";
  // Night comes back mid-fade: visible, hittable and whole again.
  t.h.clock().advance(300);
  t.h.frames(3);
  ASSERT_TRUE(t.host.tree().first_in_role_as<game::Sky>("sky_cycle")->is_night_now);
  ASSERT_TRUE(t.bug(surface));
  EXPECT_FALSE(t.bug(surface)->fading());
  EXPECT_FLOAT_EQ(t.bug(surface)->alpha(), 1.f);
  EXPECT_FALSE(t.bug(surface)->hurtbox()->shapes().empty());
  // Day again: the surface bug dies within 1 to 3 s and is removed after its death fade; the cave bug stays.
  t.h.clock().advance(300);
  t.h.frames(60 * 5);
  EXPECT_FALSE(t.cs()._server_bugs.contains(surface));
  EXPECT_TRUE(t.cs()._server_bugs.contains(cave));
}

// A bug's hit points come from the biome it is spawned in, drawn by its id and the world seed: over many spawns
// in a chunk of each biome the draws fill exactly that biome's range.
TEST(BugPopulation, HitPointsByBiomeFillEachBiomesRange) {
  namespace wm = world_model;
  Harness h(opts());
  Instance& host = host_world(h);
  h.frames(2);
  game::World& w = *world(host);
  struct Row {
    int biome, lo, hi;
  };
  const Row rows[] = {
      {wm::BIOME_NORMAL, 1, 2},       {wm::BIOME_SNOWY_FOREST, 1, 3}, {wm::BIOME_EVIL_FOREST, 2, 4},
      {wm::BIOME_DESERT, 2, 6},       {wm::BIOME_QUARROW_CANAL, 3, 6}, {wm::BIOME_VORBLELAND, 3, 9},
      {wm::BIOME_VORBLECITY, 3, 9},   {wm::BIOME_VORBLEMOUNTAIN, 3, 9},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.biome);
    int cx = 0;
    while (cx > -5000 && w.terrain._biome_for_chunk({cx, 0}) != r.biome) --cx;
    ASSERT_EQ(w.terrain._biome_for_chunk({cx, 0}), r.biome);
    const eng::Vec2 at{(cx * 64 + 32) * 74.0, -2000};
    int lo = 1000, hi = -1;
    for (int i = 0; i < 80; ++i) {
      const int64_t id = w.creatures._spawn_bug_at_world(at, true);
      const int hp = w.creatures.st()._server_bugs.at(id).hp;
      eng::Rng rng = wm::rng_from_text("bughp:" + std::to_string(id) + ":" + std::to_string(WORLD_SEED));
      EXPECT_EQ(hp, int(rng.randi_range(r.lo, r.hi))) << "bug " << id;
      lo = std::min(lo, hp);
      hi = std::max(hi, hp);
    }
    EXPECT_EQ(lo, r.lo);
    EXPECT_EQ(hi, r.hi);
  }
}

TEST(BugPopulation, AJoinResetDespawnsAndRespawnsSixtyFourAFrameUnderNewIds) {
  HostWorld t;
  const eng::Vec2 p = t.player().global_position();
  for (int i = 0; i < 150; ++i) t.w().creatures._spawn_bug_at_world(p + eng::Vec2{-2000.0 + 20 * i, -300}, i % 3 == 0);
  const int64_t last_old = t.cs()._next_bug_id - 1;
  const size_t caves = size_t(std::count_if(t.cs()._server_bugs.begin(), t.cs()._server_bugs.end(),
                                            [](const auto& e) { return e.second.is_cave; }));
  t.w().creatures._server_reset_bugs_keep_positions();
  std::vector<size_t> counts{t.cs()._server_bugs.size()};
  for (int f = 0; f < 6; ++f) {
    t.h.frame();
    counts.push_back(t.cs()._server_bugs.size());
  }
  EXPECT_EQ(counts, (std::vector<size_t>{86, 22, 0, 64, 128, 150, 150}));
  size_t caves_after = 0;
  for (const auto& [id, rec] : t.cs()._server_bugs) {
    EXPECT_GT(id, last_old);
    caves_after += rec.is_cave ? 1 : 0;
  }
  EXPECT_EQ(caves_after, caves);
  // A second reset while one runs is folded into it.
  t.w().creatures._server_reset_bugs_keep_positions();
  t.w().creatures._server_reset_bugs_keep_positions();
  t.h.frames(8);
  EXPECT_EQ(t.cs()._server_bugs.size(), 150u);
}

TEST(BugPopulation, ABugInAChunkNobodyNeedsGoesAndTheViewerSetsTakeOnlyRealBugs) {
  HostWorld t;
  const eng::Vec2 p = t.player().global_position();
  const int64_t a = t.w().creatures._spawn_bug_at_world(p + eng::Vec2{-30, -100}, true);
  const int64_t b = t.w().creatures._spawn_bug_at_world(p + eng::Vec2{30, -100}, true);
  t.h.frame();
  ASSERT_TRUE(t.cs()._server_bugs.contains(a));
  t.bug(a)->set_global_position({-40 * 64 * 74.0, 2000});
  t.h.frame();
  EXPECT_FALSE(t.cs()._server_bugs.contains(a));
  EXPECT_FALSE(t.cs().bugs.contains(a));
  for (const auto& [cc, ids] : t.cs()._bugs_by_chunk) EXPECT_EQ(std::count(ids.begin(), ids.end(), a), 0);

  // The host's own screen shows b; made-up ids get no set; a departed peer leaves every set.
  auto& c = t.w().creatures;
  EXPECT_TRUE(c._bug_has_any_viewer(b));
  c.srv_report_bug_visible(99999, true);
  EXPECT_FALSE(t.cs()._bug_viewers.contains(99999));
  t.cs()._bug_viewers[b].insert(77);
  c._clear_bug_viewers_for_peer(game::hosting::SERVER_ID);
  EXPECT_TRUE(c._bug_has_any_viewer(b));
  c._clear_bug_viewers_for_peer(77);
  EXPECT_FALSE(c._bug_has_any_viewer(b));
}

TEST(BugPopulation, ACaveBugIsKeptInTheGroundAndAVanishedOneLeavesEveryPeerByTheReconcile) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& a = join(h, "a");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(a, 2); }));
  game::World& w = *world(host);
  auto& hc = w.creatures.st();
  const eng::Vec2 p = hs(host).local_player.get()->global_position();
  const int64_t id = w.creatures._spawn_bug_at_world(p + eng::Vec2{-1200, 0}, true);
  h.frames(5);
  ASSERT_TRUE(world(a)->creatures.st().bugs.contains(id));
  Bug* b = hc.bugs.at(id).get();
  // Over open air the bug is put back where it last stood in or over a tile.
  const eng::Vec2 safe = b->global_position();
  b->set_global_position({safe.x, safe.y - 20 * 74.0});
  h.frame();
  EXPECT_LT(b->global_position().distance_to(safe), 40.0);
  // Its object freed behind the population's back: the record goes without a message, then the copies.
  b->free_later();
  h.frames(3);
  EXPECT_FALSE(hc._server_bugs.contains(id));
  EXPECT_FALSE(world(a)->creatures.st().bugs.contains(id));
}

}  // namespace
