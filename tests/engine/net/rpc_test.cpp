// Remote calls over the in-memory transport: the direction and owner rules, decoding, defaults and senders.
#include <gtest/gtest.h>

#include "engine/net/memory_transport.hpp"
#include "engine/net/wire.hpp"
#include "net_test_nodes.hpp"

namespace {

using eng::PeerId;
using eng::Record;
using eng::testkit::Harness;
using eng::testkit::Instance;
using nettest::target;

// Checks which remote calls run, on which instance, with what sender and arguments. The fixture
// joins a host and two clients over the in-memory transport; a call leaves one instance, crosses
// during the following frames and is judged by what the target nodes recorded and by the
// receiver's drop counters. Tests with hostile input add a hand-driven connection that skips the
// client code and its checks. Tests about loss and order put rules on the memory hub before
// sending. The last test needs no network and works on a registry alone.
struct RpcTest : ::testing::Test {
  Harness h{nettest::opts(false)};
  Instance& host = h.add_host();
  Instance& c1 = h.add_client("c1");
  Instance& c2 = h.add_client("c2");
  void SetUp() override { ASSERT_TRUE(h.run_until_connected(60)); }
};

// A connection that speaks raw bytes to the host, as a modified client could.
struct RawPeer {
  explicit RawPeer(Harness& h) : t(h.memory()->make_transport()) {
    // The sending cap is four times what the host accepts, so an oversized message gets past this
    // side's own check and it is the host's cap that is tested.
    t->connect("mem", h.host_port(), {eng::MAX_FROM_HOST_BYTES, eng::MAX_FROM_CLIENT_BYTES * 4});
  }
  void send(const Record& j, eng::Channel ch = eng::Channel::Reliable) { send_bytes(eng::wire::encode(j), ch); }
  void send_bytes(const std::vector<uint8_t>& b, eng::Channel ch = eng::Channel::Reliable) {
    // The link id comes from the Connected event, so pending events are read before every send;
    // events of other kinds are discarded here.
    t->pump(0);
    for (auto& ev : t->take_events())
      if (ev.kind == eng::TransportEvent::Kind::Connected) link = ev.link;
    t->send(link, ch, b);
  }
  std::unique_ptr<eng::Transport> t;
  eng::LinkId link = 1;
};

TEST_F(RpcTest, DirectionOwnerAndPrefixRulesDecideWhatRuns) {
  const PeerId id1 = c1.net().unique_id();
  const PeerId id2 = c2.net().unique_id();
  struct Row {
    const char* name;
    const char* op;
    bool from_host;         // else c1 sends to the host
    PeerId owner;           // of the target object on every peer (0: unchanged, the host)
    bool accepted;
  };
  const Row rows[] = {
      {"srv_ from a client runs on the host", "srv_ask", false, 0, true},
      {"srv_ arriving at a client is dropped", "srv_ask", true, 0, false},
      {"cli_ from the host runs on a client", "cli_note", true, 0, true},
      {"cli_ sent by a client is dropped", "cli_note", false, 0, false},
      {"rpc_ from the host runs on a client", "rpc_spawn", true, 0, true},
      {"rpc_ sent by a client is dropped", "rpc_spawn", false, 0, false},
      {"owner-only srv_ from the owner runs", "srv_owned", false, id1, true},
      {"owner-only srv_ from another client is dropped", "srv_owned", false, id2, false},
      {"owner-only cli_ from the host on its own object runs", "cli_owned", true, 0, true},
      {"owner-only cli_ from the host on a client's object is dropped", "cli_owned", true, id1, false},
      {"an unprefixed name never runs remotely", "odd_name", true, 0, false},
      {"an unprefixed name never runs remotely, other way", "odd_name", false, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    for (Instance* i : {&host, &c1, &c2}) {
      // Records and ownership carry over between rows, so both are reset on all three instances.
      // Sender and receiver then agree on the owner, and a rejected row fails by the rule it
      // names.
      target(*i).calls.clear();
      target(*i).set_owner_peer(r.owner ? r.owner : eng::SERVER_PEER);
    }
    Instance& from = r.from_host ? host : c1;
    Instance& to = r.from_host ? c1 : host;
    const std::string op = r.op;
    // The argument must fit the operation's signature, or the call would be stopped for its shape
    // instead of its direction. The owner-only operations take none, and "srv_ask" gets its other
    // two from defaults.
    bool needs_int = op == "cli_note" || op == "odd_name" || op == "srv_ask";
    if (op == "rpc_spawn") from.net().rpc_to(r.from_host ? id1 : 1, target(from), op, std::string("x"));
    else if (needs_int) from.net().rpc_to(r.from_host ? id1 : 1, target(from), op, 3);
    else from.net().rpc_to(r.from_host ? id1 : 1, target(from), op);
    int before = to.net().stats().total();
    h.frames(2);
    EXPECT_EQ(target(to).calls.size(), r.accepted ? 1u : 0u);
    // A refused call must raise the receiver's total by exactly one, so a message that merely got
    // lost would not pass as a refusal.
    EXPECT_EQ(to.net().stats().total() - before, r.accepted ? 0 : 1);
    if (r.accepted && !target(to).calls.empty())
      EXPECT_EQ(target(to).calls[0].sender, r.from_host ? eng::SERVER_PEER : id1);
  }
}

TEST_F(RpcTest, SenderIsZeroForDirectCallsOwnIdForLocalRunsAndTheTransportsSenderInDispatch) {
  target(host).calls.clear();
  // No frame is run before the checks: on the host this call goes straight to the handler.
  host.net().call_host(target(host), "srv_ask", 1);  // the host calls its own handler directly
  ASSERT_EQ(target(host).calls.size(), 1u);
  EXPECT_EQ(target(host).calls[0].sender, 0);

  // The same call on a client runs nothing there; it only reaches the host's handler once frames
  // have passed.
  c1.net().call_host(target(c1), "srv_ask", 2);
  EXPECT_TRUE(target(c1).calls.empty());
  h.frames(2);
  ASSERT_EQ(target(host).calls.size(), 2u);
  EXPECT_EQ(target(host).calls[1].sender, c1.net().unique_id());

  host.net().rpc(target(host), "cli_local", 5);  // call-local: runs here first, as the host
  // Unlike the direct call above, a local run through rpc() counts as sent by the host, so the
  // sender is 1 and not 0.
  ASSERT_EQ(target(host).calls.size(), 3u);
  EXPECT_EQ(target(host).calls[2].sender, 1);
  // The sender is back at 0 after the handler returns; a value left behind would make a later
  // direct call look like a remote one.
  EXPECT_EQ(host.net().rpc_sender(), 0);
  h.frames(2);
  for (Instance* c : {&c1, &c2}) {
    // One record each also proves that c1's earlier "srv_ask" never ran on c1.
    ASSERT_EQ(target(*c).calls.size(), 1u);
    EXPECT_EQ(target(*c).calls[0].sender, 1);
  }
}

TEST_F(RpcTest, TrailingDefaultsFillMissingArguments) {
  // The defaults belong to the last parameters: one argument takes both "dflt" and 7, two
  // arguments take only the 7, and three take neither.
  c1.net().call_host(target(c1), "srv_ask", 4);
  c1.net().call_host(target(c1), "srv_ask", 4, "given");
  c1.net().call_host(target(c1), "srv_ask", 4, "given", 9);
  h.frames(2);
  auto& calls = target(host).calls;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].args, Record::parse(R"([4, "dflt", 7])"));
  EXPECT_EQ(calls[1].args, Record::parse(R"([4, "given", 7])"));
  EXPECT_EQ(calls[2].args, Record::parse(R"([4, "given", 9])"));
}

