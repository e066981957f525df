// A client that speaks the envelope by hand over loopback ENet, as a modified game could: it says hello (or
// not), sends any message or raw bytes, and reads nothing but what it needs.
#pragma once
#include <algorithm>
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
      if (ev.kind == eng::TransportEvent::Kind::Received) {
        ++received_;
        if (keep_ops_) keep_op(ev.data);
      }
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
  // The owner's state of one object, as the next numbered packet of this link's stream (or as `seq`).
  void state(const std::string& path, const eng::Record& values, uint64_t seq = 0) {
    eng::wire::ReplicationBatch batch;
    batch.add(path, eng::wire::encode(values));
    state_seq_ = seq ? seq : state_seq_ + 1;
    send_bytes(batch.finish(state_seq_), eng::Channel::Replication);
  }
  void flush() { t_->flush(); }
  // Remembers the operations of the host's calls from now on.
  void keep_ops() { keep_ops_ = true; }
  int ops(const std::string& op) const { return int(std::count(ops_.begin(), ops_.end(), op)); }
  // The arguments of each kept call of `op`, in order.
  std::vector<eng::Record> args_of(const std::string& op) const {
    std::vector<eng::Record> out;
    for (size_t i = 0; i < ops_.size(); ++i)
      if (ops_[i] == op) out.push_back(args_[i]);
    return out;
  }
  bool connected() const { return connected_; }
  bool closed() const { return closed_; }  // the other end ended the link
  int received() const { return received_; }

 private:
  void keep_op(const std::vector<uint8_t>& data) {
    const eng::wire::Decoded d = eng::wire::decode(data, data.size());
    if (!d.value) return;
    const auto m = eng::wire::parse_envelope(*d.value);
    if (!m || m->kind != eng::wire::Kind::Rpc) return;
    ops_.push_back(m->op);
    args_.push_back(m->body);
  }
  static constexpr uint32_t LINK_TIMEOUT_MS = 120000;
  bool keep_ops_ = false;
  std::vector<std::string> ops_;
  std::vector<eng::Record> args_;
  uint64_t state_seq_ = 0;
  std::unique_ptr<eng::EnetTransport> t_;
  eng::LinkId link_ = 1;
  bool connected_ = false;
  bool closed_ = false;
  int received_ = 0;
};

}  // namespace testsupport
