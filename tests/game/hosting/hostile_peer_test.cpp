// Attacks of a hostile joiner on a running host over loopback: positions past the world's end, desired spawns
// outside the join window, floods of relayed effects, endless chunk reports and password guesses across
// reconnects. Each once froze, flooded or opened the host; now each is refused, clamped or limited.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/draw_list.hpp"
#include "engine/render/viewport.hpp"
#include "game/hosting/console_lockout.hpp"
#include "game/session/player_save.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/relay_limits.hpp"
#include "game/session/world_reach.hpp"
#include "support/raw_client.hpp"

namespace {

using namespace hosting_test;
using eng::Record;
using eng::Vec2;
using testsupport::RawClient;

// A hand-made client, welcomed by the host.
std::unique_ptr<RawClient> raw_join(Harness& h, Instance& host) {
  auto raw = std::make_unique<RawClient>(h.host_port());
  const size_t before = host.net().peers().size();
  bool said = false;
  h.run_until(
      [&] {
        if (raw->pump() && !said) {
          raw->hello();
          raw->flush();
          said = true;
        }
        return host.net().peers().size() > before;
      },
      200);
  return raw;
}

Vec2 pos_of(Instance& i, eng::PeerId pid) {
  eng::Entity2D* p = hs(i).players.get(pid);
  return p ? p->position : Vec2{0, 0};
}

constexpr double EDGE_PX = game::WORLD_EDGE_PX;

TEST(HostilePeer, AHugeDesiredSpawnIsClampedOnceAndTheGroundStillDrawsOnlyWhatIsInView) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c1, 2); }));
  h.frames(30);
  const eng::PeerId id1 = c1.net().unique_id();
  // Finite, so it once passed: the player went there and the ground's drawing walked every block between.
  c1.net().call_host(*world(c1), "srv_set_desired_spawn", Vec2{-1e308, 0});
  h.frames(10);
  EXPECT_DOUBLE_EQ(pos_of(host, id1).x, -EDGE_PX);
  EXPECT_DOUBLE_EQ(pos_of(c1, id1).x, -EDGE_PX);
  // The host holds the ground at both places; its frame draws what the screen shows.
  ASSERT_GT(world(host)->ground->used_cell_count(), 0u);
  eng::DrawList dl;
  world(host)->ground->draw(dl);
  const eng::Vec2i view = host.ctx->viewport().size();
  const size_t cells_in_view = size_t((view.x / 74 + 2) * (view.y / 74 + 2));
  EXPECT_LE(dl.commands().size(), cells_in_view);
  // The join window is over: a later desired spawn moves nobody.
  c1.net().call_host(*world(c1), "srv_set_desired_spawn", Vec2{5000, 100});
  h.frames(10);
  EXPECT_DOUBLE_EQ(pos_of(host, id1).x, -EDGE_PX);
  // Nor does a replicated position beyond the world's reach.
  hs(c1).players.get(id1)->position = {1e300, 1e300};
  h.frames(5);
  EXPECT_DOUBLE_EQ(pos_of(host, id1).x, -EDGE_PX);
}

TEST(HostilePeer, APlayerFilePositionPastTheWorldsEndIsBroughtBackToIt) {
  Harness h(opts());
  Instance& host = host_world(h, "Alpha", true);
  h.frames(5);
  const std::string id = host.ctx->singleton<game::GameSession>().current_world_id;
  ASSERT_FALSE(id.empty());
  game::leave_to_lobby(*host.ctx);
  h.frames(2);
  host.ctx->singleton<game::PlayerSave>().set_last_pos(id, {1e308, -1e308});
  ASSERT_EQ(host.net().create_server(0, eng::DEFAULT_MAX_CLIENTS, "127.0.0.1"), eng::Err::Ok);
  set_session(host, "Alpha", false);
  game::open_world_screen(*host.ctx);
  h.frames(3);
  ASSERT_TRUE(world(host));
  // Into reach, and then to this side of the gate's wall (a cell from its face, column 64's left edge).
  EXPECT_DOUBLE_EQ(pos_of(host, 1).x, 63 * 74.0);
  EXPECT_LE(pos_of(host, 1).y, EDGE_PX);
  EXPECT_GE(pos_of(host, 1).y, -EDGE_PX);
}

