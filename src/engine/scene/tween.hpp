// Timed property animations: steps run in sequence, the tweeners of one step in parallel; owned by a
// node and stepped with the tree's frame jobs, so a tween dies with its node.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/core/types.hpp"

namespace eng {

class Node;

enum class Trans { Linear, Sine, Quad, Cubic };
enum class Ease { In, Out, InOut };

// The eased progress for a linear progress t in 0 … 1; 0 and 1 map to themselves.
double ease(Trans trans, Ease e, double t);

class Tween {
 public:
  // Animates from the value the getter gives when this tweener starts to `target`.
  Tween& to(std::function<double()> get, std::function<void(double)> set, double target, double sec,
            Trans trans = Trans::Sine, Ease e = Ease::InOut);
  Tween& to_vec(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 target, double sec,
                Trans trans = Trans::Sine, Ease e = Ease::InOut);
  Tween& to_color(std::function<Color()> get, std::function<void(Color)> set, Color target, double sec,
                  Trans trans = Trans::Sine, Ease e = Ease::InOut);
  Tween& interval(double sec);
  Tween& call(std::function<void()> fn);
  // The next tweener runs alongside the previous one.
  Tween& parallel();
  // From now on every tweener joins the current step (true) until then(); or one step each (false).
  Tween& set_parallel(bool on = true);
  // The next tweener starts a new step after the current one.
  Tween& then();

  void kill();                          // stops where it is; `finished` does not fire
  bool running() const;                 // false once finished or killed, or when its owner is gone
  bool is_finished() const { return done_; }
  Signal<> finished;

  // Advances by dt; leftover time of a finished step flows into the next. True when nothing is left.
  bool step(double dt);

  // Ties the tween to a node's lifetime (create_tween does this).
  void bind(Lifetime owner) { owner_ = std::move(owner); bound_ = true; }

 private:
  struct Tweener {
    double duration = 0;
    std::function<void()> begin;           // captures the start value
    std::function<void(double)> apply;     // eased progress
    std::function<void()> callback;
    Trans trans = Trans::Linear;
    Ease ease = Ease::InOut;
    bool called = false;
  };
  Tween& append(Tweener t);
  std::vector<std::vector<Tweener>> steps_;
  size_t current_ = 0;
  double elapsed_ = 0;
  bool step_begun_ = false;
  bool join_next_ = false;
  bool parallel_mode_ = false;
  bool killed_ = false;
  bool done_ = false;
  bool bound_ = false;
  Lifetime owner_;
};

// A tween owned by `owner` (which must be inside the tree), stepped after the frame's timers; it is
// dropped when it finishes, is killed or its owner goes. Keep the handle to kill it.
std::shared_ptr<Tween> create_tween(Node& owner);

}  // namespace eng
