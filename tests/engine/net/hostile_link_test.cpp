// Links that misbehave at the host: links that never say hello, floods at the transport's full rate, and
// operations called past their own rate. None of them may keep an honest player out or cost the host its frame.
#include <gtest/gtest.h>

#include "engine/net/enet_transport.hpp"
#include "engine/net/memory_transport.hpp"
#include "engine/net/wire.hpp"
#include "net_test_nodes.hpp"
#include "support/raw_client.hpp"

namespace {

using eng::Record;
using eng::testkit::Harness;
using eng::testkit::Instance;
using nettest::target;

// A connection that speaks the envelope by hand, as a modified client could.
struct RawPeer {
  RawPeer(Harness& h, bool enet) {
    if (enet) t = std::make_unique<eng::EnetTransport>();
    else t = h.memory()->make_transport();
    t->connect("127.0.0.1", h.host_port(), {eng::MAX_FROM_HOST_BYTES, eng::MAX_FROM_CLIENT_BYTES});
  }
  void send(const Record& j, eng::Channel ch = eng::Channel::Reliable) {
    t->pump(0);
    for (auto& ev : t->take_events())
      if (ev.kind == eng::TransportEvent::Kind::Connected) link = ev.link;
    t->send(link, ch, eng::wire::encode(j));
    t->flush();
  }
  void hello() { send(eng::wire::make_hello(eng::wire::PROTOCOL_VERSION, "raw")); }
  std::unique_ptr<eng::Transport> t;
  eng::LinkId link = 1;
};

int calls_from(Instance& host, eng::PeerId not_from = 0) {
  int n = 0;
  for (const auto& c : target(host).calls) n += c.sender != not_from ? 1 : 0;
  return n;
}

TEST(HostileLinks, LinksThatNeverSayHelloTimeOutAndTakeNoPlayersPlace) {
  for (bool enet : {false, true}) {
    SCOPED_TRACE(enet ? "loopback ENet" : "memory transport");
    auto o = nettest::opts(enet);
    o.max_clients = 2;
    Harness h(o);
    Instance& host = h.add_host();
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int i = 0; i < 6; ++i) silent.push_back(std::make_unique<RawPeer>(h, enet));
    // They take part in the transport's own handshake, then say nothing.
    for (int f = 0; f < 10; ++f) {
      for (auto& s : silent) s->t->pump(1);
      h.frame();
    }
    // Both places are still free for players.
    Instance& c1 = h.add_client("c1");
    Instance& c2 = h.add_client("c2");
    ASSERT_TRUE(h.run_until_connected(120));
    EXPECT_EQ(host.net().peers().size(), 2u);
    // A third player finds the host full: the limit counts welcomed peers.
    Instance& c3 = h.add_client("c3");
    h.frames(20);
    EXPECT_NE(c3.net().status(), eng::ConnStatus::Connected);
    EXPECT_EQ(host.net().peers().size(), 2u);
    // The silent links are closed once the hello timeout has passed; the players stay.
    EXPECT_EQ(host.net().stats().hello_timeouts, 0);
    h.clock().advance(host.net().config().hello_timeout_sec);
    h.frames(2);
    EXPECT_EQ(host.net().stats().hello_timeouts, 6);
    EXPECT_EQ(host.net().peers().size(), 2u);
    EXPECT_EQ(c1.net().status(), eng::ConnStatus::Connected);
    EXPECT_EQ(c2.net().status(), eng::ConnStatus::Connected);
  }
}

TEST(HostileLinks, AFloodIsDroppedUnreadPastTheLinksBudgetAndHonestPeersAreStillHeard) {
  Harness h(nettest::opts(false));
  Instance& host = h.add_host();
  Instance& c1 = h.add_client("c1");
  ASSERT_TRUE(h.run_until_connected(60));
  RawPeer raw(h, false);
  raw.hello();
  h.frames(2);
  ASSERT_EQ(host.net().peers().size(), 2u);
  const int flood = 5000;
  for (int i = 0; i < flood; ++i)
    raw.send(eng::wire::make_rpc("A", "srv_ask", Record::array({i})), eng::Channel::Unreliable);
  c1.net().call_host(target(c1), "srv_ask", -1);
  h.frames(1);
  const int burst = int(host.net().config().link_message_burst);
  const int ran = calls_from(host, c1.net().unique_id());
  EXPECT_LE(ran, burst);
  EXPECT_GE(ran, burst - 2);
  EXPECT_GE(host.net().stats().over_budget, flood - burst);
  ASSERT_FALSE(target(host).calls.empty());
  bool heard_c1 = false;
  for (const auto& c : target(host).calls) heard_c1 = heard_c1 || c.sender == c1.net().unique_id();
  EXPECT_TRUE(heard_c1);
  // The budget fills again with time.
  target(host).calls.clear();
  h.clock().advance(1.0);
  raw.send(eng::wire::make_rpc("A", "srv_ask", Record::array({1})));
  h.frames(1);
  EXPECT_EQ(calls_from(host), 1);
}

