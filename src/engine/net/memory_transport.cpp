// In-process links between transports of one hub, with scripted drops and delays.
#include "engine/net/memory_transport.hpp"

#include <algorithm>

namespace eng {

// Simulates a network inside one process. The hub maps port numbers to transports, supplies the
// clock and holds the rules that drop or delay packets. Sending hands an event with a due time
// directly to the destination transport; its pump later moves what is due from inbox_ to queue_,
// and take_events hands that to the caller. Each end numbers its links itself, so every link
// stores the other end's port and link id. Transports call back into the hub when destroyed, so
// the hub must outlive them.
std::unique_ptr<Transport> MemoryHub::make_transport() { return std::make_unique<MemoryTransport>(*this); }

// Port 0 is skipped because it stands for "no port" elsewhere: listen then keeps the current port,
// and a link with remote port 0 has no other end.
uint16_t MemoryHub::register_transport(MemoryTransport* t) {
  while (transports_.count(next_port_) || next_port_ == 0) ++next_port_;
  transports_[next_port_] = t;
  return next_port_++;
}

void MemoryHub::unregister_transport(uint16_t port) { transports_.erase(port); }

MemoryTransport* MemoryHub::find(uint16_t port) const {
  auto it = transports_.find(port);
  return it == transports_.end() ? nullptr : it->second;
}

// Returns false when the packet is to be lost. A rule with times 0 is spent, a positive count
// loses one per match, and a negative one never runs out. Delays don't add up: matching rules of 2
// and 5 ticks give 5. A drop ends the search, but delay rules matched before it have already used
// up a count.
bool MemoryHub::route(const MemoryPacket& p, int& delay) {
  delay = 0;
  for (auto& r : rules_) {
    if (r.times == 0 || !r.match || !r.match(p)) continue;
    if (r.times > 0) --r.times;
    if (r.action == MemoryRule::Action::Drop) {
      ++dropped_;
      return false;
    }
    delay = std::max(delay, r.delay_ticks);
  }
  return true;
}

// Clients get a port too, since the server's side of a link needs one to send back to.
MemoryTransport::MemoryTransport(MemoryHub& hub) : hub_(hub) { port_ = hub_.register_transport(this); }

MemoryTransport::~MemoryTransport() {
  // Closing first lets the other ends hear of the disconnect; unregistering then keeps the hub
  // from returning a dangling pointer.
  close();
  hub_.unregister_transport(port_);
}

Err MemoryTransport::listen(const std::string&, uint16_t port, int max_links, TransportLimits limits) {
  if (listening_ || !links_.empty()) return Err::AlreadyInUse;
  if (port != 0 && port != port_) {
    // Take the asked-for port, as a socket bind would; a taken one fails.
    if (hub_.find(port)) return Err::CantCreate;
    // Reached only once the new port is known to be free, so a failed listen leaves the old
    // registration in place.
    hub_.unregister_transport(port_);
    port_ = port;
    hub_.transports_[port_] = this;
  }
  listening_ = true;
  max_links_ = max_links;
  limits_ = limits;
  return Err::Ok;
}

LinkId MemoryTransport::new_link(uint16_t remote_port, LinkId remote_link) {
  LinkId id = next_link_++;
  Remote r;
  r.port = remote_port;
  r.link = remote_link;
  links_[id] = r;
  return id;
}

Err MemoryTransport::connect(const std::string&, uint16_t port, TransportLimits limits) {
  if (listening_ || !links_.empty()) return Err::AlreadyInUse;
  limits_ = limits;
  // The link exists before the server is looked up, so an unanswered attempt still returns Ok. Its
  // remote port stays 0, which makes send refuse it.
  LinkId mine = new_link(0, 0);
  MemoryTransport* server = hub_.find(port);
  // As with a full server or nobody listening, the attempt goes unanswered and times out.
  if (!server || !server->listening_ || int(server->links_.size()) >= server->max_links_) return Err::Ok;
  LinkId theirs = server->new_link(port_, mine);
  links_[mine].port = port;
  links_[mine].link = theirs;
  uint64_t due = hub_.now();
  server->arrive({TransportEvent{TransportEvent::Kind::Connected, theirs, Channel::Reliable, {}}, due, 0});
  arrive({TransportEvent{TransportEvent::Kind::Connected, mine, Channel::Reliable, {}}, due, 0});
  return Err::Ok;
}

bool MemoryTransport::send(LinkId link, Channel channel, const std::vector<uint8_t>& data) {
  auto it = links_.find(link);
  if (it == links_.end() || it->second.port == 0 || data.size() > limits_.max_send) return false;
  Remote& r = it->second;
  // Counted before the rules run, so a dropped packet leaves a gap. The receiver only compares
  // order, so gaps do no harm.
  uint64_t seq = ++r.sent_seq[size_t(channel)];
  MemoryTransport* dest = hub_.find(r.port);
  // True means accepted, not delivered: packets to a vanished transport or dropped by a rule also
  // return true.
  if (!dest) return true;
  MemoryPacket p{port_, r.port, channel, &data};
  int delay = 0;
  if (!hub_.route(p, delay)) return true;
  // An unheld packet is due at once and is read at the receiver's next frame; a held one `delay` frames later.
  const uint64_t due = hub_.now() + (delay > 0 ? uint64_t(delay) + 1 : 0);
  // A delay of 2 at tick 10 gives due 13, against 10 for an unheld packet. The event carries
  // r.link, the id the receiver knows the link by.
  dest->arrive({TransportEvent{TransportEvent::Kind::Received, r.link, channel, data}, due, seq});
  return true;
}

void MemoryTransport::disconnect(LinkId link) {
  auto it = links_.find(link);
  if (it == links_.end()) return;
  if (MemoryTransport* dest = hub_.find(it->second.port))
    dest->arrive({TransportEvent{TransportEvent::Kind::Disconnected, it->second.link, Channel::Reliable, {}},
                  hub_.now(), 0});
  // The local end learns of it through its own inbox too, and the link stays in links_ until pump
  // reaches this event. Setting the port to 0 stops sends at once; a second Disconnected for the
  // same link is discarded in pump, as the link is gone by then.
  arrive({TransportEvent{TransportEvent::Kind::Disconnected, link, Channel::Reliable, {}}, hub_.now(), 0});
  it->second.port = 0;
}

int MemoryTransport::pump(int) {
  int count = 0;
  const uint64_t now = hub_.now();
  // A held reliable packet holds back every later reliable packet and the disconnect of its link.
  std::map<LinkId, bool> blocked;
  for (auto it = inbox_.begin(); it != inbox_.end();) {
    TransportEvent& ev = it->event;
    bool ordered = ev.kind != TransportEvent::Kind::Received || ev.channel == Channel::Reliable;
    // With reliable A due at 13 and reliable B due at 10 behind it, B waits for A, while an
    // unreliable packet on the same link still passes.
    bool due = it->due <= now && !(ordered && blocked[ev.link]);
    if (!due) {
      if (ordered) blocked[ev.link] = true;
      ++it;
      continue;
    }
    auto link = links_.find(ev.link);
    // Events for a link already erased, such as a delayed unreliable packet after its disconnect,
    // are discarded uncounted.
    bool keep = link != links_.end();
    if (keep && ev.kind == TransportEvent::Kind::Received) {
      if (ev.data.size() > limits_.max_receive) keep = false;
      if (ev.channel == Channel::Replication) {
        // Sequenced: a packet older than one already delivered is dropped.
        if (it->seq <= link->second.last_delivered_seq2) keep = false;
        else link->second.last_delivered_seq2 = it->seq;
      }
    }
    if (keep && ev.kind == TransportEvent::Kind::Disconnected) links_.erase(link);
    if (keep) {
      queue_.push_back(std::move(ev));
      ++count;
    }
    it = inbox_.erase(it);
  }
  return count;
}

std::vector<TransportEvent> MemoryTransport::take_events() {
  std::vector<TransportEvent> out;
  out.swap(queue_);
  return out;
}

// Tells the other ends but queues nothing locally, and discards events not yet taken. Links with
// remote port 0 find no transport and are skipped. The port stays registered, so the transport can
// listen or connect again.
void MemoryTransport::close() {
  for (auto& [id, r] : links_)
    if (MemoryTransport* dest = hub_.find(r.port))
      dest->arrive({TransportEvent{TransportEvent::Kind::Disconnected, r.link, Channel::Reliable, {}}, hub_.now(), 0});
  links_.clear();
  inbox_.clear();
  queue_.clear();
  listening_ = false;
}

}  // namespace eng
