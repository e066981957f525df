// The high-level network of one instance: hosting and joining, peer ids, remote calls by object path and
// operation name, replication, and the checks every incoming message passes before game code sees it.
#pragma once
#include "engine/core/rng.hpp"
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/rate_budget.hpp"
#include "engine/core/signal.hpp"
#include "engine/net/net_types.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/net/transport.hpp"
#include "engine/net/wire.hpp"

namespace eng {

class Context;
class Replicator;

struct NetConfig {
  double connect_timeout_sec = 5.0;  // on the instance's clock: the hello-welcome handshake included
  double keepalive_sec = 1.0;        // an unchanged replicated state is still sent this often
  // Host: a link that has not said hello by then is closed, so silent links cannot hold the slots.
  double hello_timeout_sec = 3.0;
  // Host: what one link may send, whatever it is. Far above what a player playing sends (a few dozen
  // messages a second, a burst of chunk reports on joining), and low enough that one link flooding at
  // the transport's full rate costs the host's frame a small part of its time. Over it, packets are
  // dropped unread.
  double link_messages_per_sec = 600, link_message_burst = 600;
  double link_bytes_per_sec = double(MAX_FROM_CLIENT_BYTES), link_byte_burst = 2.0 * double(MAX_FROM_CLIENT_BYTES);
  std::string build_id = "vorble";
};

// Dropped messages by reason (debug statistics; drops are otherwise silent).
struct NetStats {
  int oversize = 0;
  int too_deep = 0;
  int malformed = 0;
  int wrong_state = 0;  // system messages in the wrong direction, or anything before the welcome
  int unknown_path = 0;
  int unknown_op = 0;
  int wrong_direction = 0;
  int not_owner = 0;
  int bad_args = 0;
  int stale = 0;
  int over_budget = 0;  // past the link's budget or the operation's own rate
  int hello_timeouts = 0;
  int pending_refused = 0;  // links refused because their address already holds its share of waiting links
  int total() const {
    return oversize + too_deep + malformed + wrong_state + unknown_path + unknown_op + wrong_direction +
           not_owner + bad_args + stale + over_budget;
  }
};

struct RpcTraceEntry {
  enum class Dir { Out, In } dir = Dir::Out;
  uint64_t frame = 0;
  PeerId peer = 0;  // Out: the destination; In: the sender
  std::string path;
  std::string op;
};

class Net {
 public:
  explicit Net(Context& ctx);
  ~Net();
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  // Binds UDP without address reuse: a taken port gives CantCreate, so a caller can try the next one.
  Err create_server(uint16_t port, int max_clients = DEFAULT_MAX_CLIENTS, std::string_view bind = "*");
  Err create_client(std::string_view address, int port);
  void create_offline_server();  // a host with nobody joined and no transport
  void close();                  // ends every connection and returns to offline

  bool has_peer() const { return transport_ != nullptr; }
  ConnStatus status() const { return status_; }
  // Offline counts as the host: a direct call then is a call on the host.
  bool is_server() const { return role_ != Role::Client; }
  PeerId unique_id() const { return unique_id_; }
  std::vector<PeerId> peers() const;  // host: the welcomed clients
  // Host: the network address a welcomed client connects from (no port), empty when unknown.
  std::string peer_address(PeerId peer) const;
  uint16_t local_port() const { return transport_ ? transport_->local_port() : 0; }

  Signal<PeerId> peer_connected, peer_disconnected;
  Signal<> connected_to_server, connection_failed, server_disconnected;

  // 0 outside dispatch (a direct call); the sender in dispatch; this instance's id in call-local runs.
  PeerId rpc_sender() const { return sender_stack_.empty() ? 0 : sender_stack_.back(); }
  // In dispatch of an operation that answers over its rate: true when this call is past it.
  bool over_rate() const { return over_rate_; }
  // Host, while a client's state is applied: the number of the packet it came in (0 elsewhere). Packets of
  // one stream are numbered in sending order, one a tick at most.
  uint64_t replication_seq() const { return applying_seq_; }

  // Registers `C::bind_rpcs` once; needed before calls for C arrive. The calls below register their own class.
  template <class C>
  RpcTable<C>& register_rpcs() { return registry_.table<C>(); }
  RpcRegistry& registry() { return registry_; }

  // To every peer (a client's only peer is the host), after a local run when the operation is call-local.
  template <class N, class... A>
  void rpc(N& node, std::string_view op, const A&... args) {
    prepare<N>();
    send_rpc(Target::All, 0, node, op, pack(args...));
  }
  // To one peer; to oneself only when call-local.
  template <class N, class... A>
  void rpc_to(PeerId peer, N& node, std::string_view op, const A&... args) {
    prepare<N>();
    send_rpc(Target::One, peer, node, op, pack(args...));
  }
  // On the host a direct call (sender 0); on a client a call to peer 1.
  template <class N, class... A>
  void call_host(N& node, std::string_view op, const A&... args) {
    prepare<N>();
    send_rpc(Target::Host, SERVER_PEER, node, op, pack(args...));
  }