TEST_F(RpcTest, EveryArgumentTypeArrivesAsSentAndTheLocalRunDecodesTheSameBytes) {
  Record meta = Record::parse(R"({"box": {"slots": [1, 2, {"z": 0.5}], "uuid": "u"}, "a": null})");
  // The second number, 1 << 40, does not fit in 32 bits, so a 64-bit argument cut short on the way
  // would show. The fractions are exact in binary, which lets the test compare with plain
  // equality.
  c1.net().rpc_to(1, target(c1), "srv_types", 7, int64_t(1) << 40, 2.5, true, std::string("héllo"), eng::Vec2{1.5, -2},
                  eng::Vec2i{-3, 4}, meta, std::vector<int>{1, 2, 3});
  // Call-local to oneself runs here; the copy decoded from bytes matches what the host gets.
  c1.net().rpc_to(c1.net().unique_id(), target(c1), "srv_types", 7, int64_t(1) << 40, 2.5, true,
                  std::string("héllo"), eng::Vec2{1.5, -2}, eng::Vec2i{-3, 4}, meta, std::vector<int>{1, 2, 3});
  h.frames(2);
  ASSERT_EQ(target(host).calls.size(), 1u);
  ASSERT_EQ(target(c1).calls.size(), 1u);
  Record expect = Record::array({7, int64_t(1) << 40, 2.5, true, "héllo", Record::array({1.5, -2.0}),
                                 Record::array({-3, 4}), meta, Record::array({1, 2, 3})});
  EXPECT_EQ(target(host).calls[0].args, expect);
  EXPECT_EQ(target(c1).calls[0].args, expect);
  EXPECT_EQ(target(c1).calls[0].sender, c1.net().unique_id());
  // The text is compared as well because "box" stands before "a" in the source; a container that
  // sorted its keys would turn them round.
  EXPECT_EQ(target(host).calls[0].args[7].dump(), meta.dump());  // key order kept
}

