// Order of the tree's lifecycle and frame stages, timers, signals and end-of-frame frees.
#include <gtest/gtest.h>

#include "engine/core/context.hpp"
#include "engine/scene/timer.hpp"
#include "support/test_support.hpp"

namespace {

using eng::Node;

// Writes its calls into the log of the test, which it holds by reference. The fixture declares the
// log after the context, so it is destroyed first: a hook added here must not write to it while
// the context is torn down.
struct Probe : Node {
  Probe(std::string n, std::vector<std::string>& log) : Node(std::move(n)), out(log) {}
  void enter_tree() override { out.push_back("enter " + name()); }
  void ready() override { out.push_back("ready " + name()); }
  void update(double) override { out.push_back("update " + name()); }
  void fixed_update(double) override { out.push_back("fixed " + name()); }
  std::vector<std::string>& out;
};

struct SceneTreeTest : ::testing::Test {
  std::shared_ptr<eng::FakeClock> clock = std::make_shared<eng::FakeClock>();
  eng::Context ctx{testsupport::headless_options(clock)};
  std::vector<std::string> log;
};

TEST_F(SceneTreeTest, EnterIsPreOrderAndReadyIsPostOrder) {
  // The branch is built outside the tree, so no hook runs until the screen is changed and the log
  // then holds the whole entry in one piece.
  auto a = std::make_unique<Probe>("A", log);
  auto* b = a->make_child<Probe>("B", log);
  b->make_child<Probe>("C", log);
  a->make_child<Probe>("D", log);
  ctx.tree().change_screen_now(std::move(a));
  EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enter B", "enter C", "enter D", "ready C", "ready B",
                                           "ready D", "ready A"}));
}

