// Interfaces and addresses read with getifaddrs.
#include "engine/platform/net_interfaces.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace eng {

std::vector<NetInterface> list_interfaces() {
  std::vector<NetInterface> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs may report an interface without an address, and the family below is read through
    // that pointer.
    if (!a->ifa_addr || !a->ifa_name) continue;
    char text[INET6_ADDRSTRLEN] = {0};
    const int family = a->ifa_addr->sa_family;
    if (family == AF_INET) {
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
    } else if (family == AF_INET6) {
      inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ifa_addr)->sin6_addr, text, sizeof text);
    } else {
      continue;
    }
    NetInterface* iface = nullptr;
    for (auto& i : out)
      if (i.name == a->ifa_name) iface = &i;
    if (!iface) {
      out.push_back({a->ifa_name, {}});
      iface = &out.back();
    }
    iface->addresses.emplace_back(text);
  }
  freeifaddrs(list);
  return out;
}

// Flattens the list in interface order, loopback addresses included.
std::vector<std::string> local_addresses() {
  std::vector<std::string> out;
  for (const auto& i : list_interfaces())
    for (const auto& a : i.addresses) out.push_back(a);
  return out;
}

}  // namespace eng