TEST_F(RpcTest, CallablesAndConstHandlersBindLikeMethods) {
  host.net().rpc(target(host), "cli_words", std::vector<std::string>{"a", "b"});
  host.net().rpc(target(host, "B/C"), "cli_peek", 4);
  h.frames(2);
  // Both operations are call-local, so the host is checked along with the clients. The list passed
  // to "cli_words" is recorded as the list itself, without an outer array.
  for (Instance* i : {&host, &c1, &c2}) {
    ASSERT_EQ(target(*i).ops(), std::vector<std::string>{"cli_words"});
    EXPECT_EQ(target(*i).calls[0].args, Record::parse(R"(["a", "b"])"));
    EXPECT_EQ(target(*i, "B/C").peeked, std::vector<int>{4});
  }
}

// A node made of parts, each binding its operations through RpcPart without knowing the node's class.
struct PartsHolder : eng::Node {
  using Node::Node;
  // The part has no link to its node or to the network; the table finds it through the accessor
  // given at binding.
  struct Counter {
    std::vector<Record> got;
    void cli_count(int a, int b) { got.push_back(Record::array({a, b})); }
  };
  Counter first, second;
  // The harness options register only Target, so this class registers itself when a node enters
  // the tree, which is before the test sends anything.
  void enter_tree() override { ctx().net().register_rpcs<PartsHolder>(); }
  static void bind_rpcs(eng::RpcTable<PartsHolder>& t) {
    const eng::RpcSpec spec{eng::RpcMode::AnyPeer, false, eng::Transfer::Reliable};
    // The accessor is applied to the node a call arrived at, so the same table serves every
    // holder. The cast relies on the table being the one for PartsHolder.
    eng::RpcPart<Counter> a(t, [](eng::Node& n) -> Counter& { return static_cast<PartsHolder&>(n).first; });
    // The trailing 9 is the default for b, so a call with only 1 is recorded as [1, 9].
    a.bind("cli_first", spec, &Counter::cli_count, 9);
    eng::RpcPart<Counter> b(t, [](eng::Node& n) -> Counter& { return static_cast<PartsHolder&>(n).second; });
    // The lambda turns one argument into two: 4 becomes [4, -4]. It lands in the second part
    // although both parts have the same type.
    b.bind_call<int>("cli_second", spec, [](Counter& c, int v) { c.cli_count(v, -v); });
  }
};