TEST_F(SceneTreeTest, FrameRunsFixedThenUpdateThenDeferredThenFrees) {
  auto* screen = ctx.tree().change_screen_now(std::make_unique<Probe>("S", log));
  auto* child = screen->make_child<Probe>("K", log);
  // Drops the enter and ready lines, leaving only what the frame itself does.
  log.clear();
  // A reference that does not keep the node alive: it turns false once the node is freed, which is
  // checked after the frame.
  auto ref = child->ref();
  child->defer([&] {
    log.push_back("deferred1");
    // Added during the flush: runs in the same flush.
    ctx.tree().defer([&] { log.push_back("deferred2"); });
    // Still findable: freed only after the deferred calls.
    EXPECT_NE(screen->find("K"), nullptr);
  });
  // Asked for before the frame starts, yet the child still gets its fixed and normal updates in
  // that frame.
  child->free_later();
  ctx.frame(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"fixed S", "fixed K", "update S", "update K", "deferred1", "deferred2"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(screen->find("K"), nullptr);
}

TEST_F(SceneTreeTest, DeferredCallOfAFreedNodeIsSkipped) {
  auto* screen = ctx.tree().change_screen_now(std::make_unique<Node>("S"));
  auto* child = screen->make_child<Node>("K");
  bool ran = false;
  child->defer([&] { ran = true; });
  // The call was queued through the child, so it goes with the child even though the tree outlives
  // it.
  screen->remove_child(child);  // destroyed now
  ctx.frame(1.0 / 60);
  EXPECT_FALSE(ran);
}

TEST_F(SceneTreeTest, FixedStepsComeFromTheAccumulator) {
  struct Case { double dt; int steps; };
  // A frame of 1 s holds 60 steps of 1/60 s but runs only 8, so one long frame cannot set off an
  // unbounded run of steps.
  for (Case c : {Case{0.0, 0}, Case{1.0 / 60, 1}, Case{3.0 / 60, 3}, Case{1.0, 8}}) {
    SCOPED_TRACE(c.dt);
    // A new context for each case, so no time left in an accumulator adds to the next count.
    eng::Context fresh{testsupport::headless_options(clock)};
    fresh.frame(c.dt);
    EXPECT_EQ(fresh.fixed_steps_last_frame(), c.steps);
  }
}

TEST_F(SceneTreeTest, SiblingNamesStayUnique) {
  auto* screen = ctx.tree().change_screen_now(std::make_unique<Node>("S"));
  screen->make_child<Node>("Bug");
  auto* second = screen->make_child<Node>("Bug");
  EXPECT_EQ(second->name(), "Bug@2");
  EXPECT_EQ(screen->find("Bug@2"), second);
  EXPECT_EQ(second->path(), "S/Bug@2");
}

TEST_F(SceneTreeTest, RolesAreFoundInTreeOrder) {
  auto* screen = ctx.tree().change_screen_now(std::make_unique<Node>("S"));
  auto* a = screen->make_child<Node>("A");
  auto* b = a->make_child<Node>("B");
  auto* c = screen->make_child<Node>("C");
  // C joins before B, so a list kept in order of joining would fail: B comes first because it sits
  // under A.
  c->join_role("player");
  b->join_role("player");
  EXPECT_EQ(ctx.tree().first_in_role("player"), b);
  EXPECT_EQ(ctx.tree().nodes_in_role("player"), (std::vector<Node*>{b, c}));
  EXPECT_EQ(ctx.tree().first_in_role("world"), nullptr);
}

TEST_F(SceneTreeTest, RepeatingTimerKeepsItsRemainder) {
  auto* screen = ctx.tree().change_screen_now(std::make_unique<Node>("S"));
  auto* t = screen->make_child<eng::Timer>("T", 0.5, false, true);
  int fired = 0;
  t->timeout.connect([&] { ++fired; });
  // 0.2 s frames: expiries at 0.6 (remainder 0.1 kept → next at 1.0), 1.0, 1.6, 2.0.
  for (int i = 0; i < 10; ++i) ctx.frame(0.2);
  // If the remainder were dropped, the timer would fire every 0.6 s and only three times in these
  // 2 s.
  EXPECT_EQ(fired, 4);
  EXPECT_NEAR(t->time_left(), 0.5, 1e-9);
}

TEST_F(SceneTreeTest, OneShotTimerStopsAndDiesWithItsParent) {
  auto* screen = ctx.tree().change_screen_now(std::make_unique<Node>("S"));
  auto* holder = screen->make_child<Node>("H");
  auto* t = holder->make_child<eng::Timer>("T", 0.1, true, true);
  int fired = 0;
  // The connection is tied to the timer's own lifetime, so it ends with the timer.
  t->timeout.connect([&] { ++fired; }, t->lifetime());
  ctx.frame(0.2);
  ctx.frame(0.2);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(t->is_stopped());
  t->start();
  // Freeing the holder takes the restarted timer with it, before its 0.1 s are over.
  holder->free_later();
  ctx.frame(0.05);  // not yet expired; the holder and its timer go at the end of this frame
  ctx.frame(0.2);
  EXPECT_EQ(fired, 1);
}

TEST_F(SceneTreeTest, TreeTimerSurvivesAScreenChange) {
  ctx.tree().change_screen_now(std::make_unique<Node>("A"));
  // Made by the tree and not placed under screen A, so replacing that screen does not destroy it.
  // It is due in the third 0.2 s frame.
  auto timer = ctx.tree().create_timer(0.5);
  bool fired = false;
  timer->timeout.connect([&] { fired = true; });
  ctx.tree().change_screen_now(std::make_unique<Node>("B"));
  for (int i = 0; i < 4; ++i) ctx.frame(0.2);
  EXPECT_TRUE(fired);
}

TEST(Signal, ConnectionsDieWithTheirReceiverAndNewOnesWaitForTheNextEmit) {
  eng::Signal<int> sig;
  std::vector<int> seen;
  // Serves only as a lifetime: the signal drops the connection once this pointer's last owner is
  // gone.
  auto receiver = std::make_shared<char>(0);
  sig.connect([&](int v) { seen.push_back(v); }, receiver, "first");
  sig.connect([&](int v) {
    seen.push_back(v * 10);
    // Added while the signal is being emitted, so it misses the value 1. The second emit reaches
    // it and gives 200, and adds another connection that waits in turn; otherwise 200 would appear
    // twice.
    sig.connect([&](int w) { seen.push_back(w * 100); });
  });
  EXPECT_TRUE(sig.is_connected("first"));
  sig.emit(1);
  EXPECT_EQ(seen, (std::vector<int>{1, 10}));
  receiver.reset();
  EXPECT_FALSE(sig.is_connected("first"));
  seen.clear();
  sig.emit(2);
  EXPECT_EQ(seen, (std::vector<int>{20, 200}));
}

TEST(Signal, OnceConnectionFiresOnce) {
  eng::Signal<> sig;
  int n = 0;
  // The final true makes the connection a single-use one.
  sig.connect([&] { ++n; }, {}, {}, true);
  sig.emit();
  sig.emit();
  EXPECT_EQ(n, 1);
}

}  // namespace
