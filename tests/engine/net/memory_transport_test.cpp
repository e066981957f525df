// The in-memory transport keeps the real one's channel rules under scripted drops and delays.
#include <gtest/gtest.h>

#include "engine/net/memory_transport.hpp"

namespace {

using eng::Channel;
using eng::MemoryHub;
using eng::MemoryRule;
using eng::TransportEvent;

// Exercises a client and a server transport joined by one hub, with rules that drop or delay
// chosen packets. The fixture connects the pair and keeps the link id each side learned from its
// events. The tests then send from the client and read at the server one hub tick at a time, so
// the position of a result in a test is also its delivery time. Results are short strings that
// start with the channel's number: 0 for reliable, 1 for unreliable, 2 for replication.
struct Pair : ::testing::Test {
  MemoryHub hub;
  std::unique_ptr<eng::Transport> server = hub.make_transport();
  std::unique_ptr<eng::Transport> client = hub.make_transport();
  eng::LinkId to_server = 0, to_client = 0;
  void SetUp() override {
    ASSERT_EQ(server->listen("*", 0, 4, {}), eng::Err::Ok);
    ASSERT_EQ(client->connect("mem", server->local_port(), {}), eng::Err::Ok);
    // The client is pumped before the server, and draining both event queues here keeps the
    // connection events out of the first result a test reads.
    client->pump(0);
    server->pump(0);
    for (auto& e : client->take_events()) to_server = e.link;
    for (auto& e : server->take_events()) to_client = e.link;
    ASSERT_NE(to_server, 0u);
    ASSERT_NE(to_client, 0u);
  }
  // What the server receives at the next tick, as "kind:first byte".
  std::vector<std::string> receive_next_tick() {
    // The hub's clock moves before the server reads, so a packet with no delay shows up in the
    // first call after it was sent.
    hub.tick();
    server->pump(0);
    std::vector<std::string> out;
    for (auto& e : server->take_events()) {
      if (e.kind == TransportEvent::Kind::Disconnected) out.push_back("gone");
      else out.push_back(std::to_string(int(e.channel)) + ":" + std::to_string(e.data.empty() ? -1 : e.data[0]));
    }
    return out;
  }
  void send(Channel ch, uint8_t tag) { client->send(to_server, ch, {tag}); }
};

MemoryRule delay_first(Channel ch, int ticks) {
  // The flag is shared through a pointer, so copies of the predicate agree on whether the one
  // packet has been taken.
  auto taken = std::make_shared<bool>(false);
  return {[ch, taken](const eng::MemoryPacket& p) {
            if (*taken || p.channel != ch) return false;
            return *taken = true;
          },
          MemoryRule::Action::Delay, ticks, 1};
}

TEST_F(Pair, AHeldReliablePacketHoldsBackLaterReliableOnesButNotOthers) {
  // Packet 1 is held for two ticks and packet 2 queues behind it, so both come out in the third
  // read, while the unreliable packet passes in the first.
  hub.add_rule(delay_first(Channel::Reliable, 2));
  send(Channel::Reliable, 1);
  send(Channel::Reliable, 2);
  send(Channel::Unreliable, 3);
  EXPECT_EQ(receive_next_tick(), std::vector<std::string>{"1:3"});
  EXPECT_EQ(receive_next_tick(), std::vector<std::string>{});
  EXPECT_EQ(receive_next_tick(), (std::vector<std::string>{"0:1", "0:2"}));
}

TEST_F(Pair, ReplicationIsSequencedSoALatePacketIsDropped) {
  // Packet 2 arrives first; when packet 1 comes free a tick later it is older than what was
  // delivered, so the second read is empty.
  hub.add_rule(delay_first(Channel::Replication, 1));
  send(Channel::Replication, 1);
  send(Channel::Replication, 2);
  EXPECT_EQ(receive_next_tick(), std::vector<std::string>{"2:2"});
  EXPECT_EQ(receive_next_tick(), std::vector<std::string>{});
}

TEST_F(Pair, UnsequencedPacketsMayOvertakeEachOther) {
  hub.add_rule(delay_first(Channel::Unreliable, 1));
  send(Channel::Unreliable, 1);
  send(Channel::Unreliable, 2);
  EXPECT_EQ(receive_next_tick(), std::vector<std::string>{"1:2"});
  EXPECT_EQ(receive_next_tick(), std::vector<std::string>{"1:1"});
}

TEST_F(Pair, DropRulesTakeOnlyAsManyPacketsAsTheySay) {
  hub.add_rule({[](const eng::MemoryPacket& p) { return p.channel == Channel::Unreliable; }, MemoryRule::Action::Drop,
                0, 2});
  for (uint8_t t = 1; t <= 4; ++t) send(Channel::Unreliable, t);
  EXPECT_EQ(receive_next_tick(), (std::vector<std::string>{"1:3", "1:4"}));
  EXPECT_EQ(hub.dropped(), 2);
}

TEST_F(Pair, ADisconnectArrivesAfterWhatWasQueuedBeforeIt) {
  // The disconnect waits behind the held packet, otherwise the server would lose data sent before
  // the link closed.
  hub.add_rule(delay_first(Channel::Reliable, 1));
  send(Channel::Reliable, 1);
  client->disconnect(to_server);
  EXPECT_EQ(receive_next_tick(), std::vector<std::string>{});
  EXPECT_EQ(receive_next_tick(), (std::vector<std::string>{"0:1", "gone"}));
}

TEST_F(Pair, PacketsOverTheCapsAreRefused) {
  auto small = hub.make_transport();
  ASSERT_EQ(small->listen("*", 0, 1, {16, 16}), eng::Err::Ok);
  auto c = hub.make_transport();
  ASSERT_EQ(c->connect("mem", small->local_port(), {64, 64}), eng::Err::Ok);
  c->pump(0);
  eng::LinkId l = c->take_events().at(0).link;
  // Each end applies its own cap: 17 bytes pass the sender's 64 but not the listener's 16, so send
  // succeeds and nothing is received.
  EXPECT_TRUE(c->send(l, Channel::Reliable, std::vector<uint8_t>(17, 0)));   // within the sender's cap
  EXPECT_FALSE(c->send(l, Channel::Reliable, std::vector<uint8_t>(65, 0)));  // over it
  small->pump(0);
  for (auto& e : small->take_events()) EXPECT_NE(e.kind, TransportEvent::Kind::Received);  // over the receiver's
  // A second client finds the one slot taken, and its attempt goes unanswered.
  auto late = hub.make_transport();
  late->connect("mem", small->local_port(), {});
  late->pump(0);
  EXPECT_TRUE(late->take_events().empty());
}

}  // namespace
