// One game instance: owns every piece of mutable state (services, the object tree, run-wide
// singletons) so that several instances can run side by side in one process.
#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/rng.hpp"
#include "engine/core/settings.hpp"
#include "engine/platform/ad_service.hpp"
#include "engine/platform/clipboard.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/platform_info.hpp"
#include "engine/core/types.hpp"
#include "engine/scene/scene_tree.hpp"

namespace eng {

class PhysicsQueries;
class Assets;
class Input;
class Renderer;
class Viewport;
class AudioServer;
class Net;
class UpnpClient;
class HttpClient;

struct ContextOptions {
  enum class Mode { Windowed, Headless } mode = Mode::Headless;
  std::filesystem::path user_data_root;  // this instance's per-user data folder (empty: the platform default)
  std::filesystem::path assets_root;     // real packaged files; may be empty
  std::string instance_tag;              // prefixes log lines
  uint64_t entropy_seed = 0;             // seeds the unseeded generator (0: from the OS)
  std::shared_ptr<ClockSource> clock;    // null: a real clock
  std::optional<PlatformInfo> platform;  // null: detected from the running system
  double fixed_hz = 60.0;
  int max_fixed_steps = 8;
  Vec2i viewport_size{1280, 720};       // the window's size, and the view size when headless
};

// Where a service hooks into the frame; see Context::frame for the order.
enum class FramePhase { NetPoll, InputPoll, PlatformPoll, AfterUpdate, NetSend, Present, Count };

class Context {
 public:
  explicit Context(ContextOptions opts = {});
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const ContextOptions& options() const { return opts_; }
  bool headless() const { return opts_.mode == ContextOptions::Mode::Headless; }
  Log& log() { return log_; }
  Clock& clock() { return clock_; }
  Settings& settings() { return settings_; }
  SceneTree& tree() { return *tree_; }
  // The unseeded generator (loot, pitches, fuses, fresh seeds); also the entropy stream that
  // Rng::randomize draws from. Seeded from ContextOptions::entropy_seed.
  Rng& rng() { return rng_; }
  Files& files() { return files_; }
  PlatformInfo& platform() { return platform_; }
  Clipboard& clipboard() { return *clipboard_; }
  void set_clipboard(std::unique_ptr<Clipboard> c) { if (c) clipboard_ = std::move(c); }
  PhysicsQueries& physics() { return *physics_; }
  Input& input() { return *input_; }
  Assets& assets() { return *assets_; }
  Viewport& viewport() { return *viewport_; }
  // Headless: a recording renderer; the windowed app installs the real one.
  Renderer& renderer() { return *renderer_; }
  void set_renderer(std::unique_ptr<Renderer> r);
  // The recording NullAudio until the app installs another (make_audio_server in windowed mode).
  AudioServer& audio() { return *audio_; }
  void set_audio(std::unique_ptr<AudioServer> audio);
  Net& net() { return *net_; }
  // Headless instances get the null services; tests may put fakes in their place.
  UpnpClient& upnp() { return *upnp_; }
  HttpClient& http() { return *http_; }
  void set_upnp(std::unique_ptr<UpnpClient> upnp);
  void set_http(std::unique_ptr<HttpClient> http);
  // The rewarded and banner ads: the stand-in until a test puts a scripted one in its place.
  AdService& ads() { return *ads_; }
  void set_ads(std::unique_ptr<AdService> ads) { if (ads) ads_ = std::move(ads); }

  // Run-wide singletons: nodes under the tree's root, made on first use.
  template <class T>
  T& singleton() {
    auto key = std::type_index(typeid(T));
    auto it = singletons_.find(key);
    if (it != singletons_.end())
      if (Node* n = it->second.get()) return *static_cast<T*>(n);
    T* made = tree_->root().add(std::make_unique<T>());
    singletons_[key] = made->ref();
    return *made;
  }

  // Services register work at fixed points of the frame. Hooks run in registration order.
  void add_frame_hook(FramePhase phase, std::function<void(double dt)> fn);

  // One frame: network poll, input, platform polls, 0 … max fixed steps at fixed_hz from an
  // accumulator, the per-frame step, tree timers, frame jobs and tweens, deferred calls, frees,
  // replication and flush, then drawing.
  void frame(double dt);
  double fixed_step() const { return 1.0 / opts_.fixed_hz; }
  int fixed_steps_last_frame() const { return fixed_steps_last_; }

  void request_quit() { quit_ = true; }
  bool quit_requested() const { return quit_; }

  // Services owned elsewhere but looked up through the context (set by their owners).
  template <class T>
  void set_service(T* service) { services_[std::type_index(typeid(T))] = service; }
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

 private:
  void run_hooks(FramePhase phase, double dt);

  ContextOptions opts_;
  Log log_;
  Clock clock_;
  Settings settings_;
  Rng rng_;
  Files files_;
  PlatformInfo platform_;
  std::unique_ptr<Clipboard> clipboard_;
  std::array<std::vector<std::function<void(double)>>, size_t(FramePhase::Count)> hooks_;
  std::map<std::type_index, void*> services_;
  std::map<std::type_index, NodeRef<Node>> singletons_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Viewport> viewport_;
  double accumulator_ = 0;
  int fixed_steps_last_ = 0;
  bool quit_ = false;
  std::unique_ptr<PhysicsQueries> physics_;  // bodies and layers register here; outlives the tree
  std::unique_ptr<AudioServer> audio_;
  std::unique_ptr<Net> net_;  // outlives the tree: replicated objects unregister as the tree goes
  std::unique_ptr<UpnpClient> upnp_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<AdService> ads_ = std::make_unique<StandInAdService>();
  std::unique_ptr<SceneTree> tree_;  // last member: destroyed first, while services still exist
};

}  // namespace eng
