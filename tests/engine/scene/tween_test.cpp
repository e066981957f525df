// Tweens: easing endpoints, sequences and parallel steps, intervals and callbacks, kill, owner lifetime.
#include <gtest/gtest.h>

#include "engine/core/context.hpp"
#include "engine/scene/tween.hpp"
#include "support/test_support.hpp"

namespace {

using namespace eng;

// The 1e-12 allows for rounding where a curve is almost flat. The InOut curves must also pass
// through the middle at half time.
TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndIsMonotonic) {
  for (Trans tr : {Trans::Linear, Trans::Sine, Trans::Quad, Trans::Cubic})
    for (Ease e : {Ease::In, Ease::Out, Ease::InOut}) {
      SCOPED_TRACE(testing::Message() << int(tr) << "/" << int(e));
      EXPECT_NEAR(ease(tr, e, 0), 0, 1e-12);
      EXPECT_NEAR(ease(tr, e, 1), 1, 1e-12);
      double prev = 0;
      for (int i = 1; i <= 100; ++i) {
        double v = ease(tr, e, i / 100.0);
        EXPECT_GE(v, prev - 1e-12);
        prev = v;
      }
      if (e == Ease::InOut) EXPECT_NEAR(ease(tr, e, 0.5), 0.5, 1e-12);
    }
}

// Out is In turned round, 1 - In(1 - t): at half time Quad gives 1 - 0.25 = 0.75 and Cubic 1 -
// 0.125 = 0.875.
TEST(Ease, InIsSlowAtTheStartAndOutIsFast) {
  EXPECT_NEAR(ease(Trans::Quad, Ease::In, 0.5), 0.25, 1e-12);
  EXPECT_NEAR(ease(Trans::Quad, Ease::Out, 0.5), 0.75, 1e-12);
  EXPECT_NEAR(ease(Trans::Cubic, Ease::Out, 0.5), 0.875, 1e-12);
  EXPECT_NEAR(ease(Trans::Sine, Ease::Out, 0.5), std::sin(3.14159265358979 / 4), 1e-9);
  EXPECT_NEAR(ease(Trans::Linear, Ease::InOut, 0.3), 0.3, 1e-12);
}

// Tweens reach a and b through the small functions returned here, which capture the fixture. A
// value is given as a getter and not as a number because a step reads its start only when it
// begins.
struct TweenTest : ::testing::Test {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  Context ctx{testsupport::headless_options(clock)};
  Node* owner = nullptr;
  double a = 0, b = 0;
  std::vector<std::string> log;
  void SetUp() override { owner = ctx.tree().change_screen_now(std::make_unique<Node>("S")); }
  auto get_a() { return [this] { return a; }; }
  auto set_a() { return [this](double v) { a = v; }; }
  auto get_b() { return [this] { return b; }; }
  auto set_b() { return [this](double v) { b = v; }; }
  void frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) ctx.frame(dt);
  }
};

