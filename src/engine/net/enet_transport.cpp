// ENet hosts and peers behind the transport interface.
#include "engine/net/enet_transport.hpp"

#include <enet/enet.h>

#include <cstdint>

namespace eng {

namespace {
// Packets queued towards a slow peer are bounded as well as single packets.
constexpr size_t WAITING_DATA_FACTOR = 2;

uint32_t packet_flags(Channel ch) {
  switch (ch) {
    case Channel::Reliable: return ENET_PACKET_FLAG_RELIABLE;
    case Channel::Unreliable: return ENET_PACKET_FLAG_UNSEQUENCED;
    case Channel::Replication: return 0;  // unreliable, sequenced: an older state never overtakes a newer one
  }
  return ENET_PACKET_FLAG_RELIABLE;
}

LinkId link_of(ENetPeer* peer) { return LinkId(reinterpret_cast<uintptr_t>(peer->data)); }
}  // namespace

// enet_initialize is counted by the platform's socket layer, so each transport may pair its own calls.
EnetTransport::EnetTransport() : library_(enet_initialize() == 0) {}

EnetTransport::~EnetTransport() {
  close();
  if (library_) enet_deinitialize();
}

void EnetTransport::apply_receive_cap() {
  host_->maximumPacketSize = limits_.max_receive;
  host_->maximumWaitingData = limits_.max_receive * WAITING_DATA_FACTOR;
}

Err EnetTransport::listen(const std::string& bind, uint16_t port, int max_links, TransportLimits limits) {
  if (!library_) return Err::CantCreate;
  if (host_) return Err::AlreadyInUse;
  ENetAddress addr{};
  addr.host = ENET_HOST_ANY;
  addr.port = port;
  if (bind != "*" && enet_address_set_host_ip(&addr, bind.c_str()) != 0) return Err::InvalidParameter;
  host_ = enet_host_create(&addr, size_t(max_links), CHANNEL_COUNT, 0, 0);
  if (!host_) return Err::CantCreate;
  limits_ = limits;
  apply_receive_cap();
  // ENet's own per-address count covers links in every state, the transport's handshake included, so one
  // address churning links cannot take every slot before the network layer sees them.
  if (limits.max_links_per_address > 0) host_->duplicatePeers = size_t(limits.max_links_per_address);
  return Err::Ok;
}

Err EnetTransport::connect(const std::string& address, uint16_t port, TransportLimits limits) {
  if (!library_) return Err::CantCreate;
  if (host_) return Err::AlreadyInUse;
  ENetAddress addr{};
  if (enet_address_set_host(&addr, address.c_str()) != 0) return Err::CantResolve;
  addr.port = port;
  ENetAddress local{};
  local.host = ENET_HOST_ANY;
  local.port = 0;
  if (!source_address_.empty() && enet_address_set_host_ip(&local, source_address_.c_str()) != 0)
    return Err::InvalidParameter;
  host_ = enet_host_create(source_address_.empty() ? nullptr : &local, 1, CHANNEL_COUNT, 0, 0);
  if (!host_) return Err::CantCreate;
  limits_ = limits;
  apply_receive_cap();
  ENetPeer* peer = enet_host_connect(host_, &addr, CHANNEL_COUNT, 0);
  if (!peer) {
    enet_host_destroy(host_);
    host_ = nullptr;
    return Err::CantCreate;
  }
  adopt(peer);
  return Err::Ok;
}

uint16_t EnetTransport::local_port() const {
  if (!host_) return 0;
  ENetAddress addr{};
  if (enet_socket_get_address(host_->socket, &addr) != 0) return 0;
  return addr.port;
}

LinkId EnetTransport::adopt(ENetPeer* peer) {
  LinkId id = next_link_++;
  peer->data = reinterpret_cast<void*>(uintptr_t(id));
  links_[id] = peer;
  return id;
}

bool EnetTransport::send(LinkId link, Channel channel, const std::vector<uint8_t>& data) {
  auto it = links_.find(link);
  if (!host_ || it == links_.end() || data.size() > limits_.max_send) return false;
  ENetPacket* packet = enet_packet_create(data.data(), data.size(), packet_flags(channel));
  if (!packet) return false;
  // ENet checks one size for both directions; the send cap applies only while sending.
  host_->maximumPacketSize = limits_.max_send;
  int rc = enet_peer_send(it->second, uint8_t(channel), packet);
  host_->maximumPacketSize = limits_.max_receive;
  if (rc != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

void EnetTransport::set_link_timeout(LinkId link, uint32_t min_ms, uint32_t max_ms) {
  auto it = links_.find(link);
  if (it != links_.end()) enet_peer_timeout(it->second, 0, min_ms, max_ms);
}

void EnetTransport::disconnect(LinkId link) {
  auto it = links_.find(link);
  if (it != links_.end()) enet_peer_disconnect_later(it->second, 0);
}

void EnetTransport::drop(LinkId link) {
  auto it = links_.find(link);
  if (it == links_.end()) return;
  ENetPeer* peer = it->second;
  peer->data = nullptr;
  links_.erase(it);
  enet_peer_disconnect_now(peer, 0);
}

std::string EnetTransport::address(LinkId link) const {
  auto it = links_.find(link);
  if (it == links_.end()) return {};
  char buf[64] = {};
  if (enet_address_get_host_ip(&it->second->address, buf, sizeof buf) != 0) return {};
  return buf;
}

int EnetTransport::pump(int wait_ms) {
  if (!host_) return 0;
  int count = 0;
  ENetEvent ev;
  int timeout = wait_ms;
  while (host_ && enet_host_service(host_, &ev, enet_uint32(timeout)) > 0) {
    timeout = 0;
    TransportEvent out;
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        out.kind = TransportEvent::Kind::Connected;
      {
        // Our own outgoing peer keeps the id it got in connect(); an incoming one gets a fresh id.
        auto known = links_.find(link_of(ev.peer));
        out.link = known != links_.end() && known->second == ev.peer ? known->first : adopt(ev.peer);
      }
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        out.kind = TransportEvent::Kind::Disconnected;
        out.link = link_of(ev.peer);
        links_.erase(out.link);
        ev.peer->data = nullptr;
        if (out.link == 0) continue;
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        out.kind = TransportEvent::Kind::Received;
        out.link = link_of(ev.peer);
        out.channel = Channel(ev.channelID);
        out.data.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
        enet_packet_destroy(ev.packet);
        if (ev.channelID >= CHANNEL_COUNT || out.link == 0) continue;
        break;
      case ENET_EVENT_TYPE_NONE: continue;
    }
    queue_.push_back(std::move(out));
    ++count;
  }
  return count;
}

std::vector<TransportEvent> EnetTransport::take_events() {
  std::vector<TransportEvent> out;
  out.swap(queue_);
  return out;
}

void EnetTransport::flush() {
  if (host_) enet_host_flush(host_);
}

TransportTotals EnetTransport::totals() const {
  if (!host_) return {};
  return {host_->totalSentData, host_->totalSentPackets};
}

void EnetTransport::close() {
  if (!host_) return;
  // Disconnecting drops a peer's queue, so what is queued leaves first.
  enet_host_flush(host_);
  for (auto& [id, peer] : links_) enet_peer_disconnect(peer, 0);
  enet_host_flush(host_);
  enet_host_destroy(host_);
  host_ = nullptr;
  links_.clear();
  queue_.clear();
}

}  // namespace eng
