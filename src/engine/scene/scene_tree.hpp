// The tree of objects of one game instance: the current screen, role look-up, deferred calls,
// queued frees, frame jobs and tree-level timers, walked in tree order by the frame.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/scene/node.hpp"

namespace eng {

class Context;

// A one-shot timer owned by the tree rather than by a node.
class TreeTimer {
 public:
  double time_left = 0;
  bool survives_screen_change = true;
  Signal<> timeout;
  bool fired = false;
};

class SceneTree {
 public:
  explicit SceneTree(Context& ctx);
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  Context& ctx() const { return ctx_; }
  Node& root() { return *root_; }

  // The screen: the new one enters and is ready at once; the old one is freed at the end of the frame.
  Node* current_screen() const { return screen_.get(); }  // a child of the root
  Node* change_screen_now(std::unique_ptr<Node> screen);

  // Role look-up, in tree order (pre-order).
  std::vector<Node*> nodes_in_role(std::string_view role) const;
  Node* first_in_role(std::string_view role) const;
  template <class T>
  T* first_in_role_as(std::string_view role) const {
    for (Node* n : nodes_in_role(role))
      if (auto* t = dynamic_cast<T*>(n)) return t;
    return nullptr;
  }

  std::shared_ptr<TreeTimer> create_timer(double sec, bool survives_screen_change = true);
  // Runs `step(dt)` every frame after the per-frame step until it returns true or `owner` is gone.
  void add_frame_job(Node* owner, std::function<bool(double)> step);
  void defer(std::function<void()> fn, Lifetime guard = {});
  void queue_free(Node* n);

  uint64_t process_frame() const { return process_frame_; }
  uint64_t physics_tick() const { return physics_tick_; }
  bool in_fixed_step() const { return in_fixed_step_; }

  // Every node in tree order (pre-order), the root included.
  std::vector<Node*> all_nodes() const;
  void notify_all(Notification what);

  // Frame stages, called by Context::frame in this order.
  void run_fixed_step(double dt);
  void run_update(double dt);
  void run_timers_and_jobs(double dt);
  void run_deferred();
  void run_frees();
  void end_frame() { ++process_frame_; }

 private:
  struct Deferred {
    std::function<void()> fn;
    Lifetime guard;
    bool guarded;
  };
  struct FrameJob {
    NodeRef<Node> owner;
    std::function<bool(double)> step;
  };
  std::vector<NodeRef<Node>> snapshot() const;

  Context& ctx_;
  std::unique_ptr<Node> root_;
  NodeRef<Node> screen_;
  std::vector<Deferred> deferred_;
  std::vector<NodeRef<Node>> frees_;
  std::vector<FrameJob> jobs_;
  std::vector<std::shared_ptr<TreeTimer>> timers_;
  uint64_t process_frame_ = 0;
  uint64_t physics_tick_ = 0;
  bool in_fixed_step_ = false;
};

}  // namespace eng
