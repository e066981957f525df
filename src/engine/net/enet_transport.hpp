// The real transport: ENet over UDP, with the packet caps lowered from ENet's 32 MiB default.
#pragma once
#include <map>
#include <memory>

#include "engine/net/transport.hpp"

struct _ENetHost;
struct _ENetPeer;

namespace eng {

class EnetTransport final : public Transport {
 public:
  EnetTransport();
  ~EnetTransport() override;
  EnetTransport(const EnetTransport&) = delete;
  EnetTransport& operator=(const EnetTransport&) = delete;

  Err listen(const std::string& bind, uint16_t port, int max_links, TransportLimits limits) override;
  Err connect(const std::string& address, uint16_t port, TransportLimits limits) override;
  uint16_t local_port() const override;
  bool send(LinkId link, Channel channel, const std::vector<uint8_t>& data) override;
  void disconnect(LinkId link) override;
  void drop(LinkId link) override;
  std::string address(LinkId link) const override;
  int pump(int wait_ms) override;
  std::vector<TransportEvent> take_events() override;
  void flush() override;
  void close() override;
  TransportTotals totals() const override;
  // How long a link's unacknowledged reliable packets may wait before ENet gives the link up (ENet's own
  // default is 5 to 30 s).
  void set_link_timeout(LinkId link, uint32_t min_ms, uint32_t max_ms);
  // The local address a later connect sends from (port chosen by the system); by default any.
  void set_source_address(std::string address) { source_address_ = std::move(address); }

 private:
  LinkId adopt(_ENetPeer* peer);
  void apply_receive_cap();

  _ENetHost* host_ = nullptr;
  bool library_ = false;
  TransportLimits limits_;
  std::map<LinkId, _ENetPeer*> links_;
  LinkId next_link_ = 1;
  std::string source_address_;
  std::vector<TransportEvent> queue_;
};

}  // namespace eng
