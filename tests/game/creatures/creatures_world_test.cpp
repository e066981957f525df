// Bugs and fish in running worlds: a host and joiners over loopback (copies, ids, positions, dropped chunks, a
// late joiner, the day clock), and one host's creatures against its own player (touch damage, suffocation,
// saving and loading).
#include "game/creatures/creatures.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/context.hpp"
#include "engine/physics/ray_probe.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/creatures/bug.hpp"
#include "game/creatures/fish.hpp"
#include "game/creatures/creature_spots.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/player.hpp"
#include "game/sky/sky.hpp"
#include "game/world_model/biome_layout.hpp"

namespace {

using namespace hosting_test;
using game::creatures::Bug;
using game::creatures::CreatureState;
using game::creatures::Fish;

constexpr double CHUNK_PX = 64 * 74.0;

CreatureState& cs(Instance& i) { return world(i)->creatures.st(); }

std::map<int64_t, eng::Vec2> bug_copies(Instance& i) {
  std::map<int64_t, eng::Vec2> out;
  for (auto& [id, ref] : cs(i).bugs)
    if (Bug* b = ref.get(); b && !b->is_queued_for_free()) out[id] = b->global_position();
  return out;
}

std::map<int64_t, eng::Vec2> fish_copies(Instance& i) {
  std::map<int64_t, eng::Vec2> out;
  for (auto& [id, ref] : cs(i).fishes)
    if (Fish* f = ref.get(); f && !f->is_queued_for_free()) out[id] = f->global_position();
  return out;
}

template <class M>
std::set<int64_t> ids_of(const M& m) {
  std::set<int64_t> out;
  for (const auto& [id, v] : m) out.insert(id);
  return out;
}

using creatures_test::first_canal_chunk;
using creatures_test::spot_in_chunk;

void teleport(Instance& host, eng::PeerId pid, eng::Vec2 pos) { world(host)->hosting._server_dev_tp_coords(pid, pos); }

game::Sky& sky_of(Instance& i) { return *i.tree().first_in_role_as<game::Sky>("sky_cycle"); }

TEST(CreaturesLoopback, ChunksBringTheSameCreaturesToEveryPeerAndADroppedChunkTakesThemAway) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& a = join(h, "a");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(a, 2); })) << log_of(host);
  game::World& hw = *world(host);
  const int canal = first_canal_chunk(hw);
  ASSERT_NE(canal, 0);
  const eng::Vec2 at = spot_in_chunk(hw, canal);
  teleport(host, host.net().unique_id(), at);
  teleport(host, a.net().unique_id(), at + eng::Vec2{150, 0});
  h.frames(120);

  // The canal chunks the players stand in were built with them near: cave bugs and 5 to 10 fish per chunk.
  ASSERT_FALSE(cs(host)._server_bugs.empty());
  ASSERT_FALSE(cs(host)._server_fishes.empty());
  for (const auto& [cc, ids] : cs(host)._fishes_by_chunk) {
    EXPECT_GE(ids.size(), 5u);
    EXPECT_LE(ids.size(), 10u);
  }
  // Every copy under the same id on both machines, and where the host's is within the replication delay.
  auto check_same = [&](Instance& c) {
    // Loopback packets can trail a frame on a busy machine: wait for the copies before comparing them.
    h.run_until([&] { return ids_of(bug_copies(c)) == ids_of(bug_copies(host)) &&
                             ids_of(fish_copies(c)) == ids_of(fish_copies(host)); }, 120);
    const auto hb = bug_copies(host), cb = bug_copies(c);
    const auto hf = fish_copies(host), cf = fish_copies(c);
    EXPECT_EQ(ids_of(cb), ids_of(hb)) << c.tag;
    EXPECT_EQ(ids_of(cf), ids_of(hf)) << c.tag;
    for (const auto& [id, pos] : cb)
      if (hb.contains(id)) EXPECT_LT(pos.distance_to(hb.at(id)), 60.0) << c.tag << " bug " << id;
    for (const auto& [id, pos] : cf)
      if (hf.contains(id)) EXPECT_LT(pos.distance_to(hf.at(id)), 60.0) << c.tag << " fish " << id;
  };
  check_same(a);
  // Client copies run no behaviour.
  for (auto& [id, ref] : cs(a).bugs) EXPECT_FALSE(ref.get()->host_copy());
  for (auto& [id, ref] : cs(a).fishes) EXPECT_FALSE(ref.get()->host_copy());

  // A late joiner: the whole population is respawned for it under new ids, the same on every machine.
  const std::set<int64_t> before = ids_of(bug_copies(host));
  Instance& b = join(h, "b");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 3) && has_players(b, 3); }));
  h.frames(30);
  const auto after = ids_of(bug_copies(host));
  EXPECT_GE(after.size(), before.size()) << "the newcomer's own neighbourhood adds bugs";
  for (int64_t id : before) EXPECT_FALSE(after.contains(id)) << "every bug comes back under a new id";
  check_same(a);
  check_same(b);
  EXPECT_FALSE(cs(b).fishes.empty());

  // Everyone leaves for a chunk far away: the canal's creatures go from every machine.
  const eng::Vec2 far = spot_in_chunk(hw, canal - 12);
  for (Instance* i : {&host, &a, &b}) teleport(host, i->net().unique_id(), far + eng::Vec2{double(i->net().unique_id() % 7) * 20, 0});
  h.run_until([&] { return fish_copies(host).empty() && fish_copies(a).empty() && fish_copies(b).empty(); }, 240);
  h.frames(10);
  for (Instance* i : {&host, &a, &b}) {
    EXPECT_TRUE(fish_copies(*i).empty()) << i->tag;
    for (const auto& [id, pos] : bug_copies(*i))
      EXPECT_GT(std::abs(pos.x - at.x), 2 * CHUNK_PX) << i->tag << " bug " << id << " stayed at the canal";
  }
  EXPECT_TRUE(cs(host)._server_fishes.empty());
}

