// A host and joiners over real loopback: numbers, spawn points, the join burst, the world's seeds
// and terrain, disconnects, the fallback spawn, desired spawns and respawns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/net/replicator.hpp"
#include "game/world_model/chunk_digest.hpp"
#include "game/hosting/world_fixture.hpp"

namespace {

using namespace hosting_test;
using eng::Vec2;
using game::hosting::Hosting;

// Keeps the entries of the host's call trace that went out to this peer on the path World, in the
// order they were sent. Traffic on other paths drops out, so the result can be compared with an
// expected list of operations by position.
std::vector<std::string> burst_to(Instance& host, eng::PeerId peer) {
  std::vector<std::string> ops;
  for (const auto& e : host.net().trace())
    if (e.dir == eng::RpcTraceEntry::Dir::Out && e.peer == peer && e.path == "World") ops.push_back(e.op);
  return ops;
}

// A peer without a player gives {-1, -1} instead of a null dereference, and no spawn point used
// here has that x. Two instances that both lack the player would compare equal, so a comparison
// between instances needs a check against a real x beside it.
Vec2 pos_of(Instance& i, eng::PeerId pid) {
  eng::Entity2D* p = hs(i).players.get(pid);
  return p ? p->position : Vec2{-1, -1};
}

// Players fall from where they are put, so places are compared by their x.
double x_of(Instance& i, eng::PeerId pid) { return pos_of(i, pid).x; }

// Spawn point k lies at x = 200 + 60k in these tests: the host stands on point 1 (260), the first
// joiner on point 2 (320) and the second on point 3 (380).
TEST(Join, HostAndTwoJoinersAreNumberedSpawnedAndAgreeOnTheWorld) {
  Harness h(opts());
  Instance& host = host_world(h);
  ASSERT_TRUE(world(host));
  EXPECT_EQ(hs(host).my_player_number, 1);
  EXPECT_EQ(x_of(host, 1), 260);  // placed again at spawn point 1 by the last start step

  Instance& c1 = join(h, "c1");
  // The second joiner is added only once the first has a player on both sides. That fixes who gets
  // number 2 and who gets number 3, which the checks below rely on.
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c1, 2); })) << log_of(host) << log_of(c1);
  Instance& c2 = join(h, "c2");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 3) && has_players(c1, 3) && has_players(c2, 3); }));
  h.frames(120);  // everyone has landed and replication has settled

  const eng::PeerId id1 = c1.net().unique_id(), id2 = c2.net().unique_id();
  EXPECT_EQ(hs(c1).my_player_number, 2);
  EXPECT_EQ(hs(c2).my_player_number, 3);
  // Comparing the whole map also catches a surplus entry, which looking up three keys would miss.
  EXPECT_EQ(hs(host).player_numbers, (std::map<eng::PeerId, int>{{1, 1}, {id1, 2}, {id2, 3}}));
  for (Instance* i : {&host, &c1, &c2}) {
    SCOPED_TRACE(i->tag);
    EXPECT_EQ(x_of(*i, 1), 260);
    EXPECT_EQ(x_of(*i, id1), 320);
    EXPECT_EQ(x_of(*i, id2), 380);
    for (eng::PeerId pid : {1, id1, id2}) EXPECT_EQ(pos_of(*i, pid), pos_of(host, pid)) << pid;
    // Announced in the order of spawning, the host first.
    std::vector<eng::PeerId> order;
    for (const auto& [pid, ref] : hs(*i).players.entries()) order.push_back(pid);
    EXPECT_EQ(order, (std::vector<eng::PeerId>{1, id1, id2}));
    EXPECT_EQ(world(*i)->terrain.state().world_seed, WORLD_SEED);
    EXPECT_EQ(world(*i)->terrain.state().appearance_seed, APPEARANCE_SEED);
  }
  // The same object must be reachable both ways: as the joiner's local player and through the
  // table under its own id.
  EXPECT_EQ(hs(c1).local_player.get(), hs(c1).players.get(id1));
  EXPECT_EQ(hs(c1).local_player.get()->owner_peer(), id1);

  // The burst, in order, each on the reliable stream.
  const std::vector<std::string> head1 = {"cli_set_world_id",         "cli_set_world_seeds", "rpc_spawn_player",
                                          "cli_set_local_player_number", "cli_set_peer_number",
                                          "cli_set_daynight_cycle",   "cli_set_sky_state"};
  std::vector<std::string> head2 = head1;
  // The second joiner finds two players already in the world, the host and the first joiner, so
  // its burst carries two spawn calls in a row. Index 3 is just behind the spawn that the first
  // list already holds.
  head2.insert(head2.begin() + 3, "rpc_spawn_player");
  for (auto [peer, want] : {std::pair{id1, head1}, std::pair{id2, head2}}) {
    SCOPED_TRACE(peer);
    auto got = burst_to(host, peer);
    // This has to stop the test when the burst is too short, because the next line builds a range
    // reaching want.size() entries past the beginning. Later calls to the same peer may follow the
    // burst, so only that leading part is compared.
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + long(want.size())), want);
    for (const auto& op : want) {
      const eng::RpcEntry* e = host.net().registry().find(*world(host), op);
      ASSERT_TRUE(e) << op;
      EXPECT_EQ(e->spec.transfer, eng::Transfer::Reliable) << op;
    }
  }

  // Every chunk a joiner generated matches the host's tile for tile.
  for (Instance* c : {&c1, &c2}) {
    const auto& ct = world(*c)->terrain.state();
    // Without a minimum the loop below could pass by having no chunk to compare.
    EXPECT_GE(ct.chunks.size(), 2u);
    for (auto cc : ct.chunks) {
      SCOPED_TRACE(c->tag + " chunk " + std::to_string(cc.x));
      const auto& ht = world(host)->terrain.state();
      ASSERT_TRUE(ht.chunk_rects.contains(cc));
      // The rectangles are compared before the contents, since each digest is taken over its own
      // side's rectangle. Equal digests mean equal terrain only when both cover the same cells.
      EXPECT_EQ(ct.chunk_rects.at(cc), ht.chunk_rects.at(cc));
      EXPECT_EQ(world_model::cells_digest(*world(*c)->ground, ct.chunk_rects.at(cc)),
                world_model::cells_digest(*world(host)->ground, ht.chunk_rects.at(cc)));
    }
  }
  // The host heard each joiner's chunk reports.
  EXPECT_EQ(hs(host)._peer_loaded_chunks[id1].size(), world(c1)->terrain.state().chunks.size());
}

