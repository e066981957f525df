// The stepped clock of fixed-step runs: the game's time is the steps the context has run, whatever each frame's
// real length, while its wall clock stays the system's.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/clock.hpp"
#include "engine/core/context.hpp"
#include "support/test_support.hpp"

namespace {

TEST(StepClock, CountsTheFixedStepsTheContextRunsAndNothingElse) {
  auto clock = std::make_shared<eng::StepClock>();
  testsupport::TempDir data("vorble-step-clock");
  eng::ContextOptions opts;
  opts.user_data_root = data.path();
  opts.clock = clock;
  eng::Context ctx(opts);
  const double step = ctx.fixed_step();
  int steps = 0;
  auto frame = [&](double dt) {
    ctx.frame(dt);
    steps += ctx.fixed_steps_last_frame();
    return ctx.clock().ticks_ms();
  };
  auto ms = [&](int n) { return uint64_t(n * step * 1000.0 + 0.5); };

  // One step a frame: the clock moves one step a frame.
  for (int i = 1; i <= 600; ++i) ASSERT_EQ(frame(step), ms(i)) << "frame " << i;
  // A frame that runs no step leaves the time alone; the step it completes moves it.
  EXPECT_EQ(frame(step * 0.5), ms(600));
  EXPECT_EQ(frame(step * 0.5), ms(601));
  // A long frame runs at most its cap of steps: the clock follows the steps, not the frame's length.
  const int before = steps;
  frame(1.0);
  EXPECT_EQ(steps - before, ctx.options().max_fixed_steps);
  EXPECT_EQ(ctx.clock().ticks_ms(), ms(steps));
  EXPECT_DOUBLE_EQ(ctx.clock().monotonic_sec(), double(ms(steps)) * 0.001);

  // The wall clock is the system's, which other machines share.
  EXPECT_NEAR(ctx.clock().unix_seconds(), eng::system_unix_seconds(), 5.0);
}

}  // namespace
