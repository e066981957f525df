// Tween stepping and the easing curves.
#include "engine/scene/tween.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/scene/node.hpp"
#include "engine/scene/scene_tree.hpp"

namespace eng {

namespace {
// Plays a list of steps in sequence, where the tweeners inside one step run together. The builder
// methods add to the list through append, which decides whether a tweener joins the last step or
// opens a new one. Each call of step() spends the frame's time on the current step and carries
// what is left into the next. It returns true when the tween is over, which is what makes the tree
// drop the frame job set up by create_tween.
constexpr double PI = std::numbers::pi;

double ease_in(Trans trans, double t) {
  switch (trans) {
    case Trans::Linear: return t;
    case Trans::Sine: return 1.0 - std::cos(t * PI / 2.0);
    case Trans::Quad: return t * t;
    case Trans::Cubic: return t * t * t;
  }
  return t;
}
}  // namespace

double ease(Trans trans, Ease e, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (e) {
    case Ease::In: return ease_in(trans, t);
    // Out is In mirrored in time and value: Quad at 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
    case Ease::Out: return 1.0 - ease_in(trans, 1.0 - t);
    case Ease::InOut:
      // Each half is a half-size curve, and they meet at 0.5: Quad gives 0.125 at 0.25 and 0.875
      // at 0.75.
      return t < 0.5 ? 0.5 * ease_in(trans, 2.0 * t) : 1.0 - 0.5 * ease_in(trans, 2.0 - 2.0 * t);
  }
  return t;
}

Tween& Tween::append(Tweener t) {
  // The last test opens a new step once all the others have run, since a tweener joined to a
  // finished step would not be played.
  if (steps_.empty() || !(join_next_ || parallel_mode_) || current_ >= steps_.size()) steps_.emplace_back();
  steps_.back().push_back(std::move(t));
  join_next_ = false;
  done_ = false;
  return *this;
}

Tween& Tween::to(std::function<double()> get, std::function<void(double)> set, double target, double sec,
                 Trans trans, Ease e) {
  // Shared by begin and apply. The start value is read when the step begins, not when the tween is
  // built, so a chained tween continues from where the previous step left the value.
  auto from = std::make_shared<double>(0);
  Tweener t;
  t.duration = std::max(0.0, sec);
  t.trans = trans;
  t.ease = e;
  t.begin = [from, get = std::move(get)] { *from = get(); };
  t.apply = [from, set = std::move(set), target](double k) { set(*from + (target - *from) * k); };
  return append(std::move(t));
}

Tween& Tween::to_vec(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 target, double sec, Trans trans,
                     Ease e) {
  auto from = std::make_shared<Vec2>();
  Tweener t;
  t.duration = std::max(0.0, sec);
  t.trans = trans;
  t.ease = e;
  t.begin = [from, get = std::move(get)] { *from = get(); };
  t.apply = [from, set = std::move(set), target](double k) { set(*from + (target - *from) * k); };
  return append(std::move(t));
}

Tween& Tween::to_color(std::function<Color()> get, std::function<void(Color)> set, Color target, double sec,
                       Trans trans, Ease e) {
  auto from = std::make_shared<Color>();
  Tweener t;
  t.duration = std::max(0.0, sec);
  t.trans = trans;
  t.ease = e;
  t.begin = [from, get = std::move(get)] { *from = get(); };
  t.apply = [from, set = std::move(set), target](double k) { set(from->lerp(target, float(k))); };
  return append(std::move(t));
}

Tween& Tween::interval(double sec) {
  Tweener t;
  // With neither apply nor callback, the duration alone holds the step open.
  t.duration = std::max(0.0, sec);
  return append(std::move(t));
}

Tween& Tween::call(std::function<void()> fn) {
  Tweener t;
  t.callback = std::move(fn);
  return append(std::move(t));
}

Tween& Tween::parallel() {
  join_next_ = true;
  return *this;
}

Tween& Tween::set_parallel(bool on) {
  parallel_mode_ = on;
  return *this;
}

Tween& Tween::then() {
  parallel_mode_ = false;
  join_next_ = false;
  return *this;
}

void Tween::kill() { killed_ = true; }

bool Tween::running() const {
  if (killed_ || done_) return false;
  // An unbound tween does not depend on an owner; a bound one stops when its owner is destroyed.
  return !bound_ || !owner_.expired();
}

bool Tween::step(double dt) {
  if (!running()) return true;
  double budget = std::max(0.0, dt);
  while (current_ < steps_.size()) {
    auto& step = steps_[current_];
    if (!step_begun_) {
      step_begun_ = true;
      elapsed_ = 0;
      for (auto& t : step) {
        t.called = false;
        if (t.begin) t.begin();
      }
    }
    double longest = 0;
    for (auto& t : step) longest = std::max(longest, t.duration);
    const double before = elapsed_;
    elapsed_ = std::min(longest, elapsed_ + budget);
    if (longest - elapsed_ < 1e-9) elapsed_ = longest;  // sums of frame times miss the end by rounding
    // Unused time goes to the next step: with steps of 0.1 and 0.5 and a dt of 0.25, the second
    // starts with 0.15.
    budget = std::max(0.0, budget - (elapsed_ - before));
    for (auto& t : step) {
      if (t.apply) {
        // Each tweener stops at its own end; a shorter one holds its target while the step runs on.
        double k = t.duration > 0 ? std::min(1.0, elapsed_ / t.duration) : 1.0;
        t.apply(ease(t.trans, t.ease, k));
      } else if (t.callback && !t.called) {
        // A step may stay open over many frames for a longer tweener; the mark keeps the callback
        // from firing again.
        t.called = true;
        auto fn = t.callback;
        fn();
      }
      // A setter or callback may call kill(); the rest of the step is then skipped and finished is
      // not emitted.
      if (killed_) return true;
    }
    if (elapsed_ < longest) return false;
    ++current_;
    step_begun_ = false;
  }
  // Set before the signal, so its listeners already see running() as false.
  done_ = true;
  finished.emit();
  return true;
}

std::shared_ptr<Tween> create_tween(Node& owner) {
  auto tw = std::make_shared<Tween>();
  tw->bind(owner.lifetime());
  // The job holds a shared pointer, so the tween plays on even if the caller drops the result.
  // With the owner outside a tree no job is added, and step() must be called by hand.
  if (SceneTree* tree = owner.tree_ptr()) tree->add_frame_job(&owner, [tw](double dt) { return tw->step(dt); });
  return tw;
}

}  // namespace eng