// The joiners are added without waiting in between, so either may get number 2. The test does not
// depend on it: the first joiner starts at 320 or 380, and neither can be mistaken for the 700 it
// moves to.
TEST(Join, ReplicatedMovesReachEveryoneAndOnlyFromTheOwner) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  Instance& c2 = join(h, "c2");
  ASSERT_TRUE(h.run_until([&] { return has_players(c1, 3) && has_players(c2, 3); }));
  const eng::PeerId id1 = c1.net().unique_id();
  hs(c1).local_player.get()->position = {700, 2500};
  // A copy that is not one's own does not send: c2 moving c1's player changes nothing elsewhere.
  hs(c2).players.get(1)->position = {5, 5};
  h.frames(10);
  EXPECT_EQ(x_of(host, id1), 700);
  EXPECT_EQ(x_of(c2, id1), 700);
  // Peer 1 is the player whose copy was just overwritten on the second joiner. The host, who owns
  // it, and the first joiner must both still have it at its spawn point.
  EXPECT_EQ(x_of(host, 1), 260);
  EXPECT_EQ(x_of(c1, 1), 260);
}

TEST(Join, NumbersAreNeverReusedAndALeaverIsRemovedEverywhere) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(c1, 2); }));
  Instance& c2 = join(h, "c2");
  ASSERT_TRUE(h.run_until([&] { return has_players(c2, 3) && has_players(c1, 3); }));
  const eng::PeerId id1 = c1.net().unique_id();

  game::leave_to_lobby(*c1.ctx);
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c2, 2); }));
  // The wait above ends as soon as the player tables have shrunk. One more frame runs before the
  // player nodes are looked up by name.
  h.frame();
  EXPECT_FALSE(world(host)->find("Player_" + std::to_string(id1)));
  EXPECT_FALSE(world(c2)->find("Player_" + std::to_string(id1)));
  // A leaver has an entry in several host tables, for its number, its character kind and its
  // loaded chunks. A new table keyed by peer needs the same removal and a check here.
  EXPECT_FALSE(hs(host).player_numbers.contains(id1));
  EXPECT_FALSE(hs(host).kinds.contains(id1));
  EXPECT_FALSE(hs(host)._peer_loaded_chunks.contains(id1));
  EXPECT_EQ(c1.screen()->name(), "Lobby");

  Instance& c3 = join(h, "c3");
  ASSERT_TRUE(h.run_until([&] { return has_players(c3, 3); }));
  // Numbers 1 and 3 are in use at this point and 2 is free again, yet the newcomer gets 4. Neither
  // the lowest free number nor a count of the present players would give that.
  EXPECT_EQ(hs(c3).my_player_number, 4);
  // Three numbered players when it registered: spawn point 3.
  EXPECT_EQ(x_of(host, c3.net().unique_id()), 380);
}

