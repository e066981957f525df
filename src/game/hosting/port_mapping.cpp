// Port mapping through the context's UPnP service; every call blocks, as hosting expects.
#include "game/hosting/port_mapping.hpp"

#include "engine/core/context.hpp"
#include "engine/platform/upnp.hpp"
#include "game/hosting/lobby_addresses.hpp"

namespace game {

// The client flag is set before the result is known, so has_client() says that discovery was
// tried, not that it worked.
bool PortMapping::ensure_discovered(int timeout_ms) {
  has_client_ = true;
  eng::UpnpClient& upnp = ctx().upnp();
  return upnp.discover(timeout_ms, TTL, DEVICE_TYPE).ok() && upnp.gateway_valid();
}

// Each early return leaves ok false and puts the cause in reason. The port is filled in first, so
// a failed result still names it, while mapped_port_ changes only after the router has accepted.
MapResult PortMapping::try_map(int port) {
  MapResult r;
  r.port = port;
  eng::UpnpClient& upnp = ctx().upnp();
  has_client_ = true;  // a fresh discovery stands for a new client object
  eng::UpnpReply found = upnp.discover(MAP_DISCOVERY_MS, TTL, DEVICE_TYPE);
  if (!found.ok()) {
    r.reason = "Discovery failed: " + lobby_addresses::upnp_result_to_string(found);
    return r;
  }
  if (!upnp.gateway_valid()) {
    r.reason = "No valid UPnP gateway found on this network.";
    return r;
  }
  eng::UpnpReply mapped = upnp.add_port_mapping(port, port, "UDP", DESCRIPTION, 0);
  if (!mapped.ok()) {
    r.reason = "Port map failed: " + lobby_addresses::upnp_result_to_string(mapped);
    return r;
  }
  // An unknown address does not undo a mapping that worked: the result stays ok and carries the
  // placeholder text instead.
  std::string ext = upnp.query_external_address();
  r.public_ip = ext.empty() ? std::string(lobby_addresses::UNKNOWN_PUBLIC) : ext;
  r.ok = true;
  mapped_port_ = port;
  return r;
}

// The fields are reset even when the gateway cannot be reached, so a second call finds port 0 and
// asks the router for nothing.
void PortMapping::unmap_if_any() {
  if (has_client_ && mapped_port_ != 0 && ctx().upnp().gateway_valid())
    ctx().upnp().delete_port_mapping(mapped_port_, "UDP");
  mapped_port_ = 0;
  has_client_ = false;
}

std::string PortMapping::public_ip_via_upnp() {
  if (!has_client_ || !ctx().upnp().gateway_valid()) return {};
  return ctx().upnp().query_external_address();
}

void PortMapping::on_notification(eng::Notification what) {
  if (what == eng::Notification::WindowCloseRequest) unmap_if_any();
}

}  // namespace game
