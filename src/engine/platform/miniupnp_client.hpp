// The real port-mapping client over miniupnpc. Never used by tests: discovery multicasts beyond this machine.
#pragma once
#include <memory>

#include "engine/platform/upnp.hpp"

namespace eng {

class MiniupnpClient final : public UpnpClient {
 public:
  MiniupnpClient();
  ~MiniupnpClient() override;
  UpnpReply discover(int timeout_ms, int ttl, std::string_view device_type) override;
  bool gateway_valid() const override;
  UpnpReply add_port_mapping(int external_port, int internal_port, std::string_view proto,
                             std::string_view description, int lease_sec) override;
  UpnpReply delete_port_mapping(int external_port, std::string_view proto) override;
  std::string query_external_address() override;

 private:
  struct Gateway;
  std::unique_ptr<Gateway> gw_;
};

}  // namespace eng
