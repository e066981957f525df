// Objects with remote operations, shared by the network tests.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/net/replicator.hpp"
#include "engine/testing/harness.hpp"

namespace nettest {

using eng::Record;
using eng::RpcMode;
using eng::Transfer;

// Supplies the network tests with nodes whose remote operations write down what reached them.
// Every harness built from the shared options registers the operations at boot and gets the same
// screen, so a path names matching objects on each instance. A test calls an operation on one
// instance, runs frames, then reads the recorded name, sender and arguments on another. Records
// pile up until a test clears them.
struct Call {
  std::string op;
  eng::PeerId sender;
  Record args;
};

// "srv_rated" has a rate of its own, per peer and second.
inline constexpr double RATED_PER_SEC = 5;

// Records every handler run with its sender and decoded arguments.
struct Target : eng::Node {
  using Node::Node;
  // Some names share a handler, and the handler writes its own name: "cli_fast" and "odd_name" are
  // recorded as "cli_note", and "srv_rated" as "srv_owned".
  static void bind_rpcs(eng::RpcTable<Target>& t) {
    t.bind("cli_note", {RpcMode::AnyPeer, false, Transfer::Reliable}, &Target::cli_note);
    t.bind("cli_local", {RpcMode::AnyPeer, true, Transfer::Reliable}, &Target::cli_local);
    t.bind("rpc_spawn", {RpcMode::AnyPeer, true, Transfer::Reliable}, &Target::rpc_spawn);
    t.bind("cli_fast", {RpcMode::AnyPeer, false, Transfer::Unreliable}, &Target::cli_note);
    t.bind("cli_owned", {RpcMode::OwnerOnly, false, Transfer::Reliable}, &Target::cli_owned);
    // The values after the handler fill missing trailing arguments, so a call with only 4 is
    // recorded as [4, "dflt", 7].
    t.bind("srv_ask", {RpcMode::AnyPeer, false, Transfer::Reliable}, &Target::srv_ask, std::string("dflt"), 7);
    t.bind("srv_owned", {RpcMode::OwnerOnly, false, Transfer::Reliable}, &Target::srv_owned);
    t.bind("srv_pickup", {RpcMode::AnyPeer, false, Transfer::Unreliable}, &Target::srv_pickup, -1);
    t.bind("srv_types", {RpcMode::AnyPeer, true, Transfer::Reliable}, &Target::srv_types);
    t.bind("odd_name", {RpcMode::AnyPeer, true, Transfer::Reliable}, &Target::cli_note);
    t.bind_call<std::vector<std::string>>("cli_words", {RpcMode::AnyPeer, true, Transfer::Reliable},
                                          [](Target& self, const std::vector<std::string>& w) {
                                            self.calls.push_back({"cli_words", self.sender(), Record(w)});
                                          });
    t.bind("cli_peek", {RpcMode::AnyPeer, true, Transfer::Reliable}, &Target::cli_peek);
    t.bind("srv_rated", {RpcMode::AnyPeer, false, Transfer::Reliable, RATED_PER_SEC}, &Target::srv_owned);
  }
  // Being const, this handler can only write to a mutable list; its runs do not appear in calls or
  // ops().
  void cli_peek(int v) const { peeked.push_back(v); }
  mutable std::vector<int> peeked;
  // Meaningful only while a handler runs. It is 0 when the host called its own handler directly.
  eng::PeerId sender() { return ctx().net().rpc_sender(); }
  void cli_note(int v) { calls.push_back({"cli_note", sender(), Record::array({v})}); }
  void cli_local(int v) { calls.push_back({"cli_local", sender(), Record::array({v})}); }
  void rpc_spawn(const std::string& s) { calls.push_back({"rpc_spawn", sender(), Record::array({s})}); }
  void cli_owned() { calls.push_back({"cli_owned", sender(), Record::array()}); }
  void srv_ask(int a, const std::string& b, int c) { calls.push_back({"srv_ask", sender(), Record::array({a, b, c})}); }
  void srv_owned() { calls.push_back({"srv_owned", sender(), Record::array()}); }
  void srv_pickup(int pid, int by_peer_id) {
    // The taker is the sender; a peer id in the arguments counts only for a direct call.
    eng::PeerId s = sender();
    // A direct call that leaves out the second argument records the bound default, -1, as the
    // taker.
    calls.push_back({"srv_pickup", s == 0 ? by_peer_id : s, Record::array({pid})});
  }
  void srv_types(int i, int64_t l, double d, bool b, const std::string& s, eng::Vec2 v, eng::Vec2i vi, const Record& r,
                 const std::vector<int>& list) {
    // Vectors are written as plain arrays so that a test can compare the whole argument list with
    // one Record.
    calls.push_back({"srv_types", sender(),
                     Record::array({i, l, d, b, s, Record::array({v.x, v.y}), Record::array({vi.x, vi.y}), r,
                                    Record(list)})});
  }
  std::vector<std::string> ops() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.op);
    return out;
  }
  std::vector<Call> calls;
};

// A screen with two targets, "A" and "B/C".
inline std::unique_ptr<eng::Node> make_screen(eng::Context&) {
  // The nesting gives tests a path with more than one segment.
  auto s = std::make_unique<eng::Node>("Screen");
  s->make_child<Target>("A");
  s->make_child<eng::Node>("B")->make_child<Target>("C");
  return s;
}

// The path must name a Target on the current screen, because the cast result is dereferenced at
// once.
inline Target& target(eng::testkit::Instance& i, const std::string& path = "A") {
  return *dynamic_cast<Target*>(i.screen()->find(path));
}

inline eng::testkit::Harness::Opts opts(bool real_enet) {
  eng::testkit::Harness::Opts o;
  o.real_enet = real_enet;
  // Registration happens at boot, before any test can send, since a call to an unregistered
  // operation is not sent.
  o.boot = [](eng::Context& c) { c.net().register_rpcs<Target>(); };
  o.screen = make_screen;
  return o;
}

}  // namespace nettest
