// Platform detection and the system's IPv4 interface list.
#include "engine/platform/platform_info.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <string_view>

namespace eng {

PlatformInfo PlatformInfo::detect() { return detect_from(std::getenv("VORBLE_PLATFORM")); }

// Starts from the system chosen at build time, then applies the override. Only the exact text
// "mobile" counts; null, "Mobile" or anything else leaves the desktop values.
PlatformInfo PlatformInfo::detect_from(const char* platform_override) {
  PlatformInfo info;
#if defined(__linux__)
  info.os_name = "Linux";
#elif defined(__APPLE__)
  info.os_name = "macOS";
#elif defined(_WIN32)
  info.os_name = "Windows";
#endif
  if (platform_override && std::string_view(platform_override) == "mobile") {
    info.os_name = "Android";
    info.tag_desktop = false;
    info.tag_mobile = true;
    info.touchscreen = true;
  }
  return info;
}

std::vector<NetInterface> PlatformInfo::list_interfaces() const {
  // A fake list that is set but empty still replaces the real one, which gives a machine without
  // interfaces.
  if (fake_interfaces_) return *fake_interfaces_;
  std::vector<NetInterface> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    NetInterface* entry = nullptr;
    for (auto& e : out)
      if (e.name == a->ifa_name) entry = &e;
    // The entry is made before the address is examined, so an interface without IPv4 is still
    // listed, with no addresses. Later entries of the same name add to it: two IPv4 addresses on
    // "wlan0" give one interface holding both.
    if (!entry) entry = &out.emplace_back(NetInterface{a->ifa_name, {}});
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    char buf[INET_ADDRSTRLEN] = {};
    const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (::inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf)) entry->addresses.emplace_back(buf);
  }
  ::freeifaddrs(list);
  return out;
}

}  // namespace eng
