// A hostile joiner over loopback sends random and mutated envelopes of every operation registered on the host's
// objects, with hostile values, for a few seconds. Afterwards the host still takes an honest joiner's state at
// once, and that joiner's own state is what it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "engine/net/wire.hpp"
#include "game/hosting/world_fixture.hpp"
#include "support/raw_client.hpp"

namespace {

using namespace hosting_test;
using eng::Record;
using testsupport::RawClient;

constexpr double FUZZ_WALL_SEC = 2.5;
constexpr int MESSAGES_PER_FRAME = 40;

// A value of any type, biased towards the ends of every range and the shapes handlers take.
class Hostile {
 public:
  explicit Hostile(uint32_t seed) : rng_(seed) {}
  Record value(int depth = 0) {
    switch (pick(12)) {
      case 0: return pick_of<int64_t>({std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                                       std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                       int64_t(1) << 31, -1, 0, 1, 64, 4096, int64_t(1) << 53});
      case 1: return pick_of<double>({1e308, -1e308, std::numeric_limits<double>::max(), -0.0, 1e-308,
                                      std::nan(""), std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(), 0.5, 2147483648.0});
      case 2: return pick(2) == 0;
      case 3: return pick_of<std::string>({"", std::string(20000, 'x'), "../../../etc/passwd", "sounds/../../x",
                                           std::string("a\0b", 3), "\xff\xfe\xc3", "me", "#1", "1", "all",
                                           "/tmp/x", "World/../World"});
      case 4:
      case 5: return Record::array({value(depth + 1), value(depth + 1)});  // a vector's shape
      case 6: return Record::array({pick_of<int64_t>({std::numeric_limits<int32_t>::max(),
                                                      std::numeric_limits<int32_t>::min(), 0, -8388608}),
                                    pick_of<int64_t>({std::numeric_limits<int32_t>::max(),
                                                      std::numeric_limits<int32_t>::min(), 40})});
      case 7: {
        Record a = Record::array();
        // Long lists of cells at the top, short ones below, so a message stays within the size cap.
        const int n = depth == 0 ? pick(300) : pick(4);
        for (int i = 0; i < n; ++i)
          a.push_back(depth == 0 ? Record::array({int64_t(rng_()) - int64_t(1u << 31), pick(200)})
                                 : depth > 2 ? Record(i) : value(depth + 1));
        return a;
      }
      case 8: {
        Record o = Record::object();
        o[pick_of<std::string>({"id", "count", "meta", "box", "", "health"})] = depth > 3 ? Record(1) : value(depth + 1);
        return o;
      }
      case 9: return nullptr;
      default: return int64_t(rng_()) - int64_t(1u << 31);
    }
  }
  Record args(size_t arity) {
    Record a = Record::array();
    const size_t n = pick(4) == 0 ? size_t(pick(8)) : arity;  // now and then the wrong count
    for (size_t i = 0; i < n; ++i) a.push_back(value());
    return a;
  }
  std::vector<uint8_t> mutate(std::vector<uint8_t> bytes) {
    const int edits = 1 + pick(4);
    for (int i = 0; i < edits && !bytes.empty(); ++i) {
      switch (pick(3)) {
        case 0: bytes[size_t(pick(int(bytes.size())))] ^= uint8_t(1 + pick(255)); break;
        case 1: bytes.resize(size_t(pick(int(bytes.size())))); break;
        default: bytes.insert(bytes.begin() + pick(int(bytes.size())), uint8_t(pick(256))); break;
      }
    }
    return bytes;
  }
  int pick(int n) { return n <= 0 ? 0 : int(rng_() % uint32_t(n)); }
  template <class T>
  T pick_of(std::initializer_list<T> list) {
    return *(list.begin() + pick(int(list.size())));
  }

 private:
  std::mt19937 rng_;
};

struct Target {
  std::string path;
  const eng::RpcEntry* entry;
};

// Every operation registered for every object on the host's screen, by that object's path.
std::vector<Target> every_operation(Instance& host) {
  std::vector<Target> out;
  eng::Node* screen = host.screen();
  std::vector<eng::Node*> todo{screen};
  while (!todo.empty()) {
    eng::Node* n = todo.back();
    todo.pop_back();
    for (const eng::RpcEntry* e : host.net().registry().entries_of(*n)) out.push_back({n->path_from(screen), e});
    for (eng::Node* c : n->children()) todo.push_back(c);
  }
  return out;
}

TEST(HostilePeerFuzz, RandomAndMutatedCallsOfEveryOperationLeaveTheHostAnsweringAndAnHonestJoinerAsItWas) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& honest = join(h, "honest");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(honest, 2); }));
  RawClient raw(h.host_port());
  bool said = false;
  ASSERT_TRUE(h.run_until(
      [&] {
        if (raw.pump() && !said) {
          raw.hello();
          raw.flush();
          said = true;
        }
        return host.net().peers().size() == 2;
      },
      200));
  // Long enough for the host's fallback to give the silent joiner a player of its own to aim at.
  h.run_until([&] { raw.pump(); return has_players(host, 3); }, 300);
  h.frames(30);

  const eng::PeerId honest_id = honest.net().unique_id();
  const auto targets = every_operation(host);
  ASSERT_GT(targets.size(), 30u);
  const int number = hs(honest).my_player_number;
  const int number_on_host = hs(host).player_numbers.at(honest_id);
  const auto seeds = std::pair{world(honest)->terrain.state().world_seed, world(honest)->terrain.state().appearance_seed};
  const double honest_x = hs(honest).players.get(honest_id)->position.x;
  const std::string world_id = honest.ctx->singleton<game::GameSession>().current_world_id;

  Hostile gen(20240611);
  int sent = 0;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  while (elapsed() < FUZZ_WALL_SEC) {
    for (int i = 0; i < MESSAGES_PER_FRAME; ++i, ++sent) {
      const Target& t = targets[size_t(gen.pick(int(targets.size())))];
      const auto ch = gen.pick(2) ? eng::Channel::Reliable : eng::Channel::Unreliable;
      const Record envelope = eng::wire::make_rpc(t.path, t.entry->name, gen.args(t.entry->arity));
      if (gen.pick(4) == 0) raw.send_bytes(gen.mutate(eng::wire::encode(envelope)), ch);
      else raw.send(envelope, ch);
    }
    raw.flush();
    raw.pump();
    h.frame();
  }
  ASSERT_GT(sent, 1000);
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
