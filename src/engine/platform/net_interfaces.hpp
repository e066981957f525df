// This machine's network interfaces and their addresses, in the platform's order.
#pragma once
#include <string>
#include <vector>

namespace eng {

struct NetInterface {
  std::string name;
  std::vector<std::string> addresses;  // IPv4 dotted text, IPv6 with ':'
};

std::vector<NetInterface> list_interfaces();
std::vector<std::string> local_addresses();

}  // namespace eng
