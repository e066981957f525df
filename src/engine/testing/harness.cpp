// Instance creation, the lock-step frame and the delivery rounds between frames.
#include "engine/testing/harness.hpp"

#include "engine/net/enet_transport.hpp"

namespace eng::testkit {

namespace {
// Builds instances on one shared clock and drives them in lock step: a frame moves the clock, runs
// the instances in creation order, then pumps their transports until nothing arrives. Hosts must
// be added before clients, which connect to the port the first host recorded. Settling stops after
// 50 rounds, so peers that keep answering each other cannot hang a test.
constexpr int MAX_SETTLE_ROUNDS = 50;
// Loopback delivers within the send call; one short wait per quiet round catches a straggler.
constexpr int CONFIRM_WAIT_MS = 1;
}  // namespace

Harness::Harness() : Harness(Opts{}) {}

Harness::Harness(Opts opts)
    : opts_(std::move(opts)), clock_(std::make_shared<FakeClock>()), data_("vorble-harness") {
  if (!opts_.real_enet) hub_ = std::make_unique<MemoryHub>();
}

Harness::~Harness() {
  // Clients first, so a host never sees its peers vanish in the middle of its own teardown.
  while (!instances_.empty()) instances_.pop_back();
}

Instance& Harness::make(std::string tag) {
  auto inst = std::make_unique<Instance>();
  inst->tag = tag;
  auto dir = data_.path() / tag;
  std::filesystem::create_directories(dir);
  auto o = testsupport::headless_options(clock_, dir, "[" + tag + "]");
  // The size is read before this instance is stored: with seed 1 the first gets 1, the second 2,
  // the same on every run.
  o.entropy_seed = opts_.seed + instances_.size();
  o.assets_root = opts_.assets_root;
  inst->ctx = std::make_unique<Context>(o);
  inst->ctx->log().set_echo(false);
  Net& net = inst->ctx->net();
  net.config().connect_timeout_sec = opts_.connect_timeout_sec;
  // The raw pointer holds because the destructor empties `instances_` while the hub still exists.
  if (hub_) net.set_transport_factory([hub = hub_.get()] { return hub->make_transport(); });
  else net.set_transport_factory([] { return std::make_unique<EnetTransport>(); });
  if (opts_.boot) opts_.boot(*inst->ctx);
  inst->ctx->tree().change_screen_now(opts_.screen ? opts_.screen(*inst->ctx) : std::make_unique<Node>("Screen"));
  instances_.push_back(std::move(inst));
  // The reference survives later additions, since a growing vector moves the owning pointers and
  // not the instances.
  return *instances_.back();
}

Instance& Harness::add_instance(std::string tag) { return make(std::move(tag)); }

Instance& Harness::add_host(std::string tag, uint16_t port) {
  Instance& h = make(std::move(tag));
  Err e = h.net().create_server(port, opts_.max_clients, "127.0.0.1");
  // Read back because a requested port 0 lets the system choose; later hosts leave the first one's
  // port in place.
  if (e == Err::Ok && host_port_ == 0) host_port_ = h.net().local_port();
  return h;
}

Instance& Harness::add_client(std::string tag) {
  Instance& c = make(std::move(tag));
  c.net().create_client("127.0.0.1", host_port_);
  return c;
}

std::vector<Instance*> Harness::instances() {
  std::vector<Instance*> out;
  for (auto& i : instances_) out.push_back(i.get());
  return out;
}

void Harness::settle() {
  for (int round = 0; round < MAX_SETTLE_ROUNDS; ++round) {
    int events = 0;
    for (auto& i : instances_)
      if (Transport* t = i->net().transport()) events += t->pump(0);
    // Handling an event may send more, so another round must look.
    if (events > 0) continue;
    if (!hub_) {
      bool first = true;
      for (auto& i : instances_)
        if (Transport* t = i->net().transport()) {
          // Only the first transport waits, so a quiet round costs one wait however many instances
          // there are.
          events += t->pump(first ? CONFIRM_WAIT_MS : 0);
          first = false;
        }
    }
    if (events == 0) return;
  }
}

void Harness::frame() {
  clock_->advance(opts_.dt);
  if (hub_) hub_->tick();
  for (auto& i : instances_) i->ctx->frame(opts_.dt);
  settle();
}

void Harness::frames(int n) {
  for (int k = 0; k < n; ++k) frame();
}

bool Harness::run_until(const std::function<bool()>& pred, int max_frames) {
  for (int k = 0; k < max_frames; ++k) {
    if (pred()) return true;
    frame();
  }
  // Checks the state after the last frame too; with `max_frames` 0 this is the only check.
  return pred();
}

bool Harness::run_until_connected(int max_frames) {
  return run_until(
      [&] {
        for (auto& i : instances_)
          if (!i->net().is_server() && i->net().status() != ConnStatus::Connected) return false;
        return true;
      },
      max_frames);
}

}  // namespace eng::testkit
