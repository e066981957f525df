// The router's forwarding of the hosted UDP port: discovery, the mapping made for hosting and its removal.
// A run-wide node, so that the next lobby (or a window close anywhere) can remove a mapping made for hosting.
#pragma once
#include <string>
#include <string_view>

#include "engine/scene/node.hpp"

namespace game {

// `_try_upnp_map`'s answer.
struct MapResult {
  bool ok = false;
  std::string public_ip;
  int port = 0;
  std::string reason;
};

class PortMapping final : public eng::Node {
 public:
  static constexpr std::string_view DESCRIPTION = "MyGame ENet Host";
  static constexpr std::string_view DEVICE_TYPE = "InternetGatewayDevice";
  static constexpr int TTL = 2;
  static constexpr int MAP_DISCOVERY_MS = 2000;

  PortMapping() : eng::Node("PortMapping") {}

  bool has_client() const { return has_client_; }
  int mapped_port() const { return mapped_port_; }  // `_upnp_mapped_port`; 0 when nothing is mapped

  // `_ensure_upnp_discovered`: blocks up to the timeout; yes with a valid internet gateway.
  bool ensure_discovered(int timeout_ms = 1000);
  // `_try_upnp_map`: a fresh discovery, then UDP port → the same port with no expiry.
  MapResult try_map(int port);
  // `_upnp_unmap_if_any`: deletes the mapping when the gateway is still valid; always forgets it and the client.
  void unmap_if_any();
  // `_get_public_ip_via_upnp`: the gateway's external address, "" without a valid gateway.
  std::string public_ip_via_upnp();

  // A mapping never outlives the window: closing it removes the mapping whichever screen is shown, because a
  // mapping without expiry would otherwise keep forwarding the port to this machine for good.
  void on_notification(eng::Notification what) override;

 private:
  bool has_client_ = false;
  int mapped_port_ = 0;
};

}  // namespace game
