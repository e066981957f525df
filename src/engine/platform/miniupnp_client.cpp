// Discovery, mappings and the external address through miniupnpc, holding the found gateway's URLs.
#include "engine/platform/miniupnp_client.hpp"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>

#include <string>

namespace eng {

// Owns the strings that miniupnpc allocates inside urls. valid says whether they are held, so
// release() may be called repeatedly and frees them once.
struct MiniupnpClient::Gateway {
  UPNPUrls urls{};
  IGDdatas data{};
  char lan_addr[64] = {0};
  bool valid = false;
  void release() {
    if (valid) FreeUPNPUrls(&urls);
    valid = false;
  }
  ~Gateway() { release(); }
};

MiniupnpClient::MiniupnpClient() : gw_(std::make_unique<Gateway>()) {}
MiniupnpClient::~MiniupnpClient() = default;

UpnpReply MiniupnpClient::discover(int timeout_ms, int ttl, std::string_view device_type) {
  // Drops the earlier gateway first, so a failed search leaves none behind and the mapping calls
  // answer NoGateway.
  gw_->release();
  std::string urn = "urn:schemas-upnp-org:device:" + std::string(device_type) + ":1";
  int error = 0;
  UPNPDev* devs = upnpDiscoverDevice(urn.c_str(), timeout_ms, nullptr, nullptr, 0, 0, (unsigned char)ttl, &error);
  // An empty list without an error means that nothing answered; with one, the library's number is
  // translated.
  if (!devs) return error == 0 ? UpnpReply{UpnpResult::NoGateway, 0} : upnp_reply_from_code(error);
  int found = UPNP_GetValidIGD(devs, &gw_->urls, &gw_->data, gw_->lan_addr, int(sizeof gw_->lan_addr));
  // The device list is needed only to pick the gateway; later calls use urls, data and lan_addr.
  freeUPNPDevlist(devs);
  if (found == 0) return {UpnpResult::NoGateway, 0};
  // Marked valid before the next check so that release() frees the URLs of a gateway that is then
  // turned down. Only a result of 1 is kept, and another nonzero number is passed on in the reply.
  gw_->valid = true;
  if (found != 1) {
    gw_->release();
    return {UpnpResult::NoGateway, found};
  }
  return {UpnpResult::Success, 0};
}

bool MiniupnpClient::gateway_valid() const { return gw_->valid; }

UpnpReply MiniupnpClient::add_port_mapping(int external_port, int internal_port, std::string_view proto,
                                           std::string_view description, int lease_sec) {
  if (!gw_->valid) return {UpnpResult::NoGateway, 0};
  // An internal port of 0 means the same as the external one: 7000 and 0 map 7000 to 7000.
  std::string ext = std::to_string(external_port), in = std::to_string(internal_port == 0 ? external_port : internal_port);
  std::string p(proto), d(description), lease = std::to_string(lease_sec);
  int rc = UPNP_AddPortMapping(gw_->urls.controlURL, gw_->data.first.servicetype, ext.c_str(), in.c_str(),
                               gw_->lan_addr, d.c_str(), p.c_str(), nullptr, lease.c_str());
  return upnp_reply_from_code(rc);
}

UpnpReply MiniupnpClient::delete_port_mapping(int external_port, std::string_view proto) {
  if (!gw_->valid) return {UpnpResult::NoGateway, 0};
  std::string ext = std::to_string(external_port), p(proto);
  int rc = UPNP_DeletePortMapping(gw_->urls.controlURL, gw_->data.first.servicetype, ext.c_str(), p.c_str(), nullptr);
  return upnp_reply_from_code(rc);
}

// Returns empty text both without a gateway and when the query fails.
std::string MiniupnpClient::query_external_address() {
  if (!gw_->valid) return {};
  char addr[64] = {0};
  if (UPNP_GetExternalIPAddress(gw_->urls.controlURL, gw_->data.first.servicetype, addr) != 0) return {};
  return addr;
}

}  // namespace eng