// The fallback is a node named after the peer which waits in the host's world. It must spawn the
// player when the time is up, then disappear, and it must also disappear when its peer leaves
// early.
TEST(Join, WithoutACharacterChoiceTheFallbackSpawnsAfterTwoSecondsAndALeaverGetsNothing) {
  Harness h(opts());
  Instance& host = host_world(h);
  // Plain clients without a world screen: they never report a choice.
  Instance& quiet = h.add_client("quiet");
  ASSERT_TRUE(h.run_until_connected());
  const eng::PeerId qid = quiet.net().unique_id();
  h.frames(100);  // 1.67 s
  EXPECT_FALSE(hs(host).players.contains(qid));
  EXPECT_TRUE(world(host)->find("JoinFallback_" + std::to_string(qid)));
  // 130 frames have now run since the connection, about 2.17 s at 60 frames per second, which is
  // just past the two seconds.
  h.frames(30);
  ASSERT_TRUE(hs(host).players.contains(qid));
  EXPECT_EQ(hs(host).kinds.at(qid), game::hosting::DEFAULT_KIND);
  // Two numbered players at this moment, the host and this client, give spawn point 2.
  EXPECT_EQ(x_of(host, qid), 320);
  h.frame();
  EXPECT_FALSE(world(host)->find("JoinFallback_" + std::to_string(qid)));

  Instance& gone = h.add_client("gone");
  ASSERT_TRUE(h.run_until_connected());
  const eng::PeerId gid = gone.net().unique_id();
  h.frames(30);
  // The client leaves after 0.5 s, well before its fallback is due. The 120 frames that follow
  // bring the total to 2.5 s, so a timer that had survived the disconnect would have spawned a
  // player by then.
  gone.net().close();
  h.frames(120);
  EXPECT_FALSE(hs(host).players.contains(gid));
  EXPECT_FALSE(hs(host).player_numbers.contains(gid));
  EXPECT_FALSE(world(host)->find("JoinFallback_" + std::to_string(gid)));
  EXPECT_FALSE(world(host)->find("Player_" + std::to_string(gid)));
}

TEST(Join, DesiredSpawnMovesASpawnedPlayerAndRespawnsUseNumberMinusOne) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(c1, 2) && has_players(host, 2); }));
  const eng::PeerId id1 = c1.net().unique_id();

  // The call goes through the joiner's own connection so that the host sees the joiner as the
  // sender. The wish is stored under that sender's id, as no peer id is passed along.
  c1.net().call_host(*world(c1), "srv_set_desired_spawn", Vec2{900, 2000});
  h.frames(3);
  EXPECT_EQ(hs(host)._desired_spawn_by_peer.at(id1), (Vec2{900, 2000}));
  EXPECT_EQ(x_of(c1, id1), 900);
  EXPECT_TRUE(std::any_of(host.ctx->log().lines().begin(), host.ctx->log().lines().end(), [&](const auto& l) {
    return l.text.find("[SRV] desired spawn from pid=" + std::to_string(id1) + " pos=(900, 2000)") != std::string::npos;
  }));

  // A second choice changes nothing for the spawned player.
  c1.net().call_host(*world(c1), "srv_register_character_kind", int64_t(5));
  h.frames(3);
  EXPECT_EQ(hs(host).players.size(), 2u);
  // The host records the new kind, but the player count stays at two: a registration for a peer
  // that already has a player must not spawn another one.
  EXPECT_EQ(hs(host).kinds.at(id1), 5);

  c1.net().call_host(*world(c1), "srv_request_respawn", false);
  world(host)->hosting.srv_request_respawn(false);  // a direct call acts for the host
  h.frames(10);
  // The joiner's number 2 leads to spawn point 1 at 260, and the host's number 1 to point 0 at
  // 200. The joiner's stored wish for 900 does not decide where this respawn puts it.
  EXPECT_EQ(x_of(c1, id1), 260);
  EXPECT_EQ(x_of(host, 1), 200);
  EXPECT_EQ(x_of(c1, 1), 200);
}

