// Which of this machine's addresses the lobby shows, the private-range tests, and the hosting label's texts.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/platform_info.hpp"
#include "engine/platform/upnp.hpp"

namespace game::lobby_addresses {

// `_is_172_private`: "172." with a second number of 16 … 31.
bool is_172_private(std::string_view addr);
// `_get_lan_ipv4` over all local addresses in the platform's order: the first 10., 192.168. or 172 private one,
// else the first usable one, else "0.0.0.0". IPv6, loopback and link-local addresses are skipped.
std::string lan_ipv4(const std::vector<std::string>& addresses);
// `_get_wifi_ipv4`: the first usable IPv4 of an interface named wlan…, ap…, wl… or en… (any case), else lan_ipv4
// over every interface's addresses.
std::string wifi_ipv4(const std::vector<eng::NetInterface>& interfaces);
// `_looks_like_cgnat`: four dotted numbers in 10/8, 172.16/12, 192.168/16 or 100.64/10.
bool looks_like_cgnat(std::string_view addr);
// Four dotted decimal numbers 0 … 255, nothing else: what an echo service's answer must be before it is shown.
bool is_ipv4_literal(std::string_view addr);

// `_upnp_result_to_string`: "SUCCESS" … "INVALID_ARGS", else "UNRECOGNIZED(<number>)".
std::string upnp_result_to_string(const eng::UpnpReply& reply);

// The hosting label's texts. The separator is two spaces, a bullet and two spaces.
std::string label_lan(std::string_view lan, int port);
std::string label_public(std::string_view pub, std::string_view lan, int port);
std::string label_checking(std::string_view lan, int port);
std::string label_unavailable(std::string_view lan, int port);
std::string label_failed(std::string_view lan, int port);
std::string label_failed_code(int code, std::string_view lan, int port);
// `_update_hosting_label`'s choice: the LAN form for an empty or "(unknown)" public address, else the public form.
std::string hosting_label(std::string_view pub, std::string_view lan, int port);

inline constexpr std::string_view UNKNOWN_PUBLIC = "(unknown)";

}  // namespace game::lobby_addresses
