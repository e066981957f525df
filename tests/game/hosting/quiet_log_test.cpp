// A normal session leaves a player's log free of warnings: a host and a joiner start, walk through a few
// chunks (which bring their clouds and creatures) and come back.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "game/hosting/world_fixture.hpp"

namespace {

using namespace hosting_test;

std::string warnings_of(Instance& i) {
  std::string out;
  for (const auto& l : i.ctx->log().lines())
    if (l.level == eng::LogLevel::Warning || l.level == eng::LogLevel::Error) out += "[" + i.tag + "] " + l.text + "\n";
  return out;
}

TEST(QuietLog, ASessionOnHostAndJoinerLogsNoWarnings) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& a = join(h, "a");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(a, 2); })) << log_of(host);
  game::World& hw = *world(host);
  for (int cx : {-3, -6, -9, -2}) {
    const auto surf = hw.terrain._surface_y_map_for_chunk({cx, 0});
    const eng::Vec2 at{(cx * 64 + 32) * 74.0, (surf[32] - 3) * 74.0};
    for (Instance* i : {&host, &a}) hw.hosting._server_dev_tp_coords(i->net().unique_id(), at);
    h.frames(90);
  }
  EXPECT_EQ(warnings_of(host), "");
  EXPECT_EQ(warnings_of(a), "");
}

}  // namespace