// The first half calls the handlers directly on the joiner, as if the messages had arrived there.
// The second half sends calls over the wire to the host. In both halves the players and the stored
// state must remain as they were.
TEST(Join, MessagesNamingUnknownPeersOrOfTheWrongShapeChangeNothing) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(c1, 2); }));
  Hosting& hc = world(c1)->hosting;
  hc.cli_force_player_pos(424242, {1, 1});
  hc.cli_set_peer_number(424242, 9);
  hc.rpc_despawn_player(424242);
  // If this repeated spawn were carried out, the host's player would move to x = 0 or be created
  // twice. The player count and the x of 260 checked below rule out both.
  hc.rpc_spawn_player(1, 3, {0, 0});  // already shown
  hc.rpc_spawn_player(-5, 0, {0, 0});
  // A world id that could not name a file is ignored.
  const std::string id = c1.ctx->singleton<game::GameSession>().current_world_id;
  hc.cli_set_world_id("../../etc");
  hc.cli_set_world_identity("a/b", "x");
  EXPECT_EQ(c1.ctx->singleton<game::GameSession>().current_world_id, id);
  EXPECT_EQ(hs(c1).players.size(), 2u);
  EXPECT_EQ(x_of(c1, 1), 260);
  // A joiner's spawn or seeds never take effect on the host, nor does a malformed request.
  const int before = host.net().stats().total();
  // A position that is not a number must not enter the table of desired spawns, from which players
  // are placed.
  c1.net().call_host(*world(c1), "srv_set_desired_spawn", Vec2{std::nan(""), 0});
  c1.net().rpc(*world(c1), "rpc_spawn_player", int64_t(77), int64_t(0), Vec2{0, 0});
  h.frames(3);
  EXPECT_FALSE(hs(host).players.contains(77));
  EXPECT_FALSE(hs(host)._desired_spawn_by_peer.contains(c1.net().unique_id()));
  EXPECT_GT(host.net().stats().total(), before);
}

TEST(Join, RemoteCallsKeepTheirDeclaredModes) {
  Harness h(opts());
  Instance& host = host_world(h);
  struct Row {
    const char* op;
    // Whether the call also runs on the instance that sends it. In the table below that is false
    // for the srv_ calls and for cli_set_world_id, and true for the others.
    bool local;
    eng::Transfer transfer;
  };
  using eng::Transfer;
  const Row rows[] = {
      {"cli_set_world_seeds", true, Transfer::Reliable},
      {"cli_set_world_identity", true, Transfer::Reliable},
      {"cli_set_world_id", false, Transfer::Reliable},
      {"cli_set_daynight_cycle", true, Transfer::Reliable},
      {"cli_set_sky_state", true, Transfer::Reliable},
      {"srv_world_ready", false, Transfer::Reliable},
      {"srv_client_chunk_loaded", false, Transfer::Reliable},
      {"srv_client_chunk_unloaded", false, Transfer::Reliable},
      {"srv_request_chunk_diff", false, Transfer::Reliable},
      {"srv_request_bugs_for_chunk", false, Transfer::Unreliable},
      {"srv_request_fishes_for_chunk", false, Transfer::Reliable},
      {"rpc_spawn_player", true, Transfer::Reliable},
      {"rpc_despawn_player", true, Transfer::Reliable},
      {"cli_set_local_player_number", true, Transfer::Reliable},
      {"cli_set_peer_number", true, Transfer::Reliable},
      {"cli_force_player_pos", true, Transfer::Reliable},
      {"srv_register_character_kind", false, Transfer::Reliable},
      {"srv_set_desired_spawn", false, Transfer::Reliable},
      {"srv_set_desired_stats", false, Transfer::Unreliable},
      {"srv_request_respawn", false, Transfer::Reliable},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.op);
    const eng::RpcEntry* e = host.net().registry().find(*world(host), r.op);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->spec.call_local, r.local);
    EXPECT_EQ(e->spec.transfer, r.transfer);
    // Every listed call may be sent by any peer, so the mode does not keep a joiner from sending a
    // host's message. The handlers have to judge the sender themselves, as the test with peer 77
    // shows.
    EXPECT_EQ(e->spec.mode, eng::RpcMode::AnyPeer);
  }
}

}  // namespace

