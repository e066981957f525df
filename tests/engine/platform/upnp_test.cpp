// Port-mapping results from error numbers, the null client, and a headless context's defaults.
#include <gtest/gtest.h>

#include "engine/core/context.hpp"
#include "engine/platform/platform_info.hpp"
#include "engine/platform/upnp.hpp"
#include "engine/testing/fake_upnp.hpp"
#include "support/test_support.hpp"

namespace {

using eng::UpnpResult;

// Checks how port-mapping codes become results, and how a context moves from its null client to a
// fake one. The last test reads the machine's real interfaces, so it needs a loopback address to
// be present.
TEST(Upnp, ErrorNumbersMapToResults) {
  struct Row {
    int code;
    UpnpResult result;
  };
  // Neighbouring codes can differ: -2 is an invalid argument while -3 falls under Other, as does
  // 718.
  const Row rows[] = {{0, UpnpResult::Success},       {606, UpnpResult::NotAuthorized},
                      {714, UpnpResult::NoSuchEntryInArray}, {402, UpnpResult::InvalidArgs},
                      {501, UpnpResult::ActionFailed}, {706, UpnpResult::InconsistentParameters},
                      {-2, UpnpResult::InvalidArgs},  {718, UpnpResult::Other},
                      {-3, UpnpResult::Other}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    auto reply = eng::upnp_reply_from_code(r.code);
    EXPECT_EQ(reply.result, r.result);
    // The raw number is kept, so codes that share a result can still be told apart.
    EXPECT_EQ(reply.code, r.code);
  }
}

TEST(Upnp, HeadlessContextsGetTheNullClientAndAFakeCanReplaceIt) {
  auto clock = std::make_shared<eng::FakeClock>();
  eng::Context ctx(testsupport::headless_options(clock));
  EXPECT_FALSE(ctx.upnp().discover(2000, 2, "InternetGatewayDevice").ok());
  EXPECT_FALSE(ctx.upnp().gateway_valid());
  auto fake = std::make_unique<eng::testkit::FakeUpnp>();
  // The context takes ownership below, so this plain pointer is kept to inspect the fake; it is
  // valid while the context holds it.
  auto* f = fake.get();
  f->add_reply = {UpnpResult::NotAuthorized, 606};
  ctx.set_upnp(std::move(fake));
  EXPECT_TRUE(ctx.upnp().discover(2000, 2, "InternetGatewayDevice").ok());
  EXPECT_TRUE(ctx.upnp().gateway_valid());
  EXPECT_EQ(ctx.upnp().add_port_mapping(24565, 24565, "UDP", "desc", 0).result, UpnpResult::NotAuthorized);
  // Discovery is the first recorded call and the mapping the second; asking whether the gateway is
  // valid adds none.
  ASSERT_EQ(f->calls.size(), 2u);
  EXPECT_EQ(f->calls[1].what, "add");
  EXPECT_EQ(f->calls[1].port, 24565);
}

TEST(NetInterfaces, LoopbackIsListed) {
  bool loopback = false;
  for (const auto& i : eng::PlatformInfo{}.list_interfaces())
    for (const auto& a : i.addresses) loopback |= a == "127.0.0.1";
  EXPECT_TRUE(loopback);
}

}  // namespace