TEST(CreaturesLoopback, ACreatureHiddenByADroppedChunkIsShownAgainWhenItWalksIntoAChunkThePeerHolds) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& a = join(h, "a");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(a, 2); })) << log_of(host);
  game::World& hw = *world(host);
  const eng::Vec2 home = spot_in_chunk(hw, -6);
  teleport(host, host.net().unique_id(), home);
  teleport(host, a.net().unique_id(), home + eng::Vec2{100, 0});
  h.frames(120);
  const int64_t fid = hw.creatures._spawn_fish_at_world(home + eng::Vec2{-300, -20});
  ASSERT_GT(fid, 0);
  ASSERT_TRUE(h.run_until([&] { return fish_copies(a).contains(fid); }, 60));
  // The joiner walks three chunks away and drops the host's chunk: what stands there is hidden from it.
  const eng::Vec2 away = spot_in_chunk(hw, -9);
  teleport(host, a.net().unique_id(), away);
  h.frames(60);
  const eng::PeerId pa = a.net().unique_id();
  ASSERT_FALSE(hs(host)._peer_loaded_chunks.at(pa).contains({-6, 0}));
  int64_t bid = 0;
  for (const auto& [id, pos] : bug_copies(host))
    if (hw.terrain._chunk_of_world_pos(pos) == world_model::ChunkCoord{-6, 0} && bug_copies(a).contains(id)) bid = id;
  ASSERT_NE(bid, 0) << "a bug of the host's chunk with a copy on the joiner";

  // The bug and the fish move into a chunk the joiner holds: its copies follow them there.
  Bug* bug = cs(host).bugs.at(bid).get();
  Fish* fish = cs(host).fishes.at(fid).get();
  bug->set_global_position(away + eng::Vec2{-150, 0});
  fish->set_global_position(away + eng::Vec2{150, -20});
  h.frames(30);
  ASSERT_TRUE(bug_copies(a).contains(bid));
  ASSERT_TRUE(fish_copies(a).contains(fid));
  EXPECT_LT(bug_copies(a).at(bid).distance_to(bug->global_position()), 100.0);
  EXPECT_LT(fish_copies(a).at(fid).distance_to(fish->global_position()), 100.0);
}

TEST(CreaturesLoopback, ADyingBugIsNoSpawnAndACreatureFallenOutOfTheWorldGoesEverywhereWithItsRecord) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& a = join(h, "a");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(a, 2); })) << log_of(host);
  game::World& hw = *world(host);
  const eng::Vec2 home = spot_in_chunk(hw, -6);
  teleport(host, host.net().unique_id(), home);
  teleport(host, a.net().unique_id(), home + eng::Vec2{100, 0});
  h.frames(120);
  const int64_t dying = hw.creatures._spawn_bug_at_world(home + eng::Vec2{-600, -40}, true);
  const int64_t surface = hw.creatures._spawn_bug_at_world(home + eng::Vec2{600, -40}, false);
  const int64_t fid = hw.creatures._spawn_fish_at_world(home + eng::Vec2{-300, -20});
  ASSERT_TRUE(h.run_until([&] {
    const auto b = bug_copies(a);
    return b.contains(dying) && b.contains(surface) && fish_copies(a).contains(fid);
  }, 60));

  // The world-ready answer in the middle of a death fade: the joiner's copy went with the chunks it dropped
  // (freed here as a joiner that never had it), and asking again must not bring the dying bug back alive.
  hw.creatures._server_kill_bug_with_fade(dying);
  world(a)->creatures._force_free_bug_node_local(dying);
  a.net().call_host(*world(a), "srv_world_ready");
  h.frames(20);
  ASSERT_TRUE(cs(host)._server_bugs.contains(dying)) << "still fading";
  EXPECT_FALSE(bug_copies(a).contains(dying));

  // A surface bug and a fish fall out of the world: gone from the host's records, the save and every peer.
  cs(host).bugs.at(surface).get()->set_global_position({home.x + 600, 20000});
  cs(host).fishes.at(fid).get()->set_global_position({home.x - 300, 20000});
  h.frames(90);
  EXPECT_FALSE(cs(host)._server_bugs.contains(surface));
  EXPECT_FALSE(cs(host)._server_fishes.contains(fid));
  for (const auto& rec : hw.creatures.bug_records_for_save()) EXPECT_NE(rec.id, surface);
  EXPECT_FALSE(bug_copies(a).contains(surface));
  EXPECT_FALSE(fish_copies(a).contains(fid));
}