TEST_F(RpcTest, APartsOperationsReachThatPartOfTheNodeTheCallArrivedAt) {
  // The holder needs the same name on every instance, because a call finds its receiver by path.
  for (Instance* i : {&host, &c1, &c2}) i->screen()->add(std::make_unique<PartsHolder>("Parts"));
  auto parts = [](Instance& i) -> PartsHolder& { return *dynamic_cast<PartsHolder*>(i.screen()->find("Parts")); };
  host.net().rpc(parts(host), "cli_first", 1);
  host.net().rpc(parts(host), "cli_first", 2, 3);
  host.net().rpc(parts(host), "cli_second", 4);
  // The text does not fit an int parameter, so this call must leave no third entry in the first
  // part.
  host.net().rpc(parts(host), "cli_first", std::string("not a number"));
  h.frames(2);
  for (Instance* i : {&c1, &c2}) {
    SCOPED_TRACE(i->tag);
    EXPECT_EQ(parts(*i).first.got, (std::vector<Record>{Record::parse("[1, 9]"), Record::parse("[2, 3]")}));
    EXPECT_EQ(parts(*i).second.got, std::vector<Record>{Record::parse("[4, -4]")});
  }
  EXPECT_TRUE(parts(host).first.got.empty()) << "not call-local";
}

TEST_F(RpcTest, MalformedOrMistypedMessagesAreDroppedBeforeAnyHandler) {
  RawPeer raw(h);
  // The connection has to be welcomed first; without that, every row would be refused for its
  // state and none for its content. The three peers are the two clients and this one.
  raw.send(eng::wire::make_hello(eng::wire::PROTOCOL_VERSION, "raw"));
  h.frames(2);
  ASSERT_EQ(host.net().peers().size(), 3u);
  auto rpc = [](const char* path, const char* op, Record args) { return eng::wire::make_rpc(path, op, std::move(args)); };
  Record nested = Record::array();
  // Forty wraps around an empty array make 41 levels, and the argument list and the envelope add
  // more.
  for (int i = 0; i < 40; ++i) nested = Record::array({nested});
  const std::pair<const char*, Record> rows[] = {
      {"wrong type for an int", rpc("A", "srv_ask", Record::array({"seven"}))},
      {"a real with a fraction for an int", rpc("A", "srv_ask", Record::array({1.5}))},
      {"an int beyond 32 bits", rpc("A", "srv_ask", Record::array({int64_t(1) << 33}))},
      {"too many arguments", rpc("A", "srv_ask", Record::array({1, "x", 2, 3}))},
      {"missing required argument", rpc("A", "srv_ask", Record::array())},
      {"wrong vector shape", rpc("A", "srv_types", Record::parse(R"([1,1,1.0,true,"s",[1],[1,2],{},[]])"))},
      {"bool given as int", rpc("A", "srv_types", Record::parse(R"([1,1,1.0,1,"s",[1,2],[1,2],{},[]])"))},
      {"unknown operation", rpc("A", "srv_nothing", Record::array())},
      {"unknown path", rpc("Nope", "srv_ask", Record::array({1}))},
      {"path leaving the screen", rpc("../Screen/A", "srv_ask", Record::array({1}))},
      {"path with an empty segment", rpc("B//C", "srv_ask", Record::array({1}))},
      {"a sender field belongs to no envelope", Record::parse(R"([1, "A", "srv_ask", [1], 1])")},
      {"arguments not an array", Record::parse(R"([1, "A", "srv_ask", {"a": 1}])")},
      {"unknown kind", Record::parse(R"([9, "A", "srv_ask", [1]])")},
      {"a second hello", eng::wire::make_hello(1, "again")},
      {"a welcome from a client", eng::wire::make_welcome(5, 1)},
      {"nested deeper than the cap", rpc("A", "srv_types", Record::array({nested}))},
      {"not an array", Record("text")},
  };
  for (const auto& [name, msg] : rows) {
    SCOPED_TRACE(name);
    // The total covers all drop reasons, so a row asserts that its message was refused once, not
    // which counter took it.
    int before = host.net().stats().total();
    raw.send(msg);
    h.frames(1);
    EXPECT_TRUE(target(host).calls.empty());
    // The nested target is checked too, since a lenient reading of "B//C" would land there.
    EXPECT_EQ(target(host, "B/C").calls.size(), 0u);
    EXPECT_EQ(host.net().stats().total() - before, 1);
  }
  // The same connection still gets a well-formed call through, acting as itself.
  raw.send(rpc("B/C", "srv_ask", Record::array({1})));
  // Refusing all those messages must not have closed the link, and the sender must not be the
  // host's id.
  h.frames(1);
  ASSERT_EQ(target(host, "B/C").calls.size(), 1u);
  EXPECT_NE(target(host, "B/C").calls[0].sender, 1);
}

