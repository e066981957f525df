// A hostile joiner over loopback sends random and mutated envelopes of every operation registered on the host's
// objects, with hostile values, a fixed number of them. Afterwards the host still takes an honest joiner's state at
// once, and that joiner's own state is what it was. And while one joiner floods the host with any one
// operation as fast as ENet sends, the host answers another within a few frames.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/net/wire.hpp"
#include "game/hosting/world_fixture.hpp"
#include "support/hostile_values.hpp"
#include "support/raw_client.hpp"

namespace {

using namespace hosting_test;
using eng::Record;
using testsupport::Hostile;
using testsupport::RawClient;

// A fixed number of messages from a seeded generator: every run and every machine fuzzes the very same calls.
constexpr int FUZZ_FRAMES = 250;
constexpr int MESSAGES_PER_FRAME = 40;
constexpr int FLOOD_PER_FRAME = 1000;

// The hand-made client connects and says hello; true once the host counts it as its second peer.
bool welcome(Harness& h, Instance& host, RawClient& raw) {
  bool said = false;
  return h.run_until(
      [&] {
        if (raw.pump() && !said) {
          raw.hello();
          raw.flush();
          said = true;
        }
        return host.net().peers().size() == 2;
      },
      200);
}

TEST(HostilePeerFuzz, RandomAndMutatedCallsOfEveryOperationLeaveTheHostAnsweringAndAnHonestJoinerAsItWas) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& honest = join(h, "honest");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(honest, 2); }));
  RawClient raw(h.host_port());
  ASSERT_TRUE(welcome(h, host, raw));
  // Long enough for the host's fallback to give the silent joiner a player of its own to aim at.
  h.run_until([&] { raw.pump(); return has_players(host, 3); }, 300);
  h.frames(30);

  const eng::PeerId honest_id = honest.net().unique_id();
  const auto targets = testsupport::every_operation(host.net(), host.screen());
  ASSERT_GT(targets.size(), 30u);
  const int number = hs(honest).my_player_number;
  const int number_on_host = hs(host).player_numbers.at(honest_id);
  const auto seeds = std::pair{world(honest)->terrain.state().world_seed, world(honest)->terrain.state().appearance_seed};
  const double honest_x = hs(honest).players.get(honest_id)->position.x;
  const std::string world_id = honest.ctx->singleton<game::GameSession>().current_world_id;

  Hostile gen(20240611);
  for (int frame = 0; frame < FUZZ_FRAMES; ++frame) {
    for (int i = 0; i < MESSAGES_PER_FRAME; ++i) {
      const testsupport::Target& t = targets[size_t(gen.pick(int(targets.size())))];
      const auto ch = gen.pick(2) ? eng::Channel::Reliable : eng::Channel::Unreliable;
      const Record envelope = eng::wire::make_rpc(t.path, t.entry->name, gen.args(t.entry->arity));
      if (gen.pick(4) == 0) raw.send_bytes(gen.mutate(eng::wire::encode(envelope)), ch);
      else raw.send(envelope, ch);
    }
    raw.flush();
    raw.pump();
    h.frame();
  }
  h.frames(5);

  // The host takes the honest joiner's moves at once.
  ASSERT_EQ(honest.net().status(), eng::ConnStatus::Connected);
  eng::Entity2D* own = hs(honest).players.get(honest_id);
  ASSERT_TRUE(own);
  EXPECT_DOUBLE_EQ(own->position.x, honest_x);
  own->position.x += 37;
  h.frames(3);
  EXPECT_DOUBLE_EQ(hs(host).players.get(honest_id)->position.x, honest_x + 37);
  // And the honest joiner's own state is what it was.
  EXPECT_EQ(hs(honest).my_player_number, number);
  EXPECT_EQ(hs(host).player_numbers.at(honest_id), number_on_host);
  EXPECT_EQ(world(honest)->terrain.state().world_seed, seeds.first);
  EXPECT_EQ(world(honest)->terrain.state().appearance_seed, seeds.second);
  EXPECT_EQ(honest.ctx->singleton<game::GameSession>().current_world_id, world_id);
  EXPECT_TRUE(has_players(honest, 3));
  EXPECT_GT(host.net().stats().total(), 0);
}

}  // namespace

namespace {

// Frames until the host answers one request of the honest joiner (a chunk's edits, which it always answers).
int frames_to_answer(Harness& h, Instance& honest, RawClient& raw, const std::vector<uint8_t>& flood,
                     int per_frame = FLOOD_PER_FRAME) {
  honest.net().clear_trace();
  honest.net().call_host(*world(honest), "srv_request_chunk_diff", eng::Vec2i{0, 0});
  for (int f = 1; f <= 30; ++f) {
    // As fast as ENet takes them: far more than the host's socket holds between two of its frames.
    for (int i = 0; i < per_frame; ++i) raw.send_bytes(flood, eng::Channel::Unreliable);
    raw.flush();
    raw.pump();
    h.frame();
    for (const auto& e : honest.net().trace())
      if (e.dir == eng::RpcTraceEntry::Dir::In && e.op == "cli_apply_chunk_diff") return f;
  }
  return 1000;
}

TEST(HostilePeerFuzz, TheHostAnswersAJoinerWithinAFewFramesWhileAnotherFloodsItWithAnyOperation) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& honest = join(h, "honest");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(honest, 2); }));
  RawClient raw(h.host_port());
  ASSERT_TRUE(welcome(h, host, raw));
  h.frames(30);
  honest.net().set_trace(true);
  ASSERT_LE(frames_to_answer(h, honest, raw, {}), 3) << "without a flood";

  Hostile gen(77);
  const auto targets = testsupport::every_operation(host.net(), host.screen());
  for (const auto& t : targets) {
    SCOPED_TRACE(t.entry->name);
    const auto flood = eng::wire::encode(eng::wire::make_rpc(t.path, t.entry->name, gen.args(t.entry->arity)));
    EXPECT_LE(frames_to_answer(h, honest, raw, flood), 3);
  }
  EXPECT_LE(frames_to_answer(h, honest, raw, std::vector<uint8_t>(60000, 0xc1), 20), 3) << "junk near the size cap";
  EXPECT_EQ(honest.net().status(), eng::ConnStatus::Connected);
  EXPECT_TRUE(raw.connected());
}

}  // namespace
