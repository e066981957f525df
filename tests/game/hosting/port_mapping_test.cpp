// The router mapping made for hosting: every failure reason, the address it gives, and its removal.
#include <gtest/gtest.h>

#include "engine/core/context.hpp"
#include "engine/testing/fake_upnp.hpp"
#include "game/hosting/port_mapping.hpp"
#include "support/test_support.hpp"

namespace {

using eng::UpnpResult;
using eng::testkit::FakeUpnp;

struct Fixture {
  // The raw pointer is taken before the move because f is null afterwards. Tests script replies
  // and read recorded calls through it, so it is usable only as long as ctx keeps the fake alive.
  Fixture() : ctx(testsupport::headless_options(std::make_shared<eng::FakeClock>())) {
    auto f = std::make_unique<FakeUpnp>();
    upnp = f.get();
    ctx.set_upnp(std::move(f));
  }
  game::PortMapping& pm() { return ctx.singleton<game::PortMapping>(); }
  int count(const std::string& what) const {
    int n = 0;
    // Each comparison adds 0 or 1, so n ends as the number of recorded calls with that name.
    for (const auto& c : upnp->calls) n += c.what == what;
    return n;
  }
  eng::Context ctx;
  FakeUpnp* upnp = nullptr;
};

TEST(PortMapping, EveryFailureHasItsReason) {
  // A row breaks one stage and leaves the other settings at success, so the reason can come only
  // from that stage. Known results print by name without their number, as 606 gives
  // NOT_AUTHORIZED, while Other with 718 gives UNRECOGNIZED(718).
  struct Row {
    const char* name;
    eng::UpnpReply discover;
    bool valid;
    eng::UpnpReply add;
    const char* reason;
  };
  const Row rows[] = {
      {"discovery fails", {UpnpResult::ActionFailed, 501}, true, {UpnpResult::Success, 0},
       "Discovery failed: ACTION_FAILED"},
      {"discovery finds nothing", {UpnpResult::NoGateway, 0}, true, {UpnpResult::Success, 0},
       "Discovery failed: UNRECOGNIZED(0)"},
      {"no valid gateway", {UpnpResult::Success, 0}, false, {UpnpResult::Success, 0},
       "No valid UPnP gateway found on this network."},
      {"refused", {UpnpResult::Success, 0}, true, {UpnpResult::NotAuthorized, 606}, "Port map failed: NOT_AUTHORIZED"},
      {"conflict", {UpnpResult::Success, 0}, true, {UpnpResult::InconsistentParameters, 706},
       "Port map failed: INCONSISTENT_PARAMETERS"},
      {"unknown code", {UpnpResult::Success, 0}, true, {UpnpResult::Other, 718}, "Port map failed: UNRECOGNIZED(718)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new fixture per row keeps recorded calls and any mapped port from leaking into the next
    // row.
    Fixture f;
    f.upnp->discover_reply = r.discover;
    f.upnp->valid_gateway = r.valid;
    f.upnp->add_reply = r.add;
    game::MapResult m = f.pm().try_map(24570);
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(m.reason, r.reason);
    // The requested port is reported back even on failure, while mapped_port() stays 0 so that a
    // later removal has nothing to delete.
    EXPECT_EQ(m.port, 24570);
    EXPECT_EQ(m.public_ip, "");
    EXPECT_EQ(f.pm().mapped_port(), 0);
  }
}

TEST(PortMapping, SuccessMapsUdpWithoutExpiryAndRemembersThePort) {
  Fixture f;
  game::MapResult m = f.pm().try_map(24566);
  EXPECT_TRUE(m.ok);
  EXPECT_EQ(m.public_ip, "203.0.113.7");
  EXPECT_EQ(m.reason, "");
  EXPECT_EQ(f.pm().mapped_port(), 24566);
  // This must be an ASSERT, since the lines below index calls 0 to 2 and a shorter list would be
  // read out of bounds.
  ASSERT_EQ(f.upnp->calls.size(), 3u);
  EXPECT_EQ(f.upnp->calls[0].what, "discover");
  EXPECT_EQ(f.upnp->calls[0].port, 2000);  // the timeout
  EXPECT_EQ(f.upnp->calls[1].what, "add");
  EXPECT_EQ(f.upnp->calls[1].port, 24566);
  EXPECT_EQ(f.upnp->calls[1].proto, "UDP");
  EXPECT_EQ(f.upnp->calls[1].description, "MyGame ENet Host");
  EXPECT_EQ(f.upnp->calls[1].lease, 0);
  EXPECT_EQ(f.upnp->calls[2].what, "external");

  // An empty address from the router becomes a placeholder text in the result.
  f.upnp->external_address = "";
  EXPECT_EQ(f.pm().try_map(24567).public_ip, "(unknown)");
}

TEST(PortMapping, RemovalDeletesOnceThenForgets) {
  Fixture f;
  f.pm().unmap_if_any();  // nothing mapped: nothing asked
  EXPECT_EQ(f.count("delete"), 0);
  ASSERT_TRUE(f.pm().try_map(24566).ok);
  f.pm().unmap_if_any();
  f.pm().unmap_if_any();
  EXPECT_EQ(f.count("delete"), 1);
  // The delete is still the last recorded call, so the second removal asked the router for nothing
  // more.
  EXPECT_EQ(f.upnp->calls.back().port, 24566);
  EXPECT_EQ(f.upnp->calls.back().proto, "UDP");
  EXPECT_EQ(f.pm().mapped_port(), 0);
  EXPECT_FALSE(f.pm().has_client());
}

TEST(PortMapping, RemovalWithoutAValidGatewayOnlyForgets) {
  Fixture f;
  ASSERT_TRUE(f.pm().try_map(24566).ok);
  // The gateway is lost after mapping, so the port is forgotten without a delete being sent.
  f.upnp->valid_gateway = false;
  f.pm().unmap_if_any();
  EXPECT_EQ(f.count("delete"), 0);
  EXPECT_EQ(f.pm().mapped_port(), 0);
}

TEST(PortMapping, ClosingTheWindowRemovesTheMapping) {
  Fixture f;
  ASSERT_TRUE(f.pm().try_map(24566).ok);
  // No removal is called here directly; the notification alone has to trigger it.
  f.ctx.tree().notify_all(eng::Notification::WindowCloseRequest);
  EXPECT_EQ(f.count("delete"), 1);
  EXPECT_EQ(f.pm().mapped_port(), 0);
}

TEST(PortMapping, PublicAddressFromTheRouterNeedsAValidGateway) {
  Fixture f;
  // Before discovery the address is empty, although the fake has one to give.
  EXPECT_EQ(f.pm().public_ip_via_upnp(), "");
  EXPECT_TRUE(f.pm().ensure_discovered(1000));
  EXPECT_EQ(f.pm().public_ip_via_upnp(), "203.0.113.7");
  f.upnp->valid_gateway = false;
  // An earlier success is not reused: discovery now reports false and the address is empty again.
  EXPECT_FALSE(f.pm().ensure_discovered(1000));
  EXPECT_EQ(f.pm().public_ip_via_upnp(), "");
}

}  // namespace
