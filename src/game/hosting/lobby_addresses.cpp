// Address picks over the platform's interface list, and the label texts built from them.
#include "game/hosting/lobby_addresses.hpp"

#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace game::lobby_addresses {

namespace {

// Chooses which local IPv4 address to show to friends, tests whether an address lies in a private
// or shared range, and builds the hosting label's text around the result. The interface pick
// favours names with a known prefix and otherwise ranks the addresses gathered on the way. The
// range tests share a small parser that splits on dots and takes short decimal numbers. Every
// function depends only on its arguments, so calls need no particular order.
constexpr std::array<std::string_view, 4> WIFI_PREFIXES{"wlan", "ap", "wl", "en"};
constexpr std::string_view SEP = "  \u2022  ";

constexpr std::array<std::pair<eng::UpnpResult, std::string_view>, 7> UPNP_NAMES{{
    {eng::UpnpResult::Success, "SUCCESS"},
    {eng::UpnpResult::NotAuthorized, "NOT_AUTHORIZED"},
    {eng::UpnpResult::PortMappingNotFound, "PORT_MAPPING_NOT_FOUND"},
    {eng::UpnpResult::InconsistentParameters, "INCONSISTENT_PARAMETERS"},
    {eng::UpnpResult::NoSuchEntryInArray, "NO_SUCH_ENTRY_IN_ARRAY"},
    {eng::UpnpResult::ActionFailed, "ACTION_FAILED"},
    {eng::UpnpResult::InvalidArgs, "INVALID_ARGS"},
}};

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool usable(std::string_view a) {
  return a.find(':') == std::string_view::npos && !starts_with(a, "127.") && !starts_with(a, "169.254.");
}

// A decimal number of at most three digits; nothing for anything else.
std::optional<int> small_number(std::string_view s) {
  // Three digits keep v at 999 or less, so it cannot overflow. Values from 256 to 999 still get
  // through, and a caller that cares must check the range.
  if (s.empty() || s.size() > 3) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Empty pieces are kept: "1..2" gives "1", "" and "2", so a doubled or trailing dot reaches
// small_number as empty text and is refused there.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> out;
  size_t from = 0;
  while (true) {
    size_t dot = s.find('.', from);
    out.push_back(s.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from));
    if (dot == std::string_view::npos) return out;
    from = dot + 1;
  }
}

// The four numbers of a dotted address, or nothing.
std::optional<std::array<int, 4>> quad(std::string_view s) {
  auto parts = split_dots(s);
  if (parts.size() != 4) return std::nullopt;
  std::array<int, 4> q{};
  for (size_t i = 0; i < 4; ++i) {
    auto v = small_number(parts[i]);
    if (!v) return std::nullopt;
    q[i] = *v;
  }
  return q;
}

std::string at(std::string_view addr, int port) { return std::string(addr) + ":" + std::to_string(port); }

}  // namespace

bool is_172_private(std::string_view addr) {
  if (!starts_with(addr, "172.")) return false;
  auto parts = split_dots(addr);
  if (parts.size() < 2) return false;
  auto b = small_number(parts[1]);
  // Only the second number is parsed; what follows it is not looked at. A second number of 20
  // passes, 15 and 32 do not.
  return b && *b >= 16 && *b <= 31;
}

std::string lan_ipv4(const std::vector<std::string>& addresses) {
  std::optional<std::string> first;
  for (const auto& a : addresses) {
    if (!usable(a)) continue;
    if (starts_with(a, "10.") || starts_with(a, "192.168.") || is_172_private(a)) return a;
    // Held back as a fallback only, because a private address later in the list still wins over
    // it.
    if (!first) first = a;
  }
  return first.value_or("0.0.0.0");
}

std::string wifi_ipv4(const std::vector<eng::NetInterface>& interfaces) {
  std::vector<std::string> all;
  for (const auto& itf : interfaces) {
    std::string lower;
    // The cast matters: std::tolower is undefined for a negative char, which a non-ASCII interface
    // name can contain.
    for (char c : itf.name) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    bool wifi = false;
    for (auto p : WIFI_PREFIXES) wifi = wifi || starts_with(lower, p);
    if (wifi)
      for (const auto& a : itf.addresses)
        if (usable(a)) return a;
    // Also reached by a matching interface that had no usable address; its entries do no harm
    // here, since lan_ipv4 filters them again.
    all.insert(all.end(), itf.addresses.begin(), itf.addresses.end());
  }
  return lan_ipv4(all);
}

bool looks_like_cgnat(std::string_view addr) {
  auto q = quad(addr);
  if (!q) return false;
  auto [a, b, c, d] = *q;
  (void)c;
  (void)d;
  // None of these ranges is routed on the public internet, so an outside address found in one
  // means that another NAT stands in front of it. In the 100 block only second numbers 64 to 127
  // count.
  return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) || (a == 100 && b >= 64 && b <= 127);
}

bool is_ipv4_literal(std::string_view addr) {
  auto q = quad(addr);
  if (!q) return false;
  // Needed because quad() accepts any number of up to three digits, so 300 would parse as a part.
  for (int v : *q)
    if (v > 255) return false;
  return true;
}

std::string upnp_result_to_string(const eng::UpnpReply& reply) {
  for (const auto& [r, name] : UPNP_NAMES)
    if (r == reply.result) return std::string(name);
  // A result outside the table is shown by the reply's raw code.
  return "UNRECOGNIZED(" + std::to_string(reply.code) + ")";
}

std::string label_lan(std::string_view lan, int port) { return "LAN: " + at(lan, port); }

std::string label_public(std::string_view pub, std::string_view lan, int port) {
  return "Public: " + at(pub, port) + std::string(SEP) + label_lan(lan, port);
}

std::string label_checking(std::string_view lan, int port) {
  return "Public: (checking\u2026)" + std::string(SEP) + label_lan(lan, port);
}

std::string label_unavailable(std::string_view lan, int port) {
  return "Public: (unavailable)" + std::string(SEP) + label_lan(lan, port);
}

std::string label_failed(std::string_view lan, int port) {
  return "Public: (failed)" + std::string(SEP) + label_lan(lan, port);
}

std::string label_failed_code(int code, std::string_view lan, int port) {
  return "Public: (failed " + std::to_string(code) + ")" + std::string(SEP) + label_lan(lan, port);
}

std::string hosting_label(std::string_view pub, std::string_view lan, int port) {
  if (pub.empty() || pub == UNKNOWN_PUBLIC) return label_lan(lan, port);
  return label_public(pub, lan, port);
}

}  // namespace game::lobby_addresses