TEST(HostilePeer, RelayedEffectsAreLimitedPerPeerAndAnHonestJoinerStaysInTheWorld) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& honest = join(h, "honest");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(honest, 2); }));
  auto raw = raw_join(h, host);
  ASSERT_EQ(host.net().peers().size(), 2u);
  // The host's fallback gives the silent joiner a player after a while.
  ASSERT_TRUE(h.run_until(
      [&] {
        raw->pump();
        return has_players(honest, 3);
      },
      300));
  honest.net().set_trace(true);
  // Far more than a player causes, spread over a second so that the link's own budget is not what stops it.
  for (int f = 0; f < 60; ++f) {
    for (int i = 0; i < 8; ++i) {
      raw->rpc("World", "srv_spawn_white_gas", Record::array({Record::array({300.0, 2800.0})}));
      raw->rpc("World", "srv_request_player_sfx",
               Record::array({0, "sounds/step_1.ogg", Record::array({300.0, 2800.0}), 0.0}));
    }
    raw->flush();
    raw->pump();
    h.frame();
  }
  h.frames(3);
  auto relayed = [&](std::string_view op) {
    int n = 0;
    for (const auto& e : honest.net().trace()) n += e.dir == eng::RpcTraceEntry::Dir::In && e.op == op ? 1 : 0;
    return n;
  };
  const int gas = relayed("cli_spawn_white_gas"), sfx = relayed("cli_play_player_sfx");
  EXPECT_GT(gas, 0) << "the requests themselves are honoured";
  EXPECT_LE(gas, int(2 * game::RELAYED_DEATH_FX_PER_SEC) + 1);
  EXPECT_GT(sfx, 0);
  EXPECT_LE(sfx, int(2 * game::RELAYED_SFX_PER_SEC) + 1);
  EXPECT_LE(host.net().stats().over_budget, 60 * 16);
  EXPECT_GE(host.net().stats().over_budget, 60 * 16 - int(2 * (game::RELAYED_DEATH_FX_PER_SEC + game::RELAYED_SFX_PER_SEC)));
  EXPECT_EQ(honest.net().status(), eng::ConnStatus::Connected);
  EXPECT_TRUE(has_players(honest, 3));
}

TEST(HostilePeer, CellsPastTheWorldsReachAreRefusedFromMessages) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c1, 2); }));
  h.frames(10);
  constexpr int MAX = std::numeric_limits<int>::max(), MIN = std::numeric_limits<int>::min();
  const size_t cells_before = world(c1)->ground->used_cell_count();
  // From the host: tiles and diffs at the ends of the int range are not taken.
  host.net().rpc(*world(host), "cli_set_cell", eng::Vec2i{MAX, MAX}, 0, eng::Vec2i{1, 1});
  host.net().rpc(*world(host), "cli_erase_cell", eng::Vec2i{MIN, MIN});
  host.net().rpc(*world(host), "cli_apply_chunk_diff", eng::Vec2i{0, 0}, std::vector<eng::Vec2i>{{MAX, 0}},
                 std::vector<eng::Vec2i>{{1, 1}}, std::vector<eng::Vec2i>{{0, MIN}});
  // From the joiner: a break there is no break.
  c1.net().call_host(*world(c1), "srv_request_break", eng::Vec2i{MAX, MAX}, 0);
  h.frames(5);
  for (Instance* i : {&host, &c1}) {
    SCOPED_TRACE(i->tag);
    EXPECT_EQ(world(*i)->ground->cell_source({MAX, MAX}), -1);
    EXPECT_EQ(world(*i)->ground->cell_source({MAX, 0}), -1);
    EXPECT_FALSE(world(*i)->terrain.state().cell_overrides.contains(eng::Vec2i{MAX, MAX}));
    EXPECT_FALSE(world(*i)->terrain.state().removed_cells.contains(eng::Vec2i{MIN, MIN}));
    EXPECT_FALSE(world(*i)->terrain.state().removed_cells.contains(eng::Vec2i{0, MIN}));
  }
  EXPECT_EQ(world(c1)->ground->used_cell_count(), cells_before);
}

TEST(HostilePeer, ChunkReportsAreKeptOnlyForTheChunksAPlayerCanHold) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c1, 2); }));
  const eng::PeerId id1 = c1.net().unique_id();
  for (int second = 0; second < 10; ++second) {
    for (int i = 0; i < 20; ++i)
      c1.net().call_host(*world(c1), "srv_client_chunk_loaded", eng::Vec2i{1000 * second + 7 * i, 0});
    h.clock().advance(1.0);
    h.frames(1);
  }
  h.clock().advance(1.0);
  // Cells past the world's reach are no chunk at all.
  c1.net().call_host(*world(c1), "srv_client_chunk_loaded", eng::Vec2i{std::numeric_limits<int>::max(), 0});
  h.frames(2);
  const auto& held = hs(host)._peer_loaded_chunks[id1];
  EXPECT_LE(held.size(), game::hosting::MAX_REPORTED_CHUNKS_PER_PEER);
  EXPECT_FALSE(held.contains(eng::Vec2i{std::numeric_limits<int>::max(), 0}));
  EXPECT_TRUE(held.contains(eng::Vec2i{9000 + 7 * 19, 0})) << "the newest report is kept";
}

