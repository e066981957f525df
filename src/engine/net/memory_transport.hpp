// An in-process transport for tests: same interface and channel rules as the real one, plus rules that
// drop or delay chosen packets (losses that loopback cannot produce).
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "engine/net/transport.hpp"

namespace eng {

class MemoryTransport;

// What a rule sees of one packet in flight.
struct MemoryPacket {
  uint16_t from_port = 0;  // the sending transport's port (clients get one too)
  uint16_t to_port = 0;
  Channel channel = Channel::Reliable;
  const std::vector<uint8_t>* data = nullptr;
};

struct MemoryRule {
  std::function<bool(const MemoryPacket&)> match;
  enum class Action { Drop, Delay } action = Action::Drop;
  int delay_ticks = 0;  // Delay: arrives this many hub ticks later than it would have (the harness ticks per frame)
  int times = 1;        // how many packets the rule takes; -1: no limit
};

class MemoryHub {
 public:
  MemoryHub() = default;
  MemoryHub(const MemoryHub&) = delete;
  MemoryHub& operator=(const MemoryHub&) = delete;

  std::unique_ptr<Transport> make_transport();
  void add_rule(MemoryRule rule) { rules_.push_back(std::move(rule)); }
  void clear_rules() { rules_.clear(); }
  void tick() { ++tick_; }
  uint64_t now() const { return tick_; }
  int dropped() const { return dropped_; }

 private:
  friend class MemoryTransport;
  uint16_t register_transport(MemoryTransport* t);
  void unregister_transport(uint16_t port);
  MemoryTransport* find(uint16_t port) const;
  // Applies the rules: false drops the packet, else `delay` says how many ticks to hold it.
  bool route(const MemoryPacket& p, int& delay);

  std::map<uint16_t, MemoryTransport*> transports_;
  std::vector<MemoryRule> rules_;
  uint16_t next_port_ = 30000;
  uint64_t tick_ = 0;
  int dropped_ = 0;
};

class MemoryTransport final : public Transport {
 public:
  explicit MemoryTransport(MemoryHub& hub);
  ~MemoryTransport() override;

  Err listen(const std::string& bind, uint16_t port, int max_links, TransportLimits limits) override;
  Err connect(const std::string& address, uint16_t port, TransportLimits limits) override;
  uint16_t local_port() const override { return listening_ ? port_ : 0; }
  bool send(LinkId link, Channel channel, const std::vector<uint8_t>& data) override;
  void disconnect(LinkId link) override;
  // Every transport of a hub is on one machine, as loopback links are.
  std::string address(LinkId link) const override { return links_.count(link) ? "memory" : ""; }
  int pump(int wait_ms) override;
  std::vector<TransportEvent> take_events() override;
  void flush() override {}
  void close() override;

 private:
  friend class MemoryHub;
  struct Remote {
    uint16_t port = 0;
    LinkId link = 0;
    uint64_t sent_seq[CHANNEL_COUNT] = {0, 0, 0};
    uint64_t last_delivered_seq2 = 0;
  };
  struct InFlight {
    TransportEvent event;
    uint64_t due = 0;
    uint64_t seq = 0;
  };
  void arrive(InFlight item) { inbox_.push_back(std::move(item)); }
  LinkId new_link(uint16_t remote_port, LinkId remote_link);

  MemoryHub& hub_;
  uint16_t port_ = 0;
  bool listening_ = false;
  int max_links_ = 0;
  TransportLimits limits_;
  std::map<LinkId, Remote> links_;
  LinkId next_link_ = 1;
  std::deque<InFlight> inbox_;
  std::vector<TransportEvent> queue_;
};

}  // namespace eng