TEST(CreaturesLoopback, SurfaceBugsComeAtNightAndFadeAtDayOnEveryPeer) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& a = join(h, "a");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(a, 2); }));
  game::World& hw = *world(host);
  const eng::Vec2 at = spot_in_chunk(hw, -6);
  teleport(host, host.net().unique_id(), at);
  teleport(host, a.net().unique_id(), at + eng::Vec2{100, 0});
  h.frames(60);
  auto surface_bugs = [](Instance& i) {
    std::set<int64_t> out;
    for (auto& [id, ref] : cs(i).bugs)
      if (Bug* b = ref.get(); b && !b->is_queued_for_free() && !b->is_cave_spawn) out.insert(id);
    return out;
  };
  ASSERT_FALSE(sky_of(host).is_night_now);
  EXPECT_TRUE(surface_bugs(host).empty());

  // The day clock reaches night on every machine: the host seeds the surface of every chunk a player is near.
  h.clock().advance(300);
  h.frames(10);
  ASSERT_TRUE(sky_of(host).is_night_now);
  ASSERT_TRUE(sky_of(a).is_night_now);
  const auto night = surface_bugs(host);
  EXPECT_GE(night.size(), 3u);
  EXPECT_EQ(surface_bugs(a), night);
  for (int64_t id : night) EXPECT_FALSE(cs(host)._server_bugs.at(id).is_cave);

  // Day again: each fades out over 1 to 3 s (its copies too), then dies and goes everywhere.
  h.clock().advance(300);
  h.frames(45);
  ASSERT_FALSE(sky_of(host).is_night_now);
  bool faded_on_client = false;
  for (int64_t id : surface_bugs(a))
    if (Bug* b = cs(a).bugs.at(id).get(); b && b->alpha() < 0.99) faded_on_client = true;
  EXPECT_TRUE(faded_on_client);
  h.frames(60 * 5);
  EXPECT_TRUE(surface_bugs(host).empty());
  EXPECT_TRUE(surface_bugs(a).empty());
  for (const auto& [id, rec] : cs(host)._server_bugs) EXPECT_TRUE(rec.is_cave);
}

TEST(CreaturesHost, ABugTouchHurtsThePlayerOnceInItsCooldownAndAFishOnLandDiesAfterEightSeconds) {
  Harness h(opts());
  Instance& host = host_world(h);
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 1); }));
  h.frames(60);  // the player has landed
  game::World& w = *world(host);
  auto* p = dynamic_cast<game::Player*>(hs(host).local_player.get());
  ASSERT_TRUE(p);
  const int health = p->health;
  const eng::Vec2 feet = p->global_position();
  const int64_t bid = w.creatures._spawn_bug_at_world(feet + eng::Vec2{-20, 0}, true);
  ASSERT_GT(bid, 0);
  ASSERT_TRUE(h.run_until([&] { return p->health < health; }, 30));
  EXPECT_EQ(p->health, health - 1);
  EXPECT_GT(p->velocity.x, 0) << "knocked away from the bug, to the right";
  Bug* bug = cs(host).bugs.at(bid).get();
  ASSERT_TRUE(bug);
  EXPECT_TRUE(bug->chasing());
  // No second touch within the 2 s cooldown, however close the player stays (health may regenerate meanwhile).
  int drops = 0;
  for (int i = 0; i < 100; ++i) {
    bug->set_global_position(p->global_position());
    const int before = p->health;
    h.frame();
    drops += p->health < before ? 1 : 0;
  }
  EXPECT_EQ(drops, 0);

  // A fish on dry land: alive at 7.9 s, dead from 8 s, removed after its fade.
  const int64_t fid = w.creatures._spawn_fish_at_world(feet + eng::Vec2{400, -20});
  ASSERT_GT(fid, 0);
  h.frames(474);  // 7.9 s
  ASSERT_TRUE(cs(host)._server_fishes.contains(fid));
  EXPECT_FALSE(cs(host)._server_fishes.at(fid).dead);
  EXPECT_FALSE(cs(host).fishes.at(fid).get()->in_water());
  h.frames(8);
  ASSERT_TRUE(cs(host)._server_fishes.contains(fid));
  EXPECT_TRUE(cs(host)._server_fishes.at(fid).dead);
  EXPECT_TRUE(cs(host).fishes.at(fid).get()->dead());
  h.frames(60 * 2);
  EXPECT_FALSE(cs(host)._server_fishes.contains(fid));
  EXPECT_FALSE(cs(host).fishes.contains(fid));
}