TEST_F(RpcTest, RawBytesThatAreNotMessagePackOrTooLargeAreDropped) {
  RawPeer raw(h);
  raw.send(eng::wire::make_hello(eng::wire::PROTOCOL_VERSION, "raw"));
  h.frames(2);
  // This is a copy, so the counts stay as they were while the host's own statistics move on.
  const auto before = host.net().stats();
  raw.send_bytes({0xc1});                       // never-used type byte
  raw.send_bytes({0xc4, 0x01, 0x00});           // binary
  raw.send_bytes({0x94, 0x01});                 // array that ends early
  // Over the 1 MiB cap for messages from clients: the transport refuses it before decoding.
  raw.send(eng::wire::make_rpc("A", "srv_ask", Record::array({1, std::string(eng::MAX_FROM_CLIENT_BYTES, 'x')})));
  h.frames(1);
  // Four bad messages were sent but only three count as malformed: the oversized one never got as
  // far as decoding.
  EXPECT_EQ(host.net().stats().malformed - before.malformed, 3);
  EXPECT_TRUE(target(host).calls.empty());
  // Just under the cap still arrives.
  raw.send(eng::wire::make_rpc("A", "srv_ask", Record::array({1, std::string(eng::MAX_FROM_CLIENT_BYTES - 64, 'x')})));
  // The 64 bytes left free hold the rest of the envelope around the long text. The delivery also
  // shows that the link outlived the refusals.
  h.frames(1);
  EXPECT_EQ(target(host).calls.size(), 1u);
}

TEST_F(RpcTest, AClientCannotMakeTheHostSeeAnotherSender) {
  // The pickup names peer 1 as the taker; over the network the taker is still the sender.
  c1.net().call_host(target(c1), "srv_pickup", 12, 1);
  // The forged 1 does arrive as an argument, but the handler looks at it only when the sender is
  // 0, which a call from the network never has here.
  h.frames(2);
  ASSERT_EQ(target(host).calls.size(), 1u);
  EXPECT_EQ(target(host).calls[0].sender, c1.net().unique_id());
  // On the host a direct call takes the named peer.
  host.net().call_host(target(host), "srv_pickup", 13, 1);
  EXPECT_EQ(target(host).calls.back().sender, 1);
}

TEST_F(RpcTest, BeforeTheWelcomeTheHostAnswersNothingButHello) {
  // This connection skips the hello on purpose. The call itself is well formed and would run for a
  // welcomed peer, so only the missing hello can stop it.
  RawPeer raw(h);
  raw.send(eng::wire::make_rpc("A", "srv_ask", Record::array({1})));
  h.frames(2);
  EXPECT_TRUE(target(host).calls.empty());
  EXPECT_EQ(host.net().stats().wrong_state, 1);
  EXPECT_EQ(host.net().peers().size(), 2u);
}

TEST_F(RpcTest, AVersionMismatchIsRefused) {
  RawPeer raw(h);
  // Only the version differs from a valid hello, so nothing else can explain why the peer count
  // stays at the two clients.
  raw.send(eng::wire::make_hello(eng::wire::PROTOCOL_VERSION + 1, "future"));
  h.frames(2);
  EXPECT_EQ(host.net().peers().size(), 2u);
}

TEST_F(RpcTest, CallsThatDoNotMatchTheirRegistrationAreNotSent) {
  // The first call fails on its argument and the second on its name. Both are stopped on the
  // calling side, which is why the messages are looked for in c1's log.
  c1.net().call_host(target(c1), "srv_ask", std::string("not an int"));
  c1.net().call_host(target(c1), "srv_missing");
  h.frames(2);
  EXPECT_TRUE(target(host).calls.empty());
  EXPECT_TRUE(c1.ctx->log().contains("do not match"));
  EXPECT_TRUE(c1.ctx->log().contains("not registered"));
}

