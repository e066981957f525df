// A host and clients over real loopback ENet in one process: ids, limits, disconnects and ordering.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

#include "engine/net/enet_transport.hpp"
#include "engine/net/wire.hpp"
#include "net_test_nodes.hpp"

namespace {

using eng::ConnStatus;
using eng::Err;
using eng::PeerId;
using eng::testkit::Harness;
using eng::testkit::Instance;
using eng::Record;
using nettest::target;

// A UDP socket on a free loopback port that never answers.
struct SilentPort {
  // The port in the zeroed address is 0, so the system picks a free one and getsockname reads it
  // back. The socket stays open and unread for the object's lifetime: packets are taken in
  // silently, whereas a closed port could report an error to the sender.
  SilentPort() {
    fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~SilentPort() { ::close(fd); }
  int fd = -1;
  uint16_t port = 0;
};

TEST(EnetHarness, AHostAndThreeClientsConnectWithDistinctRandomIds) {
  Harness h(nettest::opts(true));
  Instance& host = h.add_host();
  ASSERT_NE(h.host_port(), 0);
  std::vector<PeerId> joined;
  // Connected before a client is added, so that no join can be missed.
  host.net().peer_connected.connect([&](PeerId id) { joined.push_back(id); });
  std::vector<Instance*> clients{&h.add_client("c1"), &h.add_client("c2"), &h.add_client("c3")};
  int connected_signals = 0;
  for (Instance* c : clients) c->net().connected_to_server.connect([&] { ++connected_signals; });
  ASSERT_TRUE(h.run_until_connected(300));
  // The host has the fixed id 1, which is why client ids must be greater.
  EXPECT_EQ(host.net().unique_id(), 1);
  EXPECT_TRUE(host.net().is_server());
  std::set<PeerId> ids;
  for (Instance* c : clients) {
    PeerId id = c->net().unique_id();
    EXPECT_GT(id, 1);
    EXPECT_FALSE(c->net().is_server());
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(connected_signals, 3);
  // The ids announced by the signal, those listed by the host and those the clients believe they
  // have must be the same set. Sets are compared because the joining order is not fixed.
  EXPECT_EQ(std::set<PeerId>(joined.begin(), joined.end()), ids);
  auto peers = host.net().peers();
  EXPECT_EQ(std::set<PeerId>(peers.begin(), peers.end()), ids);
  // Not handed out in joining order: ids are not player numbers.
  EXPECT_NE(*ids.begin(), 2);
}

TEST(EnetHarness, TheSeventeenthClientIsRefused) {
  Harness h(nettest::opts(true));
  h.add_host();
  std::vector<Instance*> clients;
  for (int i = 0; i < 16; ++i) clients.push_back(&h.add_client("c" + std::to_string(i)));
  // All 16 places must be taken before the extra client tries, otherwise it could win one of them.
  ASSERT_TRUE(h.run_until_connected(300));
  Instance& extra = h.add_client("c16");
  bool failed = false;
  extra.net().connection_failed.connect([&] { failed = true; });
  // The refusal has to reach the client as a failed connection, not leave it waiting, and must not
  // disturb the 16 already in.
  EXPECT_TRUE(h.run_until([&] { return failed; }, 300));
  EXPECT_EQ(extra.net().status(), ConnStatus::Disconnected);
  for (Instance* c : clients) EXPECT_EQ(c->net().status(), ConnStatus::Connected);
}

TEST(EnetHarness, AClosedHostReachesEveryClientAsServerDisconnected) {
  Harness h(nettest::opts(true));
  Instance& host = h.add_host();
  std::vector<Instance*> clients{&h.add_client("c1"), &h.add_client("c2"), &h.add_client("c3")};
  ASSERT_TRUE(h.run_until_connected(300));
  int lost = 0;
  for (Instance* c : clients) c->net().server_disconnected.connect([&] { ++lost; });
  host.net().close();
  // The close has to travel over the sockets, so frames must run before the clients hear of it.
  EXPECT_TRUE(h.run_until([&] { return lost == 3; }, 300));
  for (Instance* c : clients) EXPECT_EQ(c->net().status(), ConnStatus::Disconnected);
  EXPECT_EQ(host.net().status(), ConnStatus::Disconnected);
}

TEST(EnetHarness, AClientLeavingFiresPeerDisconnectedOnTheHost) {
  Harness h(nettest::opts(true));
  Instance& host = h.add_host();
  Instance& c1 = h.add_client("c1");
  Instance& c2 = h.add_client("c2");
  ASSERT_TRUE(h.run_until_connected(300));
  // Read while the client is still connected, to compare with what the host reports after it has
  // left.
  PeerId gone = c1.net().unique_id();
  std::vector<PeerId> left;
  host.net().peer_disconnected.connect([&](PeerId id) { left.push_back(id); });
  c1.net().close();
  EXPECT_TRUE(h.run_until([&] { return !left.empty(); }, 300));
  // One signal with the leaver's id, and the other client stays listed.
  EXPECT_EQ(left, std::vector<PeerId>{gone});
  EXPECT_EQ(host.net().peers(), std::vector<PeerId>{c2.net().unique_id()});
}

TEST(EnetHarness, ReliableCallsToDifferentObjectsArriveInTheOrderSent) {
  Harness h(nettest::opts(true));
  Instance& host = h.add_host();
  Instance& c1 = h.add_client("c1");
  ASSERT_TRUE(h.run_until_connected(300));
  c1.net().set_trace(true);
  // Interleaved across two objects, with a large message in the middle that ENet must fragment.
  std::vector<std::string> sent;
  // Even numbers go to "A" and odd ones to "B/C". The large message is number 20, so number 21,
  // small and meant for the other object, must wait until all its fragments are in.
  for (int i = 0; i < 40; ++i) {
    const char* path = i % 2 ? "B/C" : "A";
    if (i == 20) {
      host.net().rpc(target(host, path), "rpc_spawn", std::string(200000, 'x'));
      sent.push_back(std::string(path) + ":rpc_spawn");
    } else {
      host.net().rpc(target(host, path), "cli_note", i);
      sent.push_back(std::string(path) + ":cli_note");
    }
  }
  // Waiting on the count alone leaves the order open; the comparison below checks it, by path and
  // operation.
  ASSERT_TRUE(h.run_until([&] { return c1.net().trace().size() >= sent.size(); }, 300));
  std::vector<std::string> seen;
  for (const auto& t : c1.net().trace()) seen.push_back(t.path + ":" + t.op);
  EXPECT_EQ(seen, sent);
}

TEST(EnetHarness, ClientCallsReachTheHostWithTheirSenderAndDirectionRulesHold) {
  Harness h(nettest::opts(true));
  Instance& host = h.add_host();
  Instance& c1 = h.add_client("c1");
  ASSERT_TRUE(h.run_until_connected(300));
  c1.net().call_host(target(c1), "srv_ask", 1);
  c1.net().rpc(target(c1), "cli_note", 2);  // a client may not broadcast to peers
  h.frames(3);
  // Only the permitted call runs on the host. The broadcast is counted as wrong_direction there
  // and leaves no call on the target.
  ASSERT_EQ(target(host).ops(), std::vector<std::string>{"srv_ask"});
  EXPECT_EQ(target(host).calls[0].sender, c1.net().unique_id());
  EXPECT_EQ(host.net().stats().wrong_direction, 1);
}

TEST(EnetHarness, ATakenPortFailsSoTheNextOneCanBeTried) {
  Harness h(nettest::opts(true));
  Instance& first = h.add_host("first");
  uint16_t port = h.host_port();
  Instance& second = h.add_instance("second");
  // The first host still holds this port. The failure must leave the instance disconnected and
  // reusable, since the same object tries again with port 0, which lets the system choose.
  EXPECT_EQ(second.net().create_server(port, 16, "127.0.0.1"), Err::CantCreate);
  EXPECT_EQ(second.net().status(), ConnStatus::Disconnected);
  EXPECT_EQ(second.net().create_server(0, 16, "127.0.0.1"), Err::Ok);
  EXPECT_NE(second.net().local_port(), port);
  // An instance that is already serving refuses a second server, even on a free port.
  EXPECT_EQ(first.net().create_server(0, 16, "127.0.0.1"), Err::AlreadyInUse);
}

TEST(EnetHarness, ClientPortsOutsideTheRangeFailAtOnce) {
  Harness h(nettest::opts(true));
  Instance& c = h.add_instance("c");
  // The range has to be checked before the number is narrowed to 16 bits: 70000 would become 4464
  // and -1 would become 65535, both of which look like usable ports.
  for (int port : {0, -1, 65536, 70000}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(c.net().create_client("127.0.0.1", port), Err::InvalidParameter);
    EXPECT_EQ(c.net().status(), ConnStatus::Disconnected);
    EXPECT_FALSE(c.net().has_peer());
  }
}

TEST(EnetHarness, AConnectionNobodyAnswersFailsAfterTheConfiguredTimeout) {
  // Declared before the harness so that it is destroyed after it and the port stays silent
  // throughout.
  SilentPort silent;
  Harness h(nettest::opts(true));
  Instance& c = h.add_instance("c");
  c.net().config().connect_timeout_sec = 0.25;
  bool failed = false;
  c.net().connection_failed.connect([&] { failed = true; });
  ASSERT_EQ(c.net().create_client("127.0.0.1", silent.port), Err::Ok);
  EXPECT_EQ(c.net().status(), ConnStatus::Connecting);
  // Ten frames fall short of the 0.25 s limit, so a failure this early would mean the configured
  // timeout was ignored.
  h.frames(10);
  EXPECT_FALSE(failed);
  // The timeout runs on the instance's clock, so it comes after a fixed number of frames.
  EXPECT_TRUE(h.run_until([&] { return failed; }, 10));
  EXPECT_EQ(c.net().status(), ConnStatus::Disconnected);
}

TEST(EnetHarness, IdsAreNeverReusedWhileTheHostRuns) {
  Harness h(nettest::opts(true));
  Instance& host = h.add_host();
  std::set<PeerId> seen;
  for (int round = 0; round < 4; ++round) {
    Instance& c = h.add_client("r" + std::to_string(round));
    ASSERT_TRUE(h.run_until_connected(300));
    // The insert reports false for an id seen in an earlier round.
    EXPECT_TRUE(seen.insert(c.net().unique_id()).second);
    c.net().close();
    // The host must have let the old client go before the next one joins, as only then would its
    // id be free to hand out again.
    h.run_until([&] { return host.net().peers().empty(); }, 300);
  }
}

}  // namespace

namespace {

// The two directions have different size limits, so one payload size cannot test both. The host's
// message is 3 MiB, between the two limits; the client's text alone fills its limit, and the call
// around it pushes it over.
TEST(EnetHarness, TheHostMaySendMoreThanItAcceptsButAClientMayNot) {
  Harness h(nettest::opts(true));
  Instance& host = h.add_host();
  Instance& c1 = h.add_client("c1");
  ASSERT_TRUE(h.run_until_connected(300));
  // Larger than the 1 MiB a host accepts, within the 8 MiB a client accepts.
  const std::string big(3 * 1024 * 1024, 'd');
  host.net().rpc_to(c1.net().unique_id(), target(host), "rpc_spawn", big);
  ASSERT_TRUE(h.run_until([&] { return !target(c1).calls.empty(); }, 300));
  EXPECT_EQ(target(c1).calls[0].args[0].get<std::string>().size(), big.size());
  // An honest client refuses to send what the host would drop.
  c1.net().call_host(target(c1), "srv_ask", 1, std::string(eng::MAX_FROM_CLIENT_BYTES, 'c'));
  h.frames(3);
  EXPECT_TRUE(target(host).calls.empty());
  // The refusal happens at the sender, which logs it, so nothing arrives at the host.
  EXPECT_TRUE(c1.ctx->log().contains("larger than a message may be"));
}

TEST(EnetHarness, ENetItselfDropsAnOversizedPacketFromAClient) {
  Harness h(nettest::opts(true));
  Instance& host = h.add_host();
  // A modified client with a larger send cap than the engine's.
  eng::EnetTransport raw;
  // The first limit is what this end accepts, the second what it may send: four times the engine's
  // cap for clients, so the large packet really leaves.
  ASSERT_EQ(raw.connect("127.0.0.1", h.host_port(), {eng::MAX_FROM_HOST_BYTES, 4 * eng::MAX_FROM_CLIENT_BYTES}),
            eng::Err::Ok);
  eng::LinkId link = 0;
  // The harness does not drive this bare transport. It is pumped by hand in turn with the harness
  // frames, because both ends run in this one thread and each needs the other to move on. Link 0
  // means not connected yet.
  for (int i = 0; i < 300 && !link; ++i) {
    raw.pump(1);
    for (auto& ev : raw.take_events())
      if (ev.kind == eng::TransportEvent::Kind::Connected) link = ev.link;
    h.frame();
  }
  ASSERT_NE(link, 0u);
  // The host lists a peer only after this greeting, so it has to go out and be accepted before the
  // calls below can count as coming from a client.
  raw.send(link, eng::Channel::Reliable, eng::wire::encode(eng::wire::make_hello(eng::wire::PROTOCOL_VERSION, "raw")));
  raw.flush();
  ASSERT_TRUE(h.run_until([&] { return host.net().peers().size() == 1; }, 300));
  // 2 MiB of text is over the 1 MiB a host accepts and under the 4 MiB this transport may send.
  raw.send(link, eng::Channel::Unreliable,
           eng::wire::encode(eng::wire::make_rpc("A", "srv_ask", Record::array({1, std::string(2 << 20, 'x')}))));
  // A small one after it, on the same unsequenced channel, still gets through.
  raw.send(link, eng::Channel::Unreliable, eng::wire::encode(eng::wire::make_rpc("A", "srv_ask", Record::array({2}))));
  raw.flush();
  h.run_until([&] { return !target(host).calls.empty(); }, 100);
  raw.pump(1);
  // Extra frames after the small call has arrived, so that a large one that was merely late would
  // still show up and break the count.
  h.frames(10);
  ASSERT_EQ(target(host).calls.size(), 1u);
  EXPECT_EQ(target(host).calls[0].args[0], 2);
  EXPECT_EQ(host.net().stats().oversize, 0);  // never reached the network layer
}

}  // namespace

namespace {

TEST(EnetHarness, AJoinBurstFollowsTheWelcomeInOrderAndReachesTheScreenMadeOnConnecting) {
  Harness h(nettest::opts(true));
  Instance& host = h.add_host();
  host.net().peer_connected.connect([&](PeerId id) {
    // Everything sent here follows the welcome on the one ordered stream.
    host.net().rpc_to(id, target(host), "cli_note", 1);
    host.net().rpc_to(id, target(host, "B/C"), "rpc_spawn", std::string("Player_1"));
    host.net().rpc_to(id, target(host), "cli_note", 2);
  });
  Instance& c1 = h.add_client("c1");
  std::vector<std::string> order;
  c1.net().connected_to_server.connect([&] {
    order.push_back("connected");
    // As the lobby does: the world screen exists synchronously, before the burst is dispatched.
    c1.tree().change_screen_now(nettest::make_screen(*c1.ctx));
  });
  // Both calls to "A" are awaited. The spawn for "B/C" was sent between them on the same ordered
  // stream, so it must be there by then and needs no wait of its own.
  ASSERT_TRUE(h.run_until([&] { return target(c1).calls.size() == 2; }, 300));
  for (const auto& c : target(c1).calls) order.push_back(c.op + std::to_string(c.args[0].get<int>()));
  ASSERT_EQ(target(c1, "B/C").calls.size(), 1u);
  EXPECT_EQ(order, (std::vector<std::string>{"connected", "cli_note1", "cli_note2"}));
}

}  // namespace
