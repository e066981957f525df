// Tree walks and the end-of-frame queues of one instance.
#include "engine/scene/scene_tree.hpp"

#include <algorithm>

#include "engine/core/context.hpp"

namespace eng {

namespace {
// Deferred calls may queue more deferred calls; past this many in one frame the rest waits a frame.
constexpr size_t MAX_DEFERRED_PER_FRAME = 10'000;
}  // namespace

SceneTree::SceneTree(Context& ctx) : ctx_(ctx), root_(std::make_unique<Node>("root")) {
  root_->propagate_enter(this);
  root_->propagate_ready();
}

SceneTree::~SceneTree() {
  deferred_.clear();
  jobs_.clear();
  root_.reset();
}

Node* SceneTree::change_screen_now(std::unique_ptr<Node> screen) {
  if (Node* old = screen_.get()) old->free_later();
  // The old screen's timers go; those the new screen starts while it enters are its own.
  std::erase_if(timers_, [](const auto& t) { return !t->survives_screen_change; });
  // The new screen is current while it enters and starts, so its objects can already send and look up.
  screen_ = screen ? screen->ref() : NodeRef<Node>{};
  Node* raw = root_->add_child(std::move(screen));
  if (!raw) screen_ = {};
  return raw;
}

static void collect(Node* n, std::vector<Node*>& out) {
  out.push_back(n);
  for (size_t i = 0; i < n->child_count(); ++i) collect(n->child(i), out);
}

std::vector<Node*> SceneTree::all_nodes() const {
  std::vector<Node*> out;
  collect(root_.get(), out);
  return out;
}

std::vector<NodeRef<Node>> SceneTree::snapshot() const {
  std::vector<NodeRef<Node>> out;
  for (Node* n : all_nodes()) out.push_back(n->ref());
  return out;
}

std::vector<Node*> SceneTree::nodes_in_role(std::string_view role) const {
  std::vector<Node*> out;
  for (Node* n : all_nodes())
    if (n->has_role(role)) out.push_back(n);
  return out;
}

// The first node of the subtree in tree order (the order of `all_nodes`) that holds the role.
static Node* first_with_role(Node* n, std::string_view role) {
  if (n->has_role(role)) return n;
  for (size_t i = 0; i < n->child_count(); ++i)
    if (Node* found = first_with_role(n->child(i), role)) return found;
  return nullptr;
}

Node* SceneTree::first_in_role(std::string_view role) const { return first_with_role(root_.get(), role); }

std::shared_ptr<TreeTimer> SceneTree::create_timer(double sec, bool survives_screen_change) {
  auto t = std::make_shared<TreeTimer>();
  t->time_left = sec;
  t->survives_screen_change = survives_screen_change;
  timers_.push_back(t);
  return t;
}

void SceneTree::add_frame_job(Node* owner, std::function<bool(double)> step) {
  jobs_.push_back({owner ? owner->ref() : NodeRef<Node>{}, std::move(step)});
}

void SceneTree::defer(std::function<void()> fn, Lifetime guard) {
  bool guarded = !guard.expired();
  deferred_.push_back({std::move(fn), std::move(guard), guarded});
}

void SceneTree::queue_free(Node* n) {
  if (n) frees_.push_back(n->ref());
}

void SceneTree::notify_all(Notification what) {
  for (auto& r : snapshot())
    if (Node* n = r.get()) n->on_notification(what);
}

void SceneTree::run_fixed_step(double dt) {
  ++physics_tick_;
  in_fixed_step_ = true;
  for (auto& r : snapshot()) {
    Node* n = r.get();
    if (n && n->is_inside_tree() && n->fixed_update_enabled()) n->fixed_update(dt);
  }
  in_fixed_step_ = false;
}

void SceneTree::run_update(double dt) {
  for (auto& r : snapshot()) {
    Node* n = r.get();
    if (n && n->is_inside_tree() && n->update_enabled()) n->update(dt);
  }
}

void SceneTree::run_timers_and_jobs(double dt) {
  auto timers = timers_;
  for (auto& t : timers) {
    t->time_left -= dt;
    if (t->time_left <= 0 && !t->fired) {
      t->fired = true;
      t->timeout.emit();
    }
  }
  std::erase_if(timers_, [](const auto& t) { return t->fired; });

  // Jobs added while running wait for the next frame.
  size_t count = jobs_.size();
  for (size_t i = 0; i < count; ++i) {
    if (!jobs_[i].step) continue;
    if (!jobs_[i].owner) {
      jobs_[i].step = nullptr;
      continue;
    }
    auto step = jobs_[i].step;
    if (step(dt)) jobs_[i].step = nullptr;
  }
  std::erase_if(jobs_, [](const FrameJob& j) { return !j.step; });
}

void SceneTree::run_deferred() {
  size_t ran = 0;
  while (!deferred_.empty() && ran < MAX_DEFERRED_PER_FRAME) {
    std::vector<Deferred> batch;
    batch.swap(deferred_);
    size_t i = 0;
    for (; i < batch.size() && ran < MAX_DEFERRED_PER_FRAME; ++i, ++ran) {
      if (batch[i].guarded && batch[i].guard.expired()) continue;
      batch[i].fn();
    }
    if (i < batch.size()) {
      // Keep the leftovers first, ahead of anything queued meanwhile.
      std::vector<Deferred> rest(std::make_move_iterator(batch.begin() + long(i)),
                                 std::make_move_iterator(batch.end()));
      for (auto& d : deferred_) rest.push_back(std::move(d));
      deferred_.swap(rest);
      ctx_.log().warning("too many deferred calls in one frame; the rest run next frame");
    }
  }
}

void SceneTree::run_frees() {
  auto frees = std::move(frees_);
  frees_.clear();
  for (auto& r : frees) {
    Node* n = r.get();
    if (!n || n == root_.get()) continue;
    if (Node* p = n->parent()) p->remove_child(n);  // the returned owner drops here
  }
}

}  // namespace eng