TEST_F(RpcTest, AnUnreliableCallDroppedInTransitIsNotRepeated) {
  // The rule reads the operation's name out of the packet, so other traffic between the instances
  // cannot use up its single drop.
  h.memory()->add_rule({[](const eng::MemoryPacket& p) { return eng::wire::rpc_op_of(*p.data) == "cli_fast"; },
                        eng::MemoryRule::Action::Drop, 0, 1});
  host.net().rpc(target(host), "cli_fast", 1);
  host.net().rpc(target(host), "cli_fast", 2);
  h.frames(3);
  // One of the two copies of the first call was dropped (the rule takes one packet).
  int total = int(target(c1).calls.size() + target(c2).calls.size());
  // Two calls to two clients make four packets, and one is lost. The sum is used because the test
  // does not fix which client misses out.
  EXPECT_EQ(total, 3);
  EXPECT_EQ(h.memory()->dropped(), 1);
}

TEST_F(RpcTest, ADelayRuleHoldsAPacketForThatManyFrames) {
  host.net().rpc_to(c1.net().unique_id(), target(host), "cli_note", 1);
  h.frame();
  ASSERT_EQ(target(c1).calls.size(), 1u);  // unheld: read in the next frame
  // The predicate takes whatever packet comes first, so the rule is added only after the first
  // call has arrived.
  h.memory()->add_rule({[](const eng::MemoryPacket&) { return true; }, eng::MemoryRule::Action::Delay, 2, 1});
  host.net().rpc_to(c1.net().unique_id(), target(host), "cli_note", 2);
  // Normal delivery takes one frame and the delay adds two, so after two frames the count is
  // unchanged and the third brings the call.
  h.frames(2);
  EXPECT_EQ(target(c1).calls.size(), 1u);
  h.frame();
  EXPECT_EQ(target(c1).calls.size(), 2u);
}

TEST_F(RpcTest, DelayedReliableCallsKeepTheirOrderAcrossObjects) {
  // Tracing has to be on before the calls are sent, as the order is read from the trace and not
  // from the separate targets.
  for (Instance* i : {&host, &c1, &c2}) i->net().set_trace(true);
  bool first = true;
  // The flag falls at the first packet looked at, whether it matched or not, so no later packet
  // can be held. It is captured by reference and must outlive the frames run below.
  h.memory()->add_rule({[&](const eng::MemoryPacket& p) {
                          bool hit = first && p.channel == eng::Channel::Reliable;
                          first = false;
                          return hit;
                        },
                        eng::MemoryRule::Action::Delay, 3, 1});
  host.net().rpc(target(host, "A"), "cli_note", 1);
  host.net().rpc(target(host, "B/C"), "cli_note", 2);
  host.net().rpc(target(host, "A"), "rpc_spawn", std::string("x"));
  // Six frames outlast the three-frame delay. On the held link the two later calls must wait
  // behind the first, although one of them is for another object.
  h.frames(6);
  for (Instance* c : {&c1, &c2}) {
    std::vector<std::string> seen;
    for (const auto& t : c->net().trace())
      if (t.dir == eng::RpcTraceEntry::Dir::In) seen.push_back(t.path + ":" + t.op);
    EXPECT_EQ(seen, (std::vector<std::string>{"A:cli_note", "B/C:cli_note", "A:rpc_spawn"}));
  }
}

// Two bindings of one name are a wiring fault found when the class is first registered, not a silent
// replacement of the first handler.
struct TwiceBound : eng::Node {
  TwiceBound() : eng::Node("TwiceBound") {}
  void first(int) {}
  void second(int) {}
  static void bind_rpcs(eng::RpcTable<TwiceBound>& t) {
    // The two handlers have the same signature, so the repeated name is the only conflict between
    // the bindings.
    t.bind("srv_poke", {}, &TwiceBound::first);
    t.bind("srv_poke", {}, &TwiceBound::second);
  }
};

TEST(RpcRegistry, AnOperationRegisteredTwiceIsAnErrorAtRegistration) {
  // The registry is used without a harness, because building the table is what runs the bindings
  // and raises the error.
  eng::RpcRegistry registry;
  EXPECT_THROW(registry.table<TwiceBound>(), std::logic_error);
  // Nothing half-built stays behind: asking again fails again rather than handing out a partial table.
  EXPECT_THROW(registry.table<TwiceBound>(), std::logic_error);
  TwiceBound node;
  // A lookup after the failure finds nothing, not even the first handler, which was bound before
  // the error.
  EXPECT_EQ(registry.find(node, "srv_poke"), nullptr);
}

}  // namespace
