// Several game instances in one process on one fake clock, joined over real loopback ENet or an in-memory
// hub, stepped frame by frame with every sent packet delivered before the next frame.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/context.hpp"
#include "engine/net/memory_transport.hpp"
#include "engine/net/net.hpp"
#include "support/test_support.hpp"

namespace eng::testkit {

struct Instance {
  std::string tag;
  std::unique_ptr<Context> ctx;
  Net& net() { return ctx->net(); }
  SceneTree& tree() { return ctx->tree(); }
  Node* screen() { return ctx->tree().current_screen(); }
};

class Harness {
 public:
  struct Opts {
    bool real_enet = true;
    double dt = 1.0 / 60;
    uint64_t seed = 1;
    int max_clients = DEFAULT_MAX_CLIENTS;
    double connect_timeout_sec = 0.5;
    // Every instance's packaged-assets folder (empty: none, so everything is drawn or synthesised).
    std::filesystem::path assets_root;
    // Runs on each new context before its screen is made (the game's boot, later).
    std::function<void(Context&)> boot;
    // Makes each instance's first screen; by default a plain node named "Screen".
    std::function<std::unique_ptr<Node>(Context&)> screen;
  };
  Harness();
  explicit Harness(Opts opts);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  Instance& add_instance(std::string tag);                       // no network
  Instance& add_host(std::string tag = "host", uint16_t port = 0);  // port 0: ephemeral, read back
  Instance& add_client(std::string tag);                         // joins the first host
  uint16_t host_port() const { return host_port_; }

  void frame();  // advances the clock, runs every instance one frame in order, then settles
  void frames(int n);
  bool run_until(const std::function<bool()>& pred, int max_frames = 600);
  bool run_until_connected(int max_frames = 600);  // every client welcomed
  void settle();  // pumps every transport until a whole round brings no event

  FakeClock& clock() { return *clock_; }
  MemoryHub* memory() { return hub_.get(); }
  std::vector<Instance*> instances();

 private:
  Instance& make(std::string tag);

  Opts opts_;
  std::shared_ptr<FakeClock> clock_;
  testsupport::TempDir data_;
  std::unique_ptr<MemoryHub> hub_;
  std::vector<std::unique_ptr<Instance>> instances_;
  uint16_t host_port_ = 0;
};

}  // namespace eng::testkit