TEST_F(TweenTest, SequenceRunsStepsOneAfterAnotherFromThePresentValue) {
  auto tw = create_tween(*owner);
  int done = 0;
  tw->finished.connect([&] { ++done; });
  // Two calls in a row make two steps: a runs for 0.5 s, and only then b for 0.2 s.
  tw->to(get_a(), set_a(), 10, 0.5, Trans::Linear).to(get_b(), set_b(), 4, 0.2, Trans::Linear);
  frames(2);
  // 0.2 s of 0.5 s on the way from 0 to 10.
  EXPECT_NEAR(a, 4, 1e-9);
  EXPECT_EQ(b, 0);
  frames(2);
  EXPECT_NEAR(a, 8, 1e-9);
  b = 2;  // the second step has not begun: it starts from this value, in the frame the first ends
  frames(1);
  EXPECT_NEAR(a, 10, 1e-9);
  EXPECT_NEAR(b, 2, 1e-9);
  frames(1);
  // Halfway from the 2 set above to 4; a start value read when the tween was built would give 2
  // here.
  EXPECT_NEAR(b, 3, 1e-9);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(tw->running());
  frames(1);
  EXPECT_NEAR(b, 4, 1e-9);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(tw->running());
  // More frames after the end must not emit finished again.
  frames(3);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ParallelTweenersShareAStepAndTheStepLastsAsLongAsTheLongest) {
  auto tw = create_tween(*owner);
  // parallel() puts the next tweener into the same step. The one for a is done at 0.2 s, but the
  // callback added below waits for the 0.4 s of b.
  tw->to(get_a(), set_a(), 1, 0.2, Trans::Linear).parallel().to(get_b(), set_b(), 1, 0.4, Trans::Linear);
  tw->call([&] { log.push_back("after"); });
  frames(2);
  EXPECT_NEAR(a, 1, 1e-9);
  EXPECT_NEAR(b, 0.5, 1e-9);
  EXPECT_TRUE(log.empty());
  frames(2);
  EXPECT_NEAR(b, 1, 1e-9);
  EXPECT_EQ(log, (std::vector<std::string>{"after"}));

  auto par = create_tween(*owner);
  // The first tween left both values at 1, and the new one starts from what it finds.
  a = b = 0;
  // After set_parallel() the tweeners that follow share a step, until then() opens a new one.
  par->set_parallel().to(get_a(), set_a(), 2, 0.2, Trans::Linear).to(get_b(), set_b(), 2, 0.2, Trans::Linear);
  par->then().call([&] { log.push_back("then"); });
  frames(1);
  EXPECT_NEAR(a, 1, 1e-9);
  EXPECT_NEAR(b, 1, 1e-9);
  frames(1);
  EXPECT_EQ(log.back(), "then");
}

TEST_F(TweenTest, IntervalsDelayAndCallbacksRunOnceInOrder) {
  auto tw = create_tween(*owner);
  // The interval begins in the same frame as the first callback and so ends with the third frame,
  // where "mid" runs; a then takes the fourth, and "end" follows in it.
  tw->call([&] { log.push_back("start"); }).interval(0.3).call([&] { log.push_back("mid"); });
  tw->to(get_a(), set_a(), 1, 0.1, Trans::Linear).call([&] { log.push_back("end"); });
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  frames(2);
  EXPECT_EQ(log.size(), 2u) << "leftover frame time flows into the next step";
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "mid", "end"}));
  EXPECT_NEAR(a, 1, 1e-9);
}

TEST_F(TweenTest, KillStopsWhereItIsWithoutFinished) {
  auto tw = create_tween(*owner);
  int done = 0;
  tw->finished.connect([&] { ++done; });
  tw->to(get_a(), set_a(), 10, 1.0, Trans::Linear);
  frames(3);
  tw->kill();
  frames(10);
  // Three of ten frames from 0 to 10; the value is neither put back nor carried to the end.
  EXPECT_NEAR(a, 3, 1e-9);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(tw->running());
}

TEST_F(TweenTest, AnEasedTweenHitsItsEndpointsAndVec2AndColourWork) {
  Vec2 v{0, 0};
  Color c{0, 0, 0, 1};
  auto tw = create_tween(*owner);
  tw->to_vec([&] { return v; }, [&](Vec2 x) { v = x; }, {10, -10}, 0.4, Trans::Cubic, Ease::Out)
      .parallel()
      .to_color([&] { return c; }, [&](Color x) { c = x; }, {1, 1, 1, 0}, 0.4, Trans::Sine, Ease::In);
  frames(2);
  // Half the time on a Cubic Out curve is 0.875 of the way, while the colour beside it follows its
  // own Sine In curve to about 0.293.
  EXPECT_NEAR(v.x, 10 * 0.875, 1e-9);
  EXPECT_NEAR(c.r, 1 - std::cos(3.14159265358979 / 4), 1e-6);
  frames(2);
  EXPECT_EQ(v, Vec2(10, -10));
  EXPECT_NEAR(c.a, 0, 1e-6);
}

TEST_F(TweenTest, DiesWithItsOwner) {
  auto* child = owner->make_child<Node>("Child");
  auto tw = create_tween(*child);
  tw->to(get_a(), set_a(), 10, 1.0, Trans::Linear);
  frames(1);
  // The owner goes at the end of the next frame, so the value is noted after that frame and must
  // not change from then on. The handle held here outlives the owner and can still be asked.
  child->free_later();
  frames(1);
  double at = a;
  EXPECT_FALSE(tw->running());
  frames(5);
  EXPECT_EQ(a, at);
}

}  // namespace