TEST(HostileLinks, AnOperationWithARateOfItsOwnRunsAtMostThatOftenPerPeer) {
  Harness h(nettest::opts(false));
  Instance& host = h.add_host();
  Instance& c1 = h.add_client("c1");
  Instance& c2 = h.add_client("c2");
  ASSERT_TRUE(h.run_until_connected(60));
  for (int i = 0; i < 50; ++i) {
    c1.net().call_host(target(c1), "srv_rated");
    if (i < 3) c2.net().call_host(target(c2), "srv_rated");
  }
  h.frames(2);
  auto runs_of = [&](eng::PeerId p) {
    int n = 0;
    for (const auto& c : target(host).calls) n += c.sender == p ? 1 : 0;
    return n;
  };
  EXPECT_EQ(runs_of(c1.net().unique_id()), int(nettest::RATED_PER_SEC));
  EXPECT_EQ(runs_of(c2.net().unique_id()), 3) << "each peer has its own budget";
  // One second later, one second's worth again; the host's own calls are never limited.
  h.clock().advance(1.0);
  for (int i = 0; i < 50; ++i) c1.net().call_host(target(c1), "srv_rated");
  h.frames(2);
  EXPECT_EQ(runs_of(c1.net().unique_id()), 2 * int(nettest::RATED_PER_SEC));
  for (int i = 0; i < 50; ++i) host.net().call_host(target(host), "srv_rated");
  EXPECT_EQ(runs_of(0), 50);
}

TEST(HostileLinks, TheHostKnowsTheAddressEachPeerConnectsFrom) {
  for (bool enet : {false, true}) {
    SCOPED_TRACE(enet ? "loopback ENet" : "memory transport");
    Harness h(nettest::opts(enet));
    Instance& host = h.add_host();
    Instance& c1 = h.add_client("c1");
    ASSERT_TRUE(h.run_until_connected(120));
    EXPECT_EQ(host.net().peer_address(c1.net().unique_id()), enet ? "127.0.0.1" : "memory");
    EXPECT_EQ(host.net().peer_address(12345), "");
  }
}

TEST(HostileLinks, LinksFromOneAddressThatNeverSayHelloAndComeBackAtOnceLeaveRoomForANewcomer) {
  auto o = nettest::opts(true);
  o.connect_timeout_sec = 3.0;
  Harness h(o);
  Instance& host = h.add_host();
  // 48 links from 127.0.0.2 that never say hello; each is opened again the moment the host ends it.
  constexpr int CHURNING = 48;
  constexpr const char* FROM = "127.0.0.2";
  std::vector<std::unique_ptr<testsupport::RawClient>> silent;
  for (int i = 0; i < CHURNING; ++i) silent.push_back(std::make_unique<testsupport::RawClient>(h.host_port(), FROM));
  int reopened = 0;
  auto churn = [&] {
    for (auto& s : silent) {
      s->pump();
      if (s->closed()) {
        s = std::make_unique<testsupport::RawClient>(h.host_port(), FROM);
        ++reopened;
      }
    }
  };
  auto frames = [&](int n) {
    for (int f = 0; f < n; ++f) {
      churn();
      h.frame();
    }
  };
  // Past the hello timeout, so the first links have been closed and are back.
  frames(int(60 * (host.net().config().hello_timeout_sec + 0.5)));
  ASSERT_GT(reopened, 0);
  ASSERT_GT(host.net().stats().hello_timeouts, 0);
  // Someone at another address is welcomed within two seconds, while the links keep coming back.
  Instance& newcomer = h.add_client("newcomer");
  bool welcomed = false;
  for (int f = 0; f < 120 && !welcomed; ++f) {
    frames(1);
    welcomed = newcomer.net().status() == eng::ConnStatus::Connected;
  }
  EXPECT_TRUE(welcomed);
  EXPECT_EQ(host.net().peers().size(), 1u);
  EXPECT_EQ(host.net().peer_address(newcomer.net().unique_id()), "127.0.0.1");
}

TEST(HostileLinks, OneAddressMayHoldSixteenLinksWaitingForHello) {
  // A household, or a test, joins from one address: sixteen links may wait at once, the next is refused.
  auto o = nettest::opts(false);
  o.max_clients = eng::PENDING_LINKS_PER_ADDRESS + 1;
  Harness h(o);
  Instance& host = h.add_host();
  std::vector<std::unique_ptr<RawPeer>> waiting;
  for (int i = 0; i < eng::PENDING_LINKS_PER_ADDRESS; ++i) waiting.push_back(std::make_unique<RawPeer>(h, false));
  h.frames(2);
  EXPECT_EQ(host.net().stats().pending_refused, 0);
  waiting.push_back(std::make_unique<RawPeer>(h, false));
  h.frames(2);
  EXPECT_EQ(host.net().stats().pending_refused, 1);
  // Once they say hello they wait no longer, and the address has room again.
  for (int i = 0; i < eng::PENDING_LINKS_PER_ADDRESS; ++i) waiting[size_t(i)]->hello();
  h.frames(2);
  EXPECT_EQ(host.net().peers().size(), size_t(eng::PENDING_LINKS_PER_ADDRESS));
  Instance& c = h.add_client("c");
  EXPECT_TRUE(h.run_until_connected(60));
  EXPECT_EQ(c.net().status(), eng::ConnStatus::Connected);
}

}  // namespace