TEST(CreaturesHost, ABugsRaysTurnWithItTheMomentItTurns) {
  Harness h(opts());
  Instance& host = host_world(h);
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 1); }));
  h.frames(60);
  game::World& w = *world(host);
  // A stone box three cells wide inside, on the screen but beyond the bug's reach for a chase: the bug walks into its walls and,
  // when it does not hop, turns back.
  const world_model::Cell pc = w.ground->world_to_cell(hs(host).local_player.get()->global_position());
  const world_model::Cell at{pc.x + 7, pc.y - 3};
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -4; dy <= 1; ++dy) {
      const world_model::Cell c{at.x + dx, at.y + dy};
      if (std::abs(dx) == 2 || dy == -4 || dy == 1)
        w.ground->set_cell(c, world_model::SRC, world_model::T_STONE);
      else
        w.ground->erase_cell(c);
    }
  const int64_t bid = w.creatures._spawn_bug_at_world(w.ground->cell_to_world(at), true);
  ASSERT_GT(bid, 0);
  Bug* bug = cs(host).bugs.at(bid).get();
  ASSERT_TRUE(bug && bug->host_copy());
  int turns = 0, last = bug->direction();
  for (int f = 0; f < 600; ++f) {
    h.frame();
    ASSERT_FALSE(bug->chasing());
    EXPECT_EQ(bug->front_ray()->target.x > 0 ? 1 : -1, bug->direction()) << "frame " << f;
    EXPECT_EQ(bug->floor_ray()->target.x > 0 ? 1 : -1, bug->direction()) << "frame " << f;
    turns += bug->direction() != last;
    last = bug->direction();
  }
  EXPECT_GE(turns, 3);
}

TEST(CreaturesHost, BugsSurviveASaveAndReloadAndAreNotSeededTwice) {
  Harness h(opts());
  std::multiset<std::pair<double, double>> saved;
  size_t saved_count = 0;
  {
    Instance& host = host_world(h, "Alpha", true);
    ASSERT_TRUE(h.run_until([&] { return has_players(host, 1); }));
    game::World& w = *world(host);
    const eng::PeerId me = host.net().unique_id();
    const eng::Vec2 home = hs(host).local_player.get()->global_position();
    // The start area was built before any player existed; walking away and back builds it again, with bugs.
    teleport(host, me, spot_in_chunk(w, -6));
    h.frames(30);
    teleport(host, me, home);
    h.frames(30);
    ASSERT_FALSE(cs(host)._server_bugs.empty());
    for (const auto& rec : w.creatures.bug_records_for_save()) saved.insert({rec.pos->x, rec.pos->y});
    saved_count = saved.size();
    game::leave_to_lobby(*host.ctx);
  }
  for (int round = 0; round < 2; ++round) {
    Instance& again = h.add_instance("host");
    again.net().create_server(0, 4, "127.0.0.1");
    set_session(again, "Alpha", false);
    game::open_world_screen(*again.ctx);
    game::World* w = world(again);
    ASSERT_TRUE(w);
    std::multiset<std::pair<double, double>> loaded;
    for (const auto& [id, rec] : cs(again)._server_bugs) loaded.insert({rec.pos.x, rec.pos.y});
    EXPECT_EQ(loaded, saved) << "round " << round;
    EXPECT_TRUE(cs(again)._server_fishes.empty()) << "fish are not saved";
    h.frames(60);
    EXPECT_LE(cs(again)._server_bugs.size(), saved_count) << "round " << round << ": no second seeding";
    EXPECT_GT(cs(again)._server_bugs.size(), 0u);
    saved.clear();
    for (const auto& rec : w->creatures.bug_records_for_save()) saved.insert({rec.pos->x, rec.pos->y});
    saved_count = saved.size();
    game::leave_to_lobby(*again.ctx);
  }
}

}  // namespace
