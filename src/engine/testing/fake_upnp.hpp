// A scripted port-mapping service for tests: answers are set beforehand, calls are recorded.
#pragma once
#include <string>
#include <vector>

#include "engine/platform/upnp.hpp"

namespace eng::testkit {

// Each recorded call appends its arguments to `calls` in call order and returns the reply or
// address set beforehand in a public field. A discovery also stores its outcome, which together
// with `valid_gateway` decides what `gateway_valid` reports. Mappings and the address query answer
// the same whether or not a discovery came first.
class FakeUpnp final : public UpnpClient {
 public:
  struct Call {
    std::string what;  // "discover", "add", "delete", "external"
    // For "discover" this holds the timeout in milliseconds, for "add" the external port.
    int port = 0;
    std::string proto;
    std::string description;
    int lease = 0;
  };
  UpnpReply discover_reply{UpnpResult::Success, 0};
  bool valid_gateway = true;
  UpnpReply add_reply{UpnpResult::Success, 0};
  UpnpReply delete_reply{UpnpResult::Success, 0};
  std::string external_address = "203.0.113.7";
  std::vector<Call> calls;

  UpnpReply discover(int timeout_ms, int, std::string_view) override {
    calls.push_back({"discover", timeout_ms, {}, {}, 0});
    // Overwritten by each discovery, so a failed one after a success makes `gateway_valid` false
    // again.
    discovered_ = discover_reply.ok();
    return discover_reply;
  }
  bool gateway_valid() const override { return discovered_ && valid_gateway; }
  UpnpReply add_port_mapping(int ext, int, std::string_view proto, std::string_view desc, int lease) override {
    calls.push_back({"add", ext, std::string(proto), std::string(desc), lease});
    return add_reply;
  }
  UpnpReply delete_port_mapping(int port, std::string_view proto) override {
    calls.push_back({"delete", port, std::string(proto), {}, 0});
    return delete_reply;
  }
  std::string query_external_address() override {
    calls.push_back({"external", 0, {}, {}, 0});
    return external_address;
  }

 private:
  bool discovered_ = false;
};

}  // namespace eng::testkit
