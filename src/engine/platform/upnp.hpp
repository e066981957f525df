// The router port-mapping service: discovery, UDP mappings and the external address, behind an interface.
#pragma once
#include <string>
#include <string_view>

namespace eng {

enum class UpnpResult {
  Success,
  NotAuthorized,
  PortMappingNotFound,
  InconsistentParameters,
  NoSuchEntryInArray,
  ActionFailed,
  InvalidArgs,
  NoGateway,  // discovery found nothing, or no valid gateway
  Other,      // see UpnpReply::code
};

struct UpnpReply {
  UpnpResult result = UpnpResult::Other;
  int code = 0;  // the library's or the gateway's own number
  bool ok() const { return result == UpnpResult::Success; }
};

// Maps the library's and UPnP's error numbers to results; unknown numbers give Other.
UpnpReply upnp_reply_from_code(int code);

// Blocking calls: the caller waits for each, as the lobby does.
class UpnpClient {
 public:
  virtual ~UpnpClient() = default;
  virtual UpnpReply discover(int timeout_ms, int ttl = 2, std::string_view device_type = "InternetGatewayDevice") = 0;
  virtual bool gateway_valid() const = 0;
  virtual UpnpReply add_port_mapping(int external_port, int internal_port, std::string_view proto,
                                     std::string_view description, int lease_sec) = 0;
  virtual UpnpReply delete_port_mapping(int external_port, std::string_view proto) = 0;
  virtual std::string query_external_address() = 0;  // empty when unknown
};

// No router: discovery fails and nothing is mapped. The default in headless mode.
class NullUpnp final : public UpnpClient {
 public:
  UpnpReply discover(int, int, std::string_view) override { return {UpnpResult::NoGateway, 0}; }
  bool gateway_valid() const override { return false; }
  UpnpReply add_port_mapping(int, int, std::string_view, std::string_view, int) override {
    return {UpnpResult::NoGateway, 0};
  }
  UpnpReply delete_port_mapping(int, std::string_view) override { return {UpnpResult::NoGateway, 0}; }
  std::string query_external_address() override { return {}; }
};

}  // namespace eng
