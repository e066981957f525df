// The packet transport under the network layer: connections ("links"), three channels, events.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/net_types.hpp"

namespace eng {

using LinkId = uint32_t;  // a transport's own handle for one connection; never a peer id

struct TransportEvent {
  enum class Kind { Connected, Disconnected, Received } kind = Kind::Received;
  LinkId link = 0;
  Channel channel = Channel::Reliable;
  std::vector<uint8_t> data;
};

// What a transport has put on the wire since it opened, for measurements: payload and protocol bytes (not the
// IP and UDP headers) and datagrams.
struct TransportTotals {
  uint64_t bytes_sent = 0;
  uint64_t datagrams_sent = 0;
};

// Largest packet this end accepts and largest it may send.
struct TransportLimits {
  size_t max_receive = MAX_FROM_CLIENT_BYTES;
  size_t max_send = MAX_FROM_HOST_BYTES;
  // Hosting: links one address may hold at once, whatever their state; 0 for no limit.
  int max_links_per_address = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Hosting; port 0 asks for an ephemeral port (see local_port). A taken port fails: no address reuse.
  virtual Err listen(const std::string& bind, uint16_t port, int max_links, TransportLimits limits) = 0;
  virtual Err connect(const std::string& address, uint16_t port, TransportLimits limits) = 0;
  virtual uint16_t local_port() const = 0;
  // Queues a packet; false when the link is unknown or the packet is over the send cap.
  virtual bool send(LinkId link, Channel channel, const std::vector<uint8_t>& data) = 0;
  // The address a link's other end sends from, without the port; empty when unknown.
  virtual std::string address(LinkId /*link*/) const { return {}; }
  // Ends a link after what was already queued to it.
  virtual void disconnect(LinkId link) = 0;
  // Ends a link at once, freeing its slot without waiting for the other end; no event follows.
  virtual void drop(LinkId link) { disconnect(link); }
  // Moves what has arrived into the event queue, waiting at most wait_ms for the first; returns the count.
  virtual int pump(int wait_ms) = 0;
  virtual std::vector<TransportEvent> take_events() = 0;
  virtual void flush() = 0;
  // Sends what is queued, ends every link and releases the socket. No events follow.
  virtual void close() = 0;
  virtual TransportTotals totals() const { return {}; }
};

}  // namespace eng
