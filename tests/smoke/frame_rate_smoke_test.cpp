// The real main loop in a window, left idle in the lobby and in a hosted world: it draws no more than sixty
// frames in any second, whatever the display (a virtual display has no vsync to wait for).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/net/net.hpp"
#include "game/assembly/boot.hpp"
#include "game/session/game_session.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/assembly/world.hpp"
#include "support/test_support.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WARM_UP_FRAMES = 40;  // the pacer judges the display over its first frames
constexpr double SPAN_SEC = 2.5;

// The most frames that began within any one second.
int most_frames_in_a_second(const std::vector<double>& t) {
  int most = 0;
  size_t lo = 0;
  for (size_t hi = 0; hi < t.size(); ++hi) {
    while (t[hi] - t[lo] >= 1.0) ++lo;
    most = std::max(most, int(hi - lo + 1));
  }
  return most;
}

// Runs the window's own loop until SPAN_SEC have passed after the warm-up; the times at which frames ended.
std::vector<double> idle_frames(eng::App& app) {
  std::vector<double> times;
  const Clock::time_point t0 = Clock::now();
  eng::RunOptions run;
  run.after_frame = [&](int frame) {
    if (frame <= WARM_UP_FRAMES) return;
    times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    if (times.back() - times.front() >= SPAN_SEC) app.ctx().request_quit();
  };
  EXPECT_EQ(app.run(run), 0);
  return times;
}

TEST(FrameRateSmoke, TheIdleLobbyAndAnIdleWorldDrawNoMoreThanSixtyFramesASecond) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  for (bool in_world : {false, true}) {
    SCOPED_TRACE(in_world ? "world" : "lobby");
    testsupport::TempDir data("vorble-frame-rate");
    eng::ContextOptions opts;
    opts.user_data_root = data.path();
    opts.assets_root = "assets";
    eng::App app("frame rate test", std::move(opts));
    ASSERT_TRUE(app.ok());
    eng::Context& ctx = app.ctx();
    ctx.log().set_echo(false);
    game::boot(ctx);
    if (in_world) {
      auto& session = ctx.singleton<game::GameSession>();
      session.current_world_name = "Idle";
      session.new_world = true;
      session.world_seed = 4242;
      session.appearance_seed = 777;
      ASSERT_EQ(game::start_hosting(ctx, 0), eng::Err::Ok);
    }
    const std::vector<double> times = idle_frames(app);
    ASSERT_GE(times.size(), 2u);
    if (in_world) EXPECT_NE(ctx.tree().first_in_role_as<game::World>("world"), nullptr);
    const double span = times.back() - times.front();
    std::printf("%s: %zu frames in %.2f s (%.1f a second)\n", in_world ? "world" : "lobby", times.size(), span,
                double(times.size() - 1) / span);
    // Frames are timed after drawing, before they are shown: a frame that draws slower than the one before
    // it shifts one time stamp by up to its drawing time, hence a frame or two of slack over the cap.
    EXPECT_LE(most_frames_in_a_second(times), 62) << times.size() << " frames in " << span << " s";
    EXPECT_LE(double(times.size() - 1), 60 * span + 2);
    ctx.net().close();
  }
}

}  // namespace
