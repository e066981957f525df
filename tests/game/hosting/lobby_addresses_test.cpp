// Which address the lobby shows, the private-range test, the router's result names and the label texts.
#include <gtest/gtest.h>

#include "game/hosting/lobby_addresses.hpp"

namespace {

namespace la = game::lobby_addresses;
using eng::NetInterface;

// The order of the interfaces matters in these rows. A usable address on an interface with a
// wireless-style name prefix comes first, then the first private address, then the first usable
// one, and finally the all-zero address. A prefix even outranks privacy: WLAN1 wins with a public
// address over a private one on foo0.
TEST(LobbyAddresses, LanPickFollowsInterfaceNamesThenPrivateRanges) {
  struct Row {
    const char* name;
    std::vector<NetInterface> itfs;
    const char* expected;
  };
  const Row rows[] = {
      {"wifi interface wins over an earlier private one",
       {{"eth0", {"10.0.0.2"}}, {"wlan0", {"192.168.1.5"}}}, "192.168.1.5"},
      {"wifi before another interface", {{"wlan0", {"192.168.1.5"}}, {"foo0", {"10.0.0.2"}}}, "192.168.1.5"},
      {"only an unprefixed interface", {{"foo0", {"10.0.0.2"}}}, "10.0.0.2"},
      {"only loopback and link-local", {{"lo", {"127.0.0.1"}}, {"wlan0", {"169.254.3.4"}}}, "0.0.0.0"},
      {"nothing at all", {}, "0.0.0.0"},
      {"prefix test ignores case", {{"foo0", {"10.0.0.2"}}, {"WLAN1", {"203.0.113.9"}}}, "203.0.113.9"},
      {"en and ap and wl prefixes", {{"docker0", {"172.17.0.1"}}, {"enp3s0", {"192.168.0.20"}}}, "192.168.0.20"},
      {"ap prefix", {{"ap0", {"192.168.43.1"}}}, "192.168.43.1"},
      {"wl prefix", {{"wlp2s0", {"10.1.1.1"}}}, "10.1.1.1"},
      {"a wifi interface with only unusable addresses falls through",
       {{"wlan0", {"fe80::1", "169.254.1.1"}}, {"eth0", {"192.168.2.2"}}}, "192.168.2.2"},
      {"IPv6 and loopback skipped in the fallback", {{"eth0", {"::1", "127.0.0.1", "172.20.1.1"}}}, "172.20.1.1"},
      {"private beats an earlier public address", {{"eth0", {"203.0.113.5"}}, {"eth1", {"10.9.9.9"}}}, "10.9.9.9"},
      {"first usable when none is private", {{"eth0", {"203.0.113.5", "198.51.100.1"}}}, "203.0.113.5"},
      {"172.15 is not private", {{"eth0", {"172.15.0.1", "172.16.0.1"}}}, "172.16.0.1"},
      {"172.31 is private", {{"eth0", {"172.32.0.1", "172.31.255.1"}}}, "172.31.255.1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(la::wifi_ipv4(r.itfs), r.expected);
  }
}

// The private ranges and the shared range of carrier networks count alike. The rows touch the
// edges: 100.64 to 100.127 and 172.16 to 172.31 are inside.
TEST(LobbyAddresses, PrivateOrSharedRanges) {
  for (const char* a : {"100.100.1.1", "10.1.2.3", "172.20.0.1", "192.168.0.9", "100.64.0.0", "100.127.255.255",
                        "172.16.0.0", "172.31.0.1"}) {
    SCOPED_TRACE(a);
    EXPECT_TRUE(la::looks_like_cgnat(a));
  }
  // These lie just outside a range, such as 100.128, 172.15, 172.32 and 192.169, or are not four
  // numeric parts. Malformed text must give false, so a placeholder like "(unknown)" never counts
  // as private.
  for (const char* a : {"100.7.1.1", "100.128.0.1", "172.32.0.1", "203.0.113.7", "(unknown)", "1.2.3", "a.b.c.d",
                        "", "10.1.2.3.4", "192.169.0.1", "172.15.9.9"}) {
    SCOPED_TRACE(a);
    EXPECT_FALSE(la::looks_like_cgnat(a));
  }
}

// The whole text must be the address. Nothing is trimmed here, so a leading space or a trailing
// newline already makes the answer false, and a caller with raw text has to trim it first.
TEST(LobbyAddresses, Ipv4LiteralsOnly) {
  for (const char* a : {"203.0.113.7", "0.0.0.0", "255.255.255.255", "1.2.3.4"}) {
    SCOPED_TRACE(a);
    EXPECT_TRUE(la::is_ipv4_literal(a));
  }
  for (const char* a : {"", "256.1.1.1", "1.2.3", "1.2.3.4.5", "1..3.4", " 1.2.3.4", "1.2.3.4\n", "<b>1.2.3.4</b>",
                        "1.2.3.-4", "1234.1.1.1", "::1", "a.b.c.d", "1.2.3.4:80"}) {
    SCOPED_TRACE(a);
    EXPECT_FALSE(la::is_ipv4_literal(a));
  }
}

TEST(LobbyAddresses, UpnpResultNames) {
  using R = eng::UpnpResult;
  struct Row {
    eng::UpnpReply reply;
    const char* name;
  };
  // The code shows up only where the result has no name of its own. NotAuthorized with 606 prints
  // just its name, while Other with 42 prints UNRECOGNIZED(42). NoGateway is among the results
  // without a name and prints its code 0.
  const Row rows[] = {
      {{R::Success, 0}, "SUCCESS"},
      {{R::NotAuthorized, 606}, "NOT_AUTHORIZED"},
      {{R::PortMappingNotFound, 0}, "PORT_MAPPING_NOT_FOUND"},
      {{R::InconsistentParameters, 706}, "INCONSISTENT_PARAMETERS"},
      {{R::NoSuchEntryInArray, 714}, "NO_SUCH_ENTRY_IN_ARRAY"},
      {{R::ActionFailed, 501}, "ACTION_FAILED"},
      {{R::InvalidArgs, 402}, "INVALID_ARGS"},
      {{R::Other, 42}, "UNRECOGNIZED(42)"},
      {{R::Other, -3}, "UNRECOGNIZED(-3)"},
      {{R::NoGateway, 0}, "UNRECOGNIZED(0)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(la::upnp_result_to_string(r.reply), r.name);
  }
}

TEST(LobbyAddresses, LabelTextsByteForByte) {
  // U+2022 is E2 80 A2 and U+2026 is E2 80 A6 in UTF-8.
  const std::string sep = "  \xE2\x80\xA2  ";
  EXPECT_EQ(la::label_lan("192.168.1.5", 24565), "LAN: 192.168.1.5:24565");
  EXPECT_EQ(la::label_public("203.0.113.7", "192.168.1.5", 24566),
            "Public: 203.0.113.7:24566" + sep + "LAN: 192.168.1.5:24566");
  EXPECT_EQ(la::label_checking("192.168.1.5", 24565), "Public: (checking\xE2\x80\xA6)" + sep + "LAN: 192.168.1.5:24565");
  EXPECT_EQ(la::label_unavailable("10.0.0.2", 1), "Public: (unavailable)" + sep + "LAN: 10.0.0.2:1");
  EXPECT_EQ(la::label_failed("10.0.0.2", 24565), "Public: (failed)" + sep + "LAN: 10.0.0.2:24565");
  EXPECT_EQ(la::label_failed_code(503, "10.0.0.2", 24565), "Public: (failed 503)" + sep + "LAN: 10.0.0.2:24565");
  // With an empty or "(unknown)" public address the label shrinks to the LAN part. With a real one
  // it has the same form as label_public, the one port appearing in both halves.
  EXPECT_EQ(la::hosting_label("", "10.0.0.2", 5), "LAN: 10.0.0.2:5");
  EXPECT_EQ(la::hosting_label("(unknown)", "10.0.0.2", 5), "LAN: 10.0.0.2:5");
  EXPECT_EQ(la::hosting_label("1.2.3.4", "10.0.0.2", 5), "Public: 1.2.3.4:5" + sep + "LAN: 10.0.0.2:5");
}

}  // namespace
