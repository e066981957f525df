// The day clock across machines: a joiner follows the host's cycle after the join burst, and the
// host's wall-clock answer that follows it carries any wall-clock skew between them.
#include <gtest/gtest.h>

#include <cmath>

#include "game/hosting/world_fixture.hpp"
#include "game/sky/sky.hpp"
#include "game/sky/world_night.hpp"

namespace {

using namespace hosting_test;

game::Sky& sky_of(Instance& i) { return *i.tree().first_in_role_as<game::Sky>("daynight"); }

// The signed difference a − b of two cycle positions, in −300 … 300.
double cycle_diff(double a, double b) {
  double d = std::fmod(a - b, 600.0);
  if (d > 300) d -= 600;
  if (d < -300) d += 600;
  return d;
}

std::vector<std::string> ops_in(Instance& i, const std::string& path) {
  std::vector<std::string> ops;
  for (const auto& e : i.net().trace())
    if (e.dir == eng::RpcTraceEntry::Dir::In && e.path.ends_with(path)) ops.push_back(e.op);
  return ops;
}

TEST(SkySync, AJoinerTwentySecondsAheadFollowsTheBurstThenTheHostsWallClockAnswer) {
  Harness h(opts());
  Instance& host = host_world(h);
  h.frames(30);
  ASSERT_TRUE(world(host));
  EXPECT_LT(sky_of(host).cycle_t(), 1.0) << "a new world starts at the beginning of a day";

  Instance& c = h.add_instance("c1");
  c.ctx->clock().wall_offset = 20.0;
  c.net().set_trace(true);
  game::join_world(*c.ctx, "127.0.0.1", h.host_port());
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c, 2); })) << log_of(c);
  h.frames(10);

  // Both messages arrived, the burst's first and the answer last.
  auto world_ops = ops_in(c, "World"), sky_ops = ops_in(c, "skystretch");
  ASSERT_EQ(std::count(world_ops.begin(), world_ops.end(), "cli_set_daynight_cycle"), 1);
  ASSERT_EQ(std::count(sky_ops.begin(), sky_ops.end(), "cli_set_cycle_epoch"), 1);
  size_t burst_at = 0, answer_at = 0;
  for (size_t k = 0; k < c.net().trace().size(); ++k) {
    const auto& e = c.net().trace()[k];
    if (e.dir != eng::RpcTraceEntry::Dir::In) continue;
    if (e.op == "cli_set_daynight_cycle") burst_at = k;
    if (e.op == "cli_set_cycle_epoch") answer_at = k;
  }
  EXPECT_LT(burst_at, answer_at);

  // The answer decides: the joiner runs as far ahead as its wall clock.
  EXPECT_NEAR(sky_of(c)._epoch_unix_s, sky_of(host)._epoch_unix_s, 1e-6);
  EXPECT_NEAR(cycle_diff(sky_of(c).cycle_t(), sky_of(host).cycle_t()), 20.0, 0.05);

  // The burst alone (as when the request is lost) puts the joiner where the host stands.
  const double host_mono = host.ctx->clock().monotonic_sec();
  world(c)->hosting.cli_set_daynight_cycle(600.0, hs(host)._dn_epoch_server_sec, host_mono);
  h.frame();
  EXPECT_NEAR(cycle_diff(sky_of(c).cycle_t(), sky_of(host).cycle_t()), 0.0, 0.05);
  EXPECT_EQ(sky_of(c).is_night_now, sky_of(host).is_night_now);
}

TEST(SkySync, ASavedNightPhaseComesBackOnTheHostsSky) {
  Harness h(opts());
  {
    Instance& host = host_world(h, "Night", true);
    h.frames(5);
    // Half past the half: 450 s into the cycle.
    hs(host)._dn_epoch_server_sec = host.ctx->clock().monotonic_sec() - 450.0;
    game::leave_to_lobby(*host.ctx);
    h.frames(3);
  }
  Instance& again = *h.instances().front();
  set_session(again, "Night", false);
  again.net().create_server(0);
  game::open_world_screen(*again.ctx);
  h.frame();
  EXPECT_NEAR(sky_of(again).cycle_t(), 450.0, 0.1);
  EXPECT_TRUE(sky_of(again).is_night_now);
}

}  // namespace

namespace {

// A world with no sky falls back to the host's record; with a sky it reads the sky's flag.
TEST(WorldNight, TheSkysFlagElseTheHostsRecordOfTheCycle) {
  Harness::Opts o = opts();
  o.screen = [](eng::Context&) {
    auto s = std::make_unique<eng::Node>("Screen");
    s->make_child<game::World>();
    return s;
  };
  Harness h(o);
  Instance& i = h.add_instance("solo");
  game::World& w = *dynamic_cast<game::World*>(i.screen()->find("World"));
  const double now = i.ctx->clock().monotonic_sec();
  struct Case {
    double t;
    bool night;
  };
  for (const Case& c : {Case{0, false}, Case{299, false}, Case{300, true}, Case{599, true}, Case{-10, true}}) {
    SCOPED_TRACE(c.t);
    w.hosting.st()._dn_epoch_server_sec = now - c.t;
    EXPECT_EQ(game::world_is_night_now(w, w.hosting.st()._dn_epoch_server_sec, game::hosting::DAYNIGHT_CYCLE_SEC), c.night);
  }
  auto* sky = i.screen()->make_child<game::Sky>();
  sky->is_night_now = false;
  EXPECT_FALSE(game::world_is_night_now(w, w.hosting.st()._dn_epoch_server_sec, game::hosting::DAYNIGHT_CYCLE_SEC)) << "the sky's flag wins over the record";
  sky->is_night_now = true;
  EXPECT_TRUE(game::world_is_night_now(w, w.hosting.st()._dn_epoch_server_sec, game::hosting::DAYNIGHT_CYCLE_SEC));
}

}  // namespace
