// Replication over the in-memory transport: owner to host to the others, only when changed, newest wins.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/net/memory_transport.hpp"
#include "engine/net/replicator.hpp"
#include "engine/net/wire.hpp"
#include "net_test_nodes.hpp"

namespace {

using eng::PeerId;
using eng::Vec2;
using eng::testkit::Harness;
using eng::testkit::Instance;

struct Mover : eng::Node {
  using Node::Node;
  Vec2 pos;
  bool flip = false;
  int sets = 0;
  eng::Replicator* rep = nullptr;
  void enter_tree() override {
    if (rep) return;
    rep = make_child<eng::Replicator>();
    rep->field<Vec2>("position", [this] { return pos; }, [this](const Vec2& v) { pos = v; ++sets; });
    rep->field<bool>("flip_h", [this] { return flip; }, [this](const bool& b) { flip = b; });
  }
};

std::unique_ptr<eng::Node> screen_with_movers(eng::Context&) {
  auto s = std::make_unique<eng::Node>("Screen");
  s->make_child<Mover>("Player_a");
  s->make_child<Mover>("Bug_1");
  return s;
}

struct ReplicationTest : ::testing::Test {
  Harness h{[] {
    Harness::Opts o = nettest::opts(false);
    o.screen = screen_with_movers;
    return o;
  }()};
  Instance& host = h.add_host();
  Instance& c1 = h.add_client("c1");
  Instance& c2 = h.add_client("c2");
  Mover& mover(Instance& i, const char* name = "Player_a") { return *dynamic_cast<Mover*>(i.screen()->find(name)); }
  void own_player_by(PeerId id) {
    for (Instance* i : {&host, &c1, &c2}) mover(*i).set_owner_peer(id);
  }
  // Every client got the host's objects once on joining; tests count sets from here.
  void SetUp() override {
    ASSERT_TRUE(h.run_until_connected(60));
    h.frames(2);
    for (Instance* i : {&host, &c1, &c2})
      for (const char* n : {"Player_a", "Bug_1"}) mover(*i, n).sets = 0;
  }
};

TEST_F(ReplicationTest, AClientsStateReachesTheHostAndTheOtherClientsButNotBackToItself) {
  own_player_by(c1.net().unique_id());
  mover(c1).pos = {100, 200};
  mover(c1).flip = true;
  h.frames(4);
  for (Instance* i : {&host, &c2}) {
    EXPECT_EQ(mover(*i).pos, (Vec2{100, 200}));
    EXPECT_TRUE(mover(*i).flip);
  }
  EXPECT_EQ(mover(c1).sets, 0);
}

TEST_F(ReplicationTest, StateFromANonOwnerIsIgnored) {
  own_player_by(c1.net().unique_id());
  // c2 believes it owns the object; the host knows better and drops its stream.
  mover(c2).set_owner_peer(c2.net().unique_id());
  mover(c2).pos = {5, 5};
  h.frames(4);
  EXPECT_EQ(mover(host).pos, (Vec2{0, 0}));
  EXPECT_EQ(mover(c1).sets, 0);
  EXPECT_EQ(mover(c1).pos, (Vec2{0, 0}));
  EXPECT_GE(host.net().stats().not_owner, 1);
}

TEST_F(ReplicationTest, TheHostsOwnObjectsGoToEveryClientAndNeverOntoAnObjectTheReceiverOwns) {
  mover(host, "Bug_1").pos = {1, 2};
  mover(c2, "Bug_1").set_owner_peer(c2.net().unique_id());  // c2 thinks the bug is its own
  h.frames(3);
  EXPECT_EQ(mover(c1, "Bug_1").pos, (Vec2{1, 2}));
  EXPECT_EQ(mover(c2, "Bug_1").sets, 0);
}

TEST_F(ReplicationTest, SendsOnlyWhenChangedPlusAKeepAlive) {
  auto& bug = mover(host, "Bug_1");
  bug.rep->interval = 1.0 / 15;
  h.frames(10);
  const int after_first = mover(c1, "Bug_1").sets;
  EXPECT_EQ(after_first, 0);  // the joining copy came before; unchanged since
  h.frames(30);  // unchanged: nothing new
  EXPECT_EQ(mover(c1, "Bug_1").sets, after_first);
  h.frames(40);  // past the one-second keep-alive
  EXPECT_EQ(mover(c1, "Bug_1").sets, after_first + 1);
  bug.pos = {9, 9};
  h.frames(5);
  EXPECT_EQ(mover(c1, "Bug_1").pos, (Vec2{9, 9}));
}

TEST_F(ReplicationTest, PlayersSendThirtyTimesASecondCreaturesFifteen) {
  auto& player = mover(host, "Player_a");
  auto& bug = mover(host, "Bug_1");
  bug.rep->interval = 1.0 / 15;
  for (int f = 0; f < 60; ++f) {
    player.pos.x += 1;
    bug.pos.x += 1;
    h.frame();
  }
  EXPECT_NEAR(mover(c1, "Player_a").sets, 30, 1);
  EXPECT_NEAR(mover(c1, "Bug_1").sets, 15, 1);
}

TEST_F(ReplicationTest, AnOlderSequenceNeverOverwritesANewerOne) {
  auto& bug = mover(host, "Bug_1");
  // Hold the first state back for a while, so the second overtakes it.
  bool held = false;
  h.memory()->add_rule({[&](const eng::MemoryPacket& p) {
                          if (held || p.channel != eng::Channel::Replication) return false;
                          held = true;
                          return true;
                        },
                        eng::MemoryRule::Action::Delay, 10, 1});
  bug.pos = {1, 1};
  h.frames(3);
  bug.pos = {2, 2};
  h.frames(20);
  // Whichever client got the held packet saw it arrive late and dropped it.
  EXPECT_EQ(mover(c1, "Bug_1").pos, (Vec2{2, 2}));
  EXPECT_EQ(mover(c2, "Bug_1").pos, (Vec2{2, 2}));
}

TEST_F(ReplicationTest, StateForAnUnknownPathOrOfTheWrongShapeIsDropped) {
  mover(c1, "Bug_1").free_later();
  mover(host, "Bug_1").pos = {3, 3};
  h.frames(4);
  EXPECT_GE(c1.net().stats().unknown_path, 1);
  EXPECT_EQ(mover(c2, "Bug_1").pos, (Vec2{3, 3}));
}

// A frame's changed states go to each peer together: the host's own and the ones it passes on, in one packet.
TEST_F(ReplicationTest, EveryChangedStateOfAFrameReachesEachPeerInOnePacket) {
  own_player_by(c1.net().unique_id());
  const uint16_t host_port = h.host_port();
  std::map<uint16_t, int> in_this_frame;
  int most_in_a_frame = 0, frames_with_packets = 0;
  h.memory()->add_rule({[&](const eng::MemoryPacket& p) {
                          if (p.channel == eng::Channel::Replication && p.from_port == host_port)
                            most_in_a_frame = std::max(most_in_a_frame, ++in_this_frame[p.to_port]);
                          return false;
                        },
                        eng::MemoryRule::Action::Drop, 0, -1});
  for (int f = 0; f < 30; ++f) {
    mover(c1).pos.x += 1;
    mover(host, "Bug_1").pos.x += 1;
    mover(host, "Bug_1").flip = f % 2;
    in_this_frame.clear();
    h.frame();
    if (!in_this_frame.empty()) ++frames_with_packets;
  }
  EXPECT_EQ(most_in_a_frame, 1);
  EXPECT_GE(frames_with_packets, 15);
  h.frames(4);
  EXPECT_EQ(mover(c2).pos, mover(c1).pos);
  EXPECT_EQ(mover(c2, "Bug_1").pos, mover(host, "Bug_1").pos);
  EXPECT_EQ(mover(c1, "Bug_1").pos, mover(host, "Bug_1").pos);
  EXPECT_EQ(mover(c1, "Bug_1").flip, mover(host, "Bug_1").flip);
}

// Someone joining mid-game sees a client's object where it stands, without waiting for it to move.
TEST_F(ReplicationTest, ANewcomerGetsAClientsLastStateAtOnce) {
  own_player_by(c1.net().unique_id());
  mover(c1).pos = {42, 43};
  mover(c1).flip = true;
  h.frames(40);
  Instance& c3 = h.add_client("c3");
  ASSERT_TRUE(h.run_until_connected(60));
  mover(c3).set_owner_peer(c1.net().unique_id());
  h.frames(4);
  EXPECT_EQ(mover(c3).pos, (Vec2{42, 43}));
  EXPECT_TRUE(mover(c3).flip);
  // And the states that follow, now by number, still land.
  mover(c1).pos = {50, 51};
  mover(host, "Bug_1").pos = {7, 8};
  h.frames(4);
  EXPECT_EQ(mover(c3).pos, (Vec2{50, 51}));
  EXPECT_EQ(mover(c3, "Bug_1").pos, (Vec2{7, 8}));
}

// An object that goes and comes back under the same path is a new object: its states land on the new copy.
TEST_F(ReplicationTest, AnObjectMadeAgainUnderTheSamePathGetsItsStates) {
  mover(host, "Bug_1").pos = {1, 1};
  h.frames(4);
  for (Instance* i : {&host, &c1, &c2}) mover(*i, "Bug_1").free_later();
  h.frames(2);
  for (Instance* i : {&host, &c1, &c2}) i->screen()->make_child<Mover>("Bug_1");
  h.frames(2);
  mover(host, "Bug_1").pos = {6, 6};
  h.frames(4);
  EXPECT_EQ(mover(c1, "Bug_1").pos, (Vec2{6, 6}));
  EXPECT_EQ(mover(c2, "Bug_1").pos, (Vec2{6, 6}));
}

TEST_F(ReplicationTest, PerPeerVisibilityOnTheHostHidesStateFromOnePeer) {
  auto& bug = mover(host, "Bug_1");
  bug.rep->set_visible_for(c1.net().unique_id(), false);
  bug.pos = {4, 4};
  h.frames(4);
  EXPECT_EQ(mover(c1, "Bug_1").sets, 0);
  EXPECT_EQ(mover(c2, "Bug_1").pos, (Vec2{4, 4}));
  bug.rep->set_visible_for(c1.net().unique_id(), true);
  h.frames(3);  // shown again: sent at the next tick, without waiting for a change
  EXPECT_EQ(mover(c1, "Bug_1").pos, (Vec2{4, 4}));
}

}  // namespace
