// A client that speaks the envelope by hand over loopback ENet, as a modified game could: it says hello (or
// not), sends any message or raw bytes, and reads nothing but what it needs.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/net/enet_transport.hpp"
#include "engine/net/wire.hpp"

namespace testsupport {

class RawClient {
 public:
  // `from`: the loopback address it sends from (by default whatever the system picks, 127.0.0.1).
  explicit RawClient(uint16_t port, std::string from = {}) : t_(std::make_unique<eng::EnetTransport>()) {
    if (!from.empty()) t_->set_source_address(std::move(from));
    t_->connect("127.0.0.1", port, {eng::MAX_FROM_HOST_BYTES, eng::MAX_FROM_CLIENT_BYTES});
    // A flood fills the host's socket, so this link's own pings are lost for as long as it lasts; on a busy
    // machine that outlasts ENet's usual patience, and the link would be given up in the middle of a test.
    t_->set_link_timeout(link_, LINK_TIMEOUT_MS, LINK_TIMEOUT_MS);
  }
  // Keeps the transport's own handshake and acknowledgements going; true once connected.
  bool pump() {
    t_->pump(0);
    for (auto& ev : t_->take_events()) {
      if (ev.kind == eng::TransportEvent::Kind::Connected) {
        link_ = ev.link;
        connected_ = true;
      }
      if (ev.kind == eng::TransportEvent::Kind::Disconnected) {
        connected_ = false;
        closed_ = true;
      }
      if (ev.kind == eng::TransportEvent::Kind::Received) ++received_;
    }
    return connected_;
  }
  void hello() { send(eng::wire::make_hello(eng::wire::PROTOCOL_VERSION, "raw")); }
  bool send(const eng::Record& envelope, eng::Channel ch = eng::Channel::Reliable) {
    return send_bytes(eng::wire::encode(envelope), ch);
  }
  bool send_bytes(const std::vector<uint8_t>& bytes, eng::Channel ch = eng::Channel::Reliable) {
    return t_->send(link_, ch, bytes);
  }
  void rpc(const std::string& path, const std::string& op, eng::Record args,
           eng::Channel ch = eng::Channel::Reliable) {
    send(eng::wire::make_rpc(path, op, std::move(args)), ch);
  }
  void flush() { t_->flush(); }
  bool connected() const { return connected_; }
  bool closed() const { return closed_; }  // the other end ended the link
  int received() const { return received_; }

 private:
  static constexpr uint32_t LINK_TIMEOUT_MS = 120000;
  std::unique_ptr<eng::EnetTransport> t_;
  eng::LinkId link_ = 1;
  bool connected_ = false;
  bool closed_ = false;
  int received_ = 0;
};

}  // namespace testsupport