TEST(HostilePeer, AJoinerAmongPlayersStandingApartIsAnsweredForEveryChunkItCanHold) {
  // Joining a full world whose players stand apart, a joiner builds the chunks around each of them at once
  // and reports and asks for all of them: the limits on chunk reports must take that whole set.
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c1, 2); }));
  h.frames(10);
  const eng::PeerId id1 = c1.net().unique_id();
  auto& held = hs(host)._peer_loaded_chunks[id1];
  const size_t room = game::hosting::MAX_REPORTED_CHUNKS_PER_PEER - held.size();
  ASSERT_GT(room, 40u);
  h.clock().advance(1.0);
  c1.net().set_trace(true);
  std::vector<eng::Vec2i> far;
  for (size_t i = 0; i < room; ++i) far.push_back({int(1000 + 10 * i), 0});
  for (eng::Vec2i cc : far) {
    c1.net().call_host(*world(c1), "srv_client_chunk_loaded", cc);
    c1.net().call_host(*world(c1), "srv_request_chunk_diff", cc);
  }
  h.frames(5);
  EXPECT_EQ(held.size(), game::hosting::MAX_REPORTED_CHUNKS_PER_PEER);
  for (eng::Vec2i cc : far) EXPECT_TRUE(held.contains(cc)) << cc.x;
  int answers = 0;
  for (const auto& e : c1.net().trace()) answers += e.dir == eng::RpcTraceEntry::Dir::In && e.op == "cli_apply_chunk_diff";
  EXPECT_EQ(answers, int(room));
}

TEST(HostilePeer, PasswordGuessesAcrossReconnectsStayLockedOutUntilTheLockoutExpiresAndItGrows) {
  Harness h(opts());
  Instance& host = host_world(h);
  h.frames(2);
  world(host)->console.dev_password = "right";
  const double start_x = pos_of(host, 1).x;
  auto teleport = [&](const char* pw, int64_t x) {
    auto raw = raw_join(h, host);
    raw->rpc("World", "srv_dev_tp_coords", Record::array({pw, "1", x, 100}));
    raw->flush();
    h.frames(3);
  };
  auto guesses = [&] {
    // A fresh connection, a fresh peer id, for each guess.
    for (int i = 0; i < game::hosting::DEV_MAX_FAILED_REQUESTS; ++i) teleport("wrong", 2500);
  };
  guesses();
  teleport("right", 3000);
  EXPECT_NE(pos_of(host, 1).x, 3000) << "the address is locked out, whatever its peer id";
  h.clock().advance(game::hosting::DEV_LOCKOUT_FIRST_SEC);
  teleport("right", 3000);
  EXPECT_EQ(pos_of(host, 1).x, 3000) << "the lockout expires";
  // The second lockout lasts twice as long.
  guesses();
  h.clock().advance(game::hosting::DEV_LOCKOUT_FIRST_SEC);
  teleport("right", 3500);
  EXPECT_EQ(pos_of(host, 1).x, 3000);
  h.clock().advance(game::hosting::DEV_LOCKOUT_FIRST_SEC);
  teleport("right", 3500);
  EXPECT_EQ(pos_of(host, 1).x, 3500);
  EXPECT_NE(start_x, 3500);
}

TEST(ConsoleLockout, FailuresLockASourceOutForAGrowingTimeThatExpires) {
  using game::hosting::ConsoleLockout;
  using game::hosting::DEV_LOCKOUT_FIRST_SEC;
  ConsoleLockout l;
  double t = 100;
  for (int i = 0; i < game::hosting::DEV_MAX_FAILED_REQUESTS - 1; ++i) l.record_failure("a", t);
  EXPECT_FALSE(l.locked("a", t));
  l.record_failure("a", t);
  EXPECT_TRUE(l.locked("a", t));
  EXPECT_FALSE(l.locked("b", t)) << "each source counts its own";
  EXPECT_DOUBLE_EQ(l.remaining_sec("a", t), DEV_LOCKOUT_FIRST_SEC);
  // Failures during a lockout do not lengthen it.
  l.record_failure("a", t + 1);
  EXPECT_DOUBLE_EQ(l.remaining_sec("a", t + 1), DEV_LOCKOUT_FIRST_SEC - 1);
  t += DEV_LOCKOUT_FIRST_SEC;
  EXPECT_FALSE(l.locked("a", t));
  // Each lockout doubles the next, up to the longest.
  double expected = DEV_LOCKOUT_FIRST_SEC;
  for (int round = 0; round < 8; ++round) {
    for (int i = 0; i < game::hosting::DEV_MAX_FAILED_REQUESTS; ++i) l.record_failure("a", t);
    expected = std::min(expected * 2, game::hosting::DEV_LOCKOUT_LONGEST_SEC);
    EXPECT_DOUBLE_EQ(l.remaining_sec("a", t), expected) << round;
    t += expected;
  }
  // Many sources are remembered only up to a bound, the locked-out ones first.
  for (int i = 0; i < int(game::hosting::DEV_LOCKOUT_MAX_SOURCES) * 3; ++i) l.record_failure(std::to_string(i), t);
  for (int i = 0; i < game::hosting::DEV_MAX_FAILED_REQUESTS; ++i) l.record_failure("a", t);
  EXPECT_TRUE(l.locked("a", t));
}

}  // namespace