namespace {

TEST(Join, PlayersComeBackWhereTheirPlayerFilesLeftThem) {
  Harness h(opts());
  // Declared outside the block because it has to outlive the first session: the position reached
  // there is what the second session is compared with.
  double joiner_x = 0;
  {
    Instance& host = host_world(h);
    Instance& c1 = join(h, "c1");
    ASSERT_TRUE(h.run_until([&] { return has_players(c1, 2); }));
    hs(host).local_player.get()->position = {900, 2700};
    hs(c1).local_player.get()->position = {1500, 2700};
    h.frames(150);  // positions saved every 2 s, files written 0.1 s later
    joiner_x = x_of(c1, c1.net().unique_id());
    ASSERT_EQ(joiner_x, 1500);
    // The joiner leaves while the host is still running, and the host follows a few frames later.
    game::leave_to_lobby(*c1.ctx);
    h.frames(3);
    game::leave_to_lobby(*host.ctx);
    h.frames(3);
  }
  // Fresh instances on the same data folders.
  Instance& host = h.add_host("host");
  set_session(host, "Alpha", false);
  game::open_world_screen(*host.ctx);
  // No frame has run since the world screen was opened, so the host's saved position must be
  // applied while the screen is being set up.
  EXPECT_EQ(x_of(host, 1), 900);
  EXPECT_TRUE(hs(host)._desired_spawn_by_peer.contains(1));

  Instance& c1 = h.add_instance("c1");
  game::join_world(*c1.ctx, "127.0.0.1", host.net().local_port());
  // Having two players is not enough to stop waiting, since the joiner's player may appear before
  // it stands at its saved place. The position is therefore part of the condition.
  ASSERT_TRUE(h.run_until([&] { return has_players(c1, 2) && x_of(c1, c1.net().unique_id()) == joiner_x; }))
      << log_of(host) << log_of(c1);
  EXPECT_EQ(x_of(host, c1.net().unique_id()), joiner_x);
}

}  // namespace

namespace {

TEST(Join, AJoinerStreamsChunksAroundItsPlayerAndTellsTheHost) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(c1, 2) && has_players(host, 2); }));
  const eng::PeerId id1 = c1.net().unique_id();
  EXPECT_EQ(hs(c1)._target.get(), hs(c1).local_player.get());
  // Three chunks to the left (a teleport the host makes; a joiner cannot move itself that far at once): the
  // joiner holds -4 … -2 and drops -1 and 0.
  world(host)->hosting._server_dev_tp_coords(id1, {-3 * 64 * 74.0 + 500, 1500});
  // The teleport puts the player at x = -3 * 4736 + 500 = -13708, where 4736 is 64 * 74, one
  // chunk's width. Divided by that width and rounded down this is chunk -3, so its neighbours are
  // -4 and -2.
  h.frames(20);
  const auto& ct = world(c1)->terrain.state();
  const auto& ht = world(host)->terrain.state();
  std::set<int> held;
  for (auto cc : ct.chunks) held.insert(cc.x);
  EXPECT_EQ(held, (std::set<int>{-4, -3, -2}));
  std::set<int> reported;
  for (auto cc : hs(host)._peer_loaded_chunks.at(id1)) reported.insert(cc.x);
  // Equality in both directions covers the unload reports too: had the host missed those for -1
  // and 0, they would still be in its set.
  EXPECT_EQ(reported, held);
  // The host keeps both players' neighbourhoods, built alike.
  for (int cx : {-4, -3, -2, -1, 0}) EXPECT_TRUE(ht.chunks.contains({cx, 0})) << cx;
  for (int cx : held) {
    SCOPED_TRACE(cx);
    EXPECT_EQ(world_model::cells_digest(*world(c1)->ground, ct.chunk_rects.at({cx, 0})),
              world_model::cells_digest(*world(host)->ground, ht.chunk_rects.at({cx, 0})));
  }
}

}  // namespace
