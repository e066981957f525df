// The context's construction and the frame pipeline.
#include "engine/core/context.hpp"

#include <algorithm>
#include <random>

#include "engine/physics/physics_queries.hpp"

#include "engine/assets/assets.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/clipboard.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"

#include "engine/audio/null_audio.hpp"
#include "engine/ui/gui_dispatch.hpp"

#include "engine/net/net.hpp"
#include "engine/platform/curl_http.hpp"
#include "engine/platform/http.hpp"
#include "engine/platform/miniupnp_client.hpp"
#include "engine/platform/upnp.hpp"

namespace eng {

namespace {
constexpr double MAX_FRAME_DT_SEC = 0.25;  // a stall never turns into a burst of catch-up steps

// A seed of 0 asks for a fresh one, so 0 itself cannot be chosen as a repeatable seed. Two draws
// of the random device fill the upper and lower halves.
uint64_t entropy_seed_or_os(uint64_t seed) {
  if (seed != 0) return seed;
  std::random_device dev;
  return (uint64_t(dev()) << 32) ^ uint64_t(dev());
}
}

Context::Context(ContextOptions opts)
    : opts_(std::move(opts)),
      log_(opts_.instance_tag),
      clock_(opts_.clock ? opts_.clock : std::make_shared<RealClock>()),
      rng_(entropy_seed_or_os(opts_.entropy_seed)),
      files_(opts_.user_data_root),
      platform_(opts_.platform ? *opts_.platform : PlatformInfo::detect()),
      clipboard_(std::make_unique<MemoryClipboard>()) {
  // The services below receive a context still being built. Here tree_, input_ and assets_ are
  // null, so the constructors of PhysicsQueries and Net must not use them.
  physics_ = std::make_unique<PhysicsQueries>(*this);
  audio_ = std::make_unique<NullAudio>(log_);
  net_ = std::make_unique<Net>(*this);
  if (headless()) {
    // Headless instances never reach past this machine: discovery fails, lookups cannot start.
    upnp_ = std::make_unique<NullUpnp>();
    http_ = std::make_unique<NullHttp>();
  } else {
    upnp_ = std::make_unique<MiniupnpClient>();
    http_ = std::make_unique<CurlHttp>();
  }
  tree_ = std::make_unique<SceneTree>(*this);
  // Registered before the http_ poll, so ads are polled first in this phase. The hooks capture the
  // context and look the service up on each call, so one swapped in later is used from the next
  // poll.
  add_frame_hook(FramePhase::PlatformPoll, [this](double dt) { ads_->poll(dt); });
  input_ = std::make_unique<Input>(*this);
  assets_ = std::make_unique<Assets>(opts_.assets_root, !headless());
  renderer_ = std::make_unique<NullRenderer>(opts_.viewport_size);
  viewport_ = std::make_unique<Viewport>(*this, opts_.viewport_size);
  // Events go to on_input, then to the widgets, then to on_unhandled_input.
  input_->set_gui_dispatch([this](InputEvent& e) { gui_dispatch(*tree_, e); });

  add_frame_hook(FramePhase::NetPoll, [this](double) { net_->poll(); });
  add_frame_hook(FramePhase::InputPoll, [this](double) { input_->flush(); });
  add_frame_hook(FramePhase::PlatformPoll, [this](double) { http_->poll(); });
  add_frame_hook(FramePhase::NetSend, [this](double dt) { net_->send_tick(dt); });
  // Audio advances before the viewport draws because hooks of one phase run in the order they were
  // added.
  add_frame_hook(FramePhase::Present, [this](double dt) { audio_->update(dt); });
  add_frame_hook(FramePhase::Present, [this](double) { viewport_->present(*renderer_); });
}

// Inside the destructor body all other members are still alive, so nodes can reach any service
// while they go.
Context::~Context() { tree_.reset(); }

void Context::set_audio(std::unique_ptr<AudioServer> audio) {
  if (!audio) return;
  // Voices do not carry over to the new server; they are stopped while the old one still exists to
  // run its on_stop hooks.
  audio_->stop_all();
  audio_ = std::move(audio);
}

void Context::set_renderer(std::unique_ptr<Renderer> r) {
  // Null is ignored here and in the setters below, so the accessors, which dereference the
  // pointer, keep a valid service.
  if (r) renderer_ = std::move(r);
}

void Context::set_upnp(std::unique_ptr<UpnpClient> upnp) {
  if (upnp) upnp_ = std::move(upnp);
}

void Context::set_http(std::unique_ptr<HttpClient> http) {
  if (http) http_ = std::move(http);
}

void Context::add_frame_hook(FramePhase phase, std::function<void(double)> fn) {
  hooks_[size_t(phase)].push_back(std::move(fn));
}

void Context::run_hooks(FramePhase phase, double dt) {
  auto& list = hooks_[size_t(phase)];
  for (size_t i = 0; i < list.size(); ++i) list[i](dt);
}

void Context::frame(double dt) {
  // A negative dt counts as 0, so time does not run backwards for the hooks or the accumulator.
  dt = std::clamp(dt, 0.0, MAX_FRAME_DT_SEC);
  run_hooks(FramePhase::NetPoll, dt);
  run_hooks(FramePhase::InputPoll, dt);
  run_hooks(FramePhase::PlatformPoll, dt);

  const double step = fixed_step();
  accumulator_ += dt;
  int n = 0;
  // The small slack keeps rounding from delaying a step that is due: at 60 Hz a dt of 0.05 should
  // give three steps, even if the third falls short by a tiny fraction.
  while (accumulator_ + 1e-9 >= step && n < opts_.max_fixed_steps) {
    accumulator_ -= step;
    // Must come before the step, so that a StepClock read by nodes during the step already
    // includes it.
    clock_.source().fixed_step_starts(step);
    tree_->run_fixed_step(step);
    ++n;
  }
  // At the step limit the backlog is cut to one step at most. With the defaults, a dt of 0.25 is
  // worth 15 steps: 8 run, about 0.117 s is left, and only 0.0167 s is kept, so the game slows
  // down rather than falling ever further behind.
  if (n == opts_.max_fixed_steps) accumulator_ = std::min(accumulator_, step);
  // The slack above can leave a tiny negative remainder, which is dropped here.
  if (accumulator_ < 0) accumulator_ = 0;
  fixed_steps_last_ = n;

  // Runs once per frame with the clamped dt, even when no fixed step was due.
  tree_->run_update(dt);
  tree_->run_timers_and_jobs(dt);
  run_hooks(FramePhase::AfterUpdate, dt);
  // Deferred calls and frees come before NetSend and Present, so replication and drawing see the
  // tree after this frame's changes.
  tree_->run_deferred();
  tree_->run_frees();
  run_hooks(FramePhase::NetSend, dt);
  run_hooks(FramePhase::Present, dt);
  tree_->end_frame();
}

}  // namespace eng
