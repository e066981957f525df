// Connections, the hello-welcome handshake, the reception pipeline, remote calls and replication.
#include "engine/net/net.hpp"

#include <algorithm>
#include <random>

#include "engine/core/context.hpp"
#include "engine/net/enet_transport.hpp"
#include "engine/net/replicator.hpp"

namespace eng {

namespace {
constexpr int MAX_TRACE_ENTRIES = 100000;

// A network path stays inside the current screen: no "..", no empty or "." segments.
bool path_is_safe(std::string_view path) {
  if (path.empty()) return true;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}
}  // namespace

bool rpc_accepted_from_network(std::string_view op, PeerId sender, bool receiver_is_server) {
  if (op.starts_with("srv_")) return receiver_is_server;
  if (op.starts_with("cli_") || op.starts_with("rpc_")) return sender == SERVER_PEER;
  return false;
}

Net::Net(Context& ctx) : ctx_(ctx) {
  factory_ = [] { return std::make_unique<EnetTransport>(); };
  // Peer ids come from a stream of their own, seeded once from the instance's entropy.
  id_rng_.randomize(ctx_.rng());
}

Net::~Net() { close(); }

PeerId Net::new_peer_id() {
  for (;;) {
    auto id = PeerId(id_rng_.next_u32() & 0x7fffffffu);
    if (id > SERVER_PEER && !issued_ids_.count(id)) return id;
  }
}

void Net::reset(Role role) {
  if (transport_) transport_->close();
  transport_.reset();
  ++generation_;
  role_ = role;
  status_ = ConnStatus::Disconnected;
  unique_id_ = SERVER_PEER;
  links_.clear();
  peer_links_.clear();
  host_link_ = 0;
  welcomed_ = false;
  streams_.clear();
  wire_paths_.clear();
}

Err Net::create_server(uint16_t port, int max_clients, std::string_view bind) {
  if (role_ != Role::Offline || transport_) return Err::AlreadyInUse;
  if (max_clients < 1 || max_clients > 4095) return Err::InvalidParameter;
  auto t = factory_();
  // Slots for links still in the handshake, so links that never say hello cannot keep players out (they
  // time out), and one spare to refuse a connection beyond all of them at once instead of ignoring it.
  // One address may hold as many links as it has players and waiting links, and no more.
  Err e = t->listen(std::string(bind), port, max_clients + PENDING_LINK_SLOTS + 1,
                    {MAX_FROM_CLIENT_BYTES, MAX_FROM_HOST_BYTES, max_clients + PENDING_LINKS_PER_ADDRESS});
  if (e != Err::Ok) return e;
  reset(Role::Server);
  transport_ = std::move(t);
  issued_ids_.clear();
  max_clients_ = max_clients;
  status_ = ConnStatus::Connected;
  return Err::Ok;
}

Err Net::create_client(std::string_view address, int port) {
  if (role_ != Role::Offline || transport_) return Err::AlreadyInUse;
  if (port < 1 || port > 65535 || address.empty()) return Err::InvalidParameter;
  auto t = factory_();
  Err e = t->connect(std::string(address), uint16_t(port), {MAX_FROM_HOST_BYTES, MAX_FROM_CLIENT_BYTES});
  if (e != Err::Ok) return e;
  reset(Role::Client);
  transport_ = std::move(t);
  status_ = ConnStatus::Connecting;
  unique_id_ = 0;
  connect_started_ms_ = ctx_.clock().ticks_ms();
  return Err::Ok;
}

void Net::create_offline_server() {
  reset(Role::Offline);
  status_ = ConnStatus::Connected;
}

void Net::close() {
  reset(Role::Offline);
  issued_ids_.clear();
}

std::vector<PeerId> Net::peers() const {
  std::vector<PeerId> out;
  for (const auto& [id, link] : peer_links_) out.push_back(id);
  return out;
}

std::string Net::peer_address(PeerId peer) const {
  auto it = peer_links_.find(peer);
  return it != peer_links_.end() && transport_ ? transport_->address(it->second) : std::string();
}

// ---- reception ------------------------------------------------------------------------------------------

void Net::poll() {
  if (!transport_) return;
  transport_->pump(0);
  const uint64_t gen = generation_;
  for (const auto& ev : transport_->take_events()) {
    handle_event(ev);
    if (gen != generation_) return;  // a handler closed or replaced the connection
  }
  if (role_ == Role::Server) close_silent_links();
  if (role_ == Role::Client && status_ == ConnStatus::Connecting) {
    uint64_t waited = ctx_.clock().ticks_ms() - connect_started_ms_;
    if (double(waited) >= config_.connect_timeout_sec * 1000.0) fail_connection(false);
  }
}

void Net::close_silent_links() {
  const uint64_t now = ctx_.clock().ticks_ms();
  const auto limit_ms = uint64_t(std::max(0.0, config_.hello_timeout_sec) * 1000.0);
  for (auto it = links_.begin(); it != links_.end();) {
    if (it->second.welcomed || now - it->second.connected_ms < limit_ms) {
      ++it;
      continue;
    }
    ++stats_.hello_timeouts;
    transport_->drop(it->first);
    it = links_.erase(it);
  }
}

void Net::handle_event(const TransportEvent& ev) {
  if (role_ == Role::Server) handle_server_event(ev);
  else if (role_ == Role::Client) handle_client_event(ev);
}

std::optional<wire::Message> Net::decode(const std::vector<uint8_t>& data, size_t cap) {
  wire::Decoded d = wire::decode(data, cap);
  if (d.error == wire::DecodeError::Oversize) ++stats_.oversize;
  if (d.error == wire::DecodeError::TooDeep) ++stats_.too_deep;
  if (d.error == wire::DecodeError::Malformed) ++stats_.malformed;
  if (!d.value) return std::nullopt;
  auto m = wire::parse_envelope(*d.value);
  if (!m) ++stats_.malformed;
  return m;
}

void Net::handle_server_event(const TransportEvent& ev) {
  using K = TransportEvent::Kind;
  if (ev.kind == K::Connected) {
    // Only welcomed peers take the places; the rest of the slots are for links still saying hello.
    if (int(peer_links_.size()) >= max_clients_ || int(links_.size()) >= max_clients_ + PENDING_LINK_SLOTS) {
      transport_->send(ev.link, Channel::Reliable, wire::encode(wire::make_bye("full")));
      transport_->disconnect(ev.link);
      return;
    }
    // Links that never say hello all from one address, each opened again as soon as it is closed, once kept
    // every pending slot full and nobody else was ever welcomed: one address holds only its share of them.
    // Dropped at once, so the refused link frees its transport slot without waiting for the other end.
    std::string address = transport_->address(ev.link);
    const auto waiting_from_there = std::count_if(links_.begin(), links_.end(), [&](const auto& entry) {
      return !entry.second.welcomed && entry.second.address == address;
    });
    if (waiting_from_there >= PENDING_LINKS_PER_ADDRESS) {
      ++stats_.pending_refused;
      transport_->drop(ev.link);
      return;
    }
    Link link;
    link.address = std::move(address);
    link.connected_ms = ctx_.clock().ticks_ms();
    link.messages = RateBudget(config_.link_messages_per_sec, config_.link_message_burst);
    link.bytes = RateBudget(config_.link_bytes_per_sec, config_.link_byte_burst);
    links_[ev.link] = std::move(link);
    return;
  }
  auto it = links_.find(ev.link);
  if (it == links_.end()) return;  // a refused link, or one already gone
  Link& link = it->second;
  if (ev.kind == K::Disconnected) {
    PeerId id = link.welcomed ? link.id : 0;
    links_.erase(it);
    if (id) {
      peer_links_.erase(id);
      streams_.erase(id);
      peer_disconnected.emit(id);
    }
    return;
  }
  // Counted before anything is read, so a flood costs the host no more than dropping it.
  const double now_sec = ctx_.clock().monotonic_sec();
  if (!link.messages.take(now_sec) || !link.bytes.take(now_sec, double(ev.data.size()))) {
    ++stats_.over_budget;
    return;
  }
  auto m = decode(ev.data, MAX_FROM_CLIENT_BYTES);
  if (!m) return;
  if (!link.welcomed) {
    if (m->kind != wire::Kind::System || m->name != "hello") {
      ++stats_.wrong_state;
      return;
    }
    if (m->body[0].get<int64_t>() != wire::PROTOCOL_VERSION) {
      transport_->send(ev.link, Channel::Reliable, wire::encode(wire::make_bye("version")));
      transport_->disconnect(ev.link);
      links_.erase(it);
      return;
    }
    if (int(peer_links_.size()) >= max_clients_) {
      transport_->send(ev.link, Channel::Reliable, wire::encode(wire::make_bye("full")));
      transport_->disconnect(ev.link);
      links_.erase(it);
      return;
    }
    PeerId id = new_peer_id();
    issued_ids_.insert(id);
    link.id = id;
    link.welcomed = true;
    peer_links_[id] = ev.link;
    transport_->send(ev.link, Channel::Reliable, wire::encode(wire::make_welcome(id, wire::PROTOCOL_VERSION)));
    streams_[id] = ReplicationStream{};
    // A newcomer gets every state at the next tick: the host's own are sent to all again, the clients' latest
    // values to it alone.
    for (auto& r : replicators_)
      if (Replicator* rep = r.get(); rep && rep->parent() && rep->parent()->owner_peer() == unique_id_)
        rep->force_send_ = true;
    // After the welcome is queued, so whatever the handlers send follows it on the ordered stream.
    peer_connected.emit(id);
    return;
  }
  const PeerId sender = link.id;
  switch (m->kind) {
    case wire::Kind::System: ++stats_.wrong_state; return;
    case wire::Kind::Rpc: dispatch_rpc(*m, sender); return;
    case wire::Kind::Replication: receive_replication(*m, sender); return;
    case wire::Kind::ReplicationIds: ++stats_.wrong_direction; return;
  }
}

void Net::handle_client_event(const TransportEvent& ev) {
  using K = TransportEvent::Kind;
  if (ev.kind == K::Connected) {
    host_link_ = ev.link;
    transport_->send(ev.link, Channel::Reliable, wire::encode(wire::make_hello(wire::PROTOCOL_VERSION, config_.build_id)));
    return;
  }
  if (ev.link != host_link_) return;
  if (ev.kind == K::Disconnected) {
    fail_connection(welcomed_);
    return;
  }
  auto m = decode(ev.data, MAX_FROM_HOST_BYTES);
  if (!m) return;
  if (m->kind == wire::Kind::System) {
    if (m->name == "bye") {
      ctx_.log().trace("[net] host said bye: " + m->body[0].get<std::string>());
      return;
    }
    if (m->name != "welcome" || welcomed_) {
      ++stats_.wrong_state;
      return;
    }
    int64_t id = m->body[0].get<int64_t>();
    if (id <= SERVER_PEER || id > 0x7fffffff || m->body[1].get<int64_t>() != wire::PROTOCOL_VERSION) {
      ++stats_.wrong_state;
      return;
    }
    welcomed_ = true;
    unique_id_ = PeerId(id);
    streams_[SERVER_PEER] = ReplicationStream{};
    status_ = ConnStatus::Connected;
    connected_to_server.emit();
    return;
  }
  if (!welcomed_) {
    ++stats_.wrong_state;
    return;
  }
  if (m->kind == wire::Kind::Rpc) dispatch_rpc(*m, SERVER_PEER);
  else if (m->kind == wire::Kind::Replication) receive_replication(*m, SERVER_PEER);
  else receive_replication_ids(*m);
}

void Net::fail_connection(bool was_welcomed) {
  // The client keeps its id and role until close(), so handlers can still tell what it was.
  if (transport_) transport_->close();
  transport_.reset();
  ++generation_;
  status_ = ConnStatus::Disconnected;
  host_link_ = 0;
  if (was_welcomed) server_disconnected.emit();
  else connection_failed.emit();
}

Node* Net::resolve(const std::string& path) {
  Node* screen = ctx_.tree().current_screen();
  if (!screen || !path_is_safe(path)) return nullptr;
  return screen->find(path);
}

void Net::dispatch_rpc(const wire::Message& m, PeerId sender) {
  Node* node = resolve(m.name);
  if (!node) {
    ++stats_.unknown_path;
    return;
  }
  const RpcEntry* e = registry_.find(*node, m.op);
  if (!e) {
    ++stats_.unknown_op;
    return;
  }
  if (!rpc_accepted_from_network(m.op, sender, is_server())) {
    ++stats_.wrong_direction;
    return;
  }
  if (e->spec.mode == RpcMode::OwnerOnly && sender != node->owner_peer()) {
    ++stats_.not_owner;
    return;
  }
  const bool over = !within_op_rate(sender, *e);
  if (over) {
    ++stats_.over_budget;
    if (!e->spec.answer_over_rate) return;
  }
  if (!e->call(*node, m.body, false)) {
    ++stats_.bad_args;
    return;
  }
  record(RpcTraceEntry::Dir::In, sender, m.name, m.op);
  SenderScope scope(*this, sender);
  over_rate_ = over;
  e->call(*node, m.body, true);
  over_rate_ = false;
}

bool Net::within_op_rate(PeerId sender, const RpcEntry& e) {
  if (e.spec.max_per_sec <= 0 || role_ != Role::Server) return true;
  auto pl = peer_links_.find(sender);
  auto link = pl == peer_links_.end() ? links_.end() : links_.find(pl->second);
  if (link == links_.end()) return true;
  auto& budgets = link->second.op_budgets;
  auto it = budgets.find(e.name);
  if (it == budgets.end())
    it = budgets.emplace(e.name, RateBudget(e.spec.max_per_sec, std::max(1.0, e.spec.max_per_sec))).first;
  return it->second.take(ctx_.clock().monotonic_sec());
}

// ---- remote calls -----------------------------------------------------------------------------------------

void Net::record(RpcTraceEntry::Dir dir, PeerId peer, const std::string& path, const std::string& op) {
  if (!tracing_ || trace_.size() >= size_t(MAX_TRACE_ENTRIES)) return;
  trace_.push_back({dir, ctx_.tree().process_frame(), peer, path, op});
}

void Net::run_local(Node& node, const RpcEntry& e, const Record& args, PeerId as_sender) {
  SenderScope scope(*this, as_sender);
  const bool over = over_rate_;  // a call the handler makes itself is never over a rate
  over_rate_ = false;
  e.call(node, args, true);
  over_rate_ = over;
}

bool Net::send_to_peer(PeerId peer, Channel ch, const std::vector<uint8_t>& bytes) {
  if (!transport_) return false;
  if (role_ == Role::Client) return welcomed_ && peer == SERVER_PEER && transport_->send(host_link_, ch, bytes);
  auto it = peer_links_.find(peer);
  return it != peer_links_.end() && transport_->send(it->second, ch, bytes);
}

void Net::send_rpc(Target target, PeerId peer, Node& node, std::string_view op_view, Record args) {
  std::string op(op_view);
  const RpcEntry* e = registry_.find(node, op);
  if (!e) {
    ctx_.log().error("rpc: " + op + " is not registered for this object");
    return;
  }
  Node* screen = ctx_.tree().current_screen();
  if (!screen || (&node != screen && !screen->is_ancestor_of(&node))) {
    ctx_.log().error("rpc: " + op + " on an object outside the current screen");
    return;
  }
  const std::string path = node.path_from(screen);
  const std::vector<uint8_t> bytes = wire::encode(wire::make_rpc(path, op, std::move(args)));
  // Local runs decode the very bytes that peers get, so every copy sees the same values.
  wire::Decoded back = wire::decode(bytes, bytes.size());
  const Record decoded_args = back.value ? (*back.value)[3] : Record::array();
  if (!e->call(node, decoded_args, false)) {
    ctx_.log().error("rpc: arguments of " + op + " do not match its parameters");
    return;
  }
  const size_t cap = is_server() ? MAX_FROM_HOST_BYTES : MAX_FROM_CLIENT_BYTES;
  if (bytes.size() > cap) {
    ctx_.log().error("rpc: " + op + " is larger than a message may be");
    return;
  }
  const Channel ch = e->spec.transfer == Transfer::Reliable ? Channel::Reliable : Channel::Unreliable;
  const RpcEntry entry = *e;  // the handler may register classes and move the table
  NodeRef<Node> target_ref = node.ref();

  if (target == Target::Host && is_server()) {
    run_local(node, entry, decoded_args, 0);
    return;
  }
  if (target != Target::All && peer == unique_id_) {
    if (entry.spec.call_local) run_local(node, entry, decoded_args, unique_id_);
    else ctx_.log().warning("rpc: " + op + " to self is not call-local");
    return;
  }
  if (target == Target::All) {
    if (entry.spec.call_local) run_local(node, entry, decoded_args, unique_id_);
    std::vector<PeerId> dests = role_ == Role::Client ? std::vector<PeerId>{SERVER_PEER} : peers();
    for (PeerId p : dests)
      if (send_to_peer(p, ch, bytes)) record(RpcTraceEntry::Dir::Out, p, path, op);
    return;
  }
  if (send_to_peer(peer, ch, bytes)) record(RpcTraceEntry::Dir::Out, peer, path, op);
}

// ---- replication ------------------------------------------------------------------------------------------

namespace {
// States of one tick to one peer travel in packets of about this size, so none needs fragments.
constexpr size_t REPLICATION_PACKET_BYTES = 1200;
// A client keeps at most this many of the host's object numbers.
constexpr size_t MAX_WIRE_IDS = size_t(1) << 16;
}  // namespace

struct Net::ReplicationOut {
  Replicator* rep;
  Node* obj;
  std::vector<uint8_t> values;  // encoded once, for every receiver
  bool relay;                   // a client's state the host passes on
  bool to_all;                  // relay: every peer that sees it, not only newcomers
  mutable std::string path;     // made when first needed
};

void Net::add_replicator(Replicator* r) {
  r->wire_id_ = next_wire_id_++;
  replicators_.push_back(r->ref_as<Replicator>());
}

void Net::remove_replicator(Replicator* r) {
  std::erase_if(replicators_, [r](const NodeRef<Replicator>& ref) { return !ref.get() || ref.get() == r; });
  for (auto& [peer, stream] : streams_)
    if (stream.bound.erase(r->wire_id_)) stream.forgotten.push_back(r->wire_id_);
}

void Net::send_tick(double dt) {
  if (!transport_) return;
  Node* screen = ctx_.tree().current_screen();
  const bool can_send = status_ == ConnStatus::Connected && screen;
  std::vector<ReplicationOut> outs;
  for (size_t i = 0; can_send && i < replicators_.size(); ++i) {
    Replicator* r = replicators_[i].get();
    Node* obj = r ? r->parent() : nullptr;
    if (!obj) continue;
    if (obj->owner_peer() != unique_id_) {
      // The host passes a client's latest state on: what arrived since the last tick, or all of it to newcomers.
      if (role_ != Role::Server || r->relay_values_.is_null()) continue;
      if (obj != screen && !screen->is_ancestor_of(obj)) continue;
      const bool to_all = r->relay_pending_ || r->force_send_;
      r->relay_pending_ = false;
      r->force_send_ = false;
      outs.push_back({r, obj, wire::encode(r->relay_values_), true, to_all, {}});
      continue;
    }
    r->since_tick_ += dt;
    r->since_sent_ += dt;
    if (r->since_tick_ + 1e-9 < r->interval) continue;
    r->since_tick_ = 0;
    Record values = r->capture();
    if (!r->force_send_ && values == r->last_sent_ && r->since_sent_ + 1e-9 < config_.keepalive_sec) continue;
    if (obj != screen && !screen->is_ancestor_of(obj)) continue;
    r->force_send_ = false;
    r->since_sent_ = 0;
    outs.push_back({r, obj, wire::encode(values), false, true, {}});
    r->last_sent_ = std::move(values);
  }
  if (can_send) {
    if (role_ == Role::Client) send_replication_to(SERVER_PEER, outs);
    else
      for (PeerId p : peers()) send_replication_to(p, outs);
  }
  transport_->flush();
}

void Net::send_replication_to(PeerId peer, const std::vector<ReplicationOut>& outs) {
  auto sit = streams_.find(peer);
  if (sit == streams_.end()) return;
  ReplicationStream& stream = sit->second;
  Node* screen = ctx_.tree().current_screen();
  const bool host = role_ == Role::Server;
  wire::ReplicationBatch batch;
  wire::Json binds = wire::Json::array();
  auto send_batch = [&] {
    if (batch.empty()) return;
    send_to_peer(peer, Channel::Replication, batch.finish(++stream.sent_seq));
    batch.clear();
  };
  for (const ReplicationOut& o : outs) {
    if (host) {
      if (!o.rep->visible_for(peer)) continue;
      if (o.relay && (peer == o.obj->owner_peer() || !(o.to_all || stream.fresh))) continue;
    }
    const uint64_t id = o.rep->wire_id_;
    if (host && stream.bound.contains(id)) {
      batch.add(id, o.values);
    } else {
      // The path the first time, so this state lands whenever the number's message arrives.
      if (o.path.empty()) o.path = o.obj->path_from(screen);
      batch.add(o.path, o.values);
      if (host && stream.bound.size() < MAX_WIRE_IDS) {
        stream.bound.insert(id);
        binds.push_back(wire::Json::array({id, o.path}));
      }
    }
    if (batch.size() >= REPLICATION_PACKET_BYTES) send_batch();
  }
  stream.fresh = false;
  if (!binds.empty() || !stream.forgotten.empty()) {
    wire::Json forgotten = wire::Json::array();
    for (uint64_t id : stream.forgotten) forgotten.push_back(id);
    stream.forgotten.clear();
    send_to_peer(peer, Channel::Reliable, wire::encode(wire::make_replication_ids(std::move(binds), std::move(forgotten))));
  }
  send_batch();
}

void Net::receive_replication(const wire::Message& m, PeerId sender) {
  auto sit = streams_.find(sender);
  if (sit == streams_.end()) return;
  // Packets of one stream are numbered: one that comes after a later one is dropped whole.
  if (m.seq <= sit->second.received_seq) {
    ++stats_.stale;
    return;
  }
  sit->second.received_seq = m.seq;
  for (const wire::Json& entry : m.body) {
    const wire::Json& key = entry[0];
    const std::string* path = nullptr;
    if (key.is_string()) {
      path = key.get_ptr<const std::string*>();
    } else if (!is_server()) {
      auto it = wire_paths_.find(key.get<uint64_t>());
      if (it != wire_paths_.end()) path = &it->second;
    }
    Node* obj = path ? resolve(*path) : nullptr;
    Replicator* r = nullptr;
    if (obj)
      for (Node* c : obj->children())
        if ((r = dynamic_cast<Replicator*>(c))) break;
    if (!r) {
      ++stats_.unknown_path;
      continue;
    }
    // Only the owner's stream counts, and nobody takes state for an object of its own.
    if ((is_server() && sender != obj->owner_peer()) || obj->owner_peer() == unique_id_) {
      ++stats_.not_owner;
      continue;
    }
    applying_seq_ = is_server() ? m.seq : 0;
    const bool applied = r->apply(entry[1]);
    applying_seq_ = 0;
    if (!applied) {
      ++stats_.bad_args;
      continue;
    }
    if (is_server()) {
      // What the host took, not what was sent: the owner's setter may have kept its own value.
      r->relay_values_ = r->capture();
      r->relay_pending_ = true;
    }
  }
}

void Net::receive_replication_ids(const wire::Message& m) {
  for (const wire::Json& b : m.body[0])
    if (wire_paths_.size() < MAX_WIRE_IDS || wire_paths_.contains(b[0].get<uint64_t>()))
      wire_paths_[b[0].get<uint64_t>()] = b[1].get<std::string>();
  for (const wire::Json& id : m.body[1]) wire_paths_.erase(id.get<uint64_t>());
}

}  // namespace eng