  NetConfig& config() { return config_; }
  const NetStats& stats() const { return stats_; }
  void set_transport_factory(std::function<std::unique_ptr<Transport>()> factory) { factory_ = std::move(factory); }
  Transport* transport() { return transport_.get(); }

  // Per-instance record of remote calls sent and run, for ordering tests.
  void set_trace(bool on) { tracing_ = on; }
  const std::vector<RpcTraceEntry>& trace() const { return trace_; }
  void clear_trace() { trace_.clear(); }

  // Frame work: incoming events and messages; replication sends and the flush.
  void poll();
  void send_tick(double dt);

  void add_replicator(Replicator* r);
  void remove_replicator(Replicator* r);

 private:
  enum class Role { Offline, Server, Client };
  enum class Target { All, One, Host };
  struct Link {
    PeerId id = 0;
    bool welcomed = false;
    uint64_t connected_ms = 0;
    std::string address;  // where it connects from, without the port
    RateBudget messages, bytes;
    std::map<std::string, RateBudget, std::less<>> op_budgets;  // operations with a rate of their own
  };
  struct SenderScope {
    SenderScope(Net& n, PeerId id) : net(n) { net.sender_stack_.push_back(id); }
    ~SenderScope() { net.sender_stack_.pop_back(); }
    Net& net;
  };

  template <class N>
  void prepare() {
    if constexpr (requires(RpcTable<N>& t) { N::bind_rpcs(t); }) registry_.table<N>();
  }
  template <class... A>
  static Record pack(const A&... args) {
    Record a = Record::array();
    (a.push_back(encode_arg<A>(args)), ...);
    return a;
  }

  void send_rpc(Target target, PeerId peer, Node& node, std::string_view op, Record args);
  void run_local(Node& node, const RpcEntry& e, const Record& args, PeerId as_sender);
  bool send_to_peer(PeerId peer, Channel ch, const std::vector<uint8_t>& bytes);
  void record(RpcTraceEntry::Dir dir, PeerId peer, const std::string& path, const std::string& op);

  void handle_event(const TransportEvent& ev);
  void handle_server_event(const TransportEvent& ev);
  void handle_client_event(const TransportEvent& ev);
  std::optional<wire::Message> decode(const std::vector<uint8_t>& data, size_t cap);
  void dispatch_rpc(const wire::Message& m, PeerId sender);
  void receive_replication(const wire::Message& m, PeerId sender);
  void receive_replication_ids(const wire::Message& m);
  struct ReplicationOut;
  void send_replication_to(PeerId peer, const std::vector<ReplicationOut>& outs);
  Node* resolve(const std::string& path);
  PeerId new_peer_id();
  void reset(Role role);
  void fail_connection(bool was_welcomed);
  void close_silent_links();
  bool within_op_rate(PeerId sender, const RpcEntry& e);

  Context& ctx_;
  NetConfig config_;
  NetStats stats_;
  RpcRegistry registry_;
  std::function<std::unique_ptr<Transport>()> factory_;
  std::unique_ptr<Transport> transport_;
  uint64_t generation_ = 0;  // changes whenever the transport goes, so a batch of events stops early
  Role role_ = Role::Offline;
  ConnStatus status_ = ConnStatus::Disconnected;
  PeerId unique_id_ = SERVER_PEER;
  int max_clients_ = 0;
  std::map<LinkId, Link> links_;
  std::map<PeerId, LinkId> peer_links_;
  std::set<PeerId> issued_ids_;  // never reused while this host runs
  LinkId host_link_ = 0;
  bool welcomed_ = false;
  uint64_t connect_started_ms_ = 0;
  Rng id_rng_;
  std::vector<PeerId> sender_stack_;
  bool over_rate_ = false;
  uint64_t applying_seq_ = 0;
  std::vector<NodeRef<Replicator>> replicators_;
  // Replication streams, per client on the host and for the host on a client.
  struct ReplicationStream {
    uint64_t sent_seq = 0;
    uint64_t received_seq = 0;
    std::unordered_set<uint64_t> bound;  // host: the object numbers this client has been told
    std::vector<uint64_t> forgotten;     // host: numbers of objects gone since, to tell it
    bool fresh = true;                   // host: a newcomer that has not had a tick yet
  };
  std::map<PeerId, ReplicationStream> streams_;
  std::unordered_map<uint64_t, std::string> wire_paths_;  // client: the host's object numbers
  uint64_t next_wire_id_ = 1;
  bool tracing_ = false;
  std::vector<RpcTraceEntry> trace_;
};

}  // namespace eng
