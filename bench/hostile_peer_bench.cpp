// The host's frame while one joiner floods it over loopback ENet with one kind of message, sent as fast as ENet
// takes them (a thousand unreliable packets between two host frames, more than the socket holds), or with
// hostile calls of every operation the host takes. The time
// reported is the host's frame alone; beside it its median, 99th percentile and slowest frame in wall time, and
// the host thread's own processor time (the wall time includes whatever else the machine ran meanwhile).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "engine/net/wire.hpp"
#include "game/hosting/world_fixture.hpp"
#include "support/hostile_values.hpp"
#include "support/raw_client.hpp"

namespace {

using eng::Record;
using namespace hosting_test;

constexpr int PACKETS_PER_FRAME = 1000;
constexpr double DT = 1.0 / 60;

struct Flood {
  const char* name;
  std::vector<uint8_t> bytes;
  int per_frame = PACKETS_PER_FRAME;  // large packets: as many as ENet fragments and sends in a frame's time
  bool every_operation = false;       // hostile calls of every operation the host takes, drawn afresh
};

// This thread's processor time: the host's own work, without the time other processes held the processor.
double thread_cpu_sec() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::vector<Flood> floods() {
  auto rpc = [](const char* op, Record args) {
    return eng::wire::encode(eng::wire::make_rpc("World", op, std::move(args)));
  };
  const Record spot = Record::array({300.0, 2800.0});
  return {
      {"no_flood", {}, 0},
      {"chunk_diff", rpc("srv_request_chunk_diff", Record::array({Record::array({0, 0})}))},
      {"chunk_loaded", rpc("srv_client_chunk_loaded", Record::array({Record::array({5, 0})}))},
      {"white_gas", rpc("srv_spawn_white_gas", Record::array({spot}))},
      {"player_sfx", rpc("srv_request_player_sfx", Record::array({0, "sounds/step_1.ogg", spot, 0.0}))},
      {"desired_spawn", rpc("srv_set_desired_spawn", Record::array({Record::array({-1e308, 0.0})}))},
      {"break", rpc("srv_request_break", Record::array({Record::array({3, 41}), 0}))},
      {"console_build", rpc("srv_dev_build_coords", Record::array({"guess", 1, 64, 64, 0, 0}))},
      {"character_kind", rpc("srv_register_character_kind", Record::array({3}))},
      {"respawn", rpc("srv_request_respawn", Record::array({true}))},
      {"unknown_op", rpc("srv_nothing_at_all", Record::array({1}))},
      {"big_junk", std::vector<uint8_t>(60000, 0xc1), 20},
      {"every_operation", {}, PACKETS_PER_FRAME, true},
  };
}

void BM_HostFrameUnderFlood(benchmark::State& state) {
  const Flood flood = floods()[size_t(state.range(0))];
  state.SetLabel(flood.name);
  Harness h(opts());
  Instance& host = host_world(h);
  host.net().set_trace(false);
  host.ctx->log().set_echo(false);
  testsupport::RawClient raw(h.host_port());
  bool said = false;
  h.run_until(
      [&] {
        if (raw.pump() && !said) {
          raw.hello();
          raw.flush();
          said = true;
        }
        return !host.net().peers().empty();
      },
      300);
  h.frames(180);  // the joiner's fallback player exists, the world has settled
  const auto targets = testsupport::every_operation(host.net(), host.screen());
  testsupport::Hostile gen(5);
  std::vector<double> wall_ms, cpu_ms;
  for (auto _ : state) {
    for (int i = 0; i < flood.per_frame; ++i) {
      if (!flood.every_operation) {
        raw.send_bytes(flood.bytes, eng::Channel::Unreliable);
        continue;
      }
      const auto& t = targets[size_t(gen.pick(int(targets.size())))];
      raw.send(eng::wire::make_rpc(t.path, t.entry->name, gen.args(t.entry->arity)),
               gen.pick(2) ? eng::Channel::Reliable : eng::Channel::Unreliable);
    }
    raw.flush();
    h.clock().advance(DT);
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = thread_cpu_sec();
    host.ctx->frame(DT);
    const double cpu = thread_cpu_sec() - c0;
    const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(sec);
    wall_ms.push_back(sec * 1000.0);
    cpu_ms.push_back(cpu * 1000.0);
    raw.pump();
  }
  std::sort(wall_ms.begin(), wall_ms.end());
  std::sort(cpu_ms.begin(), cpu_ms.end());
  state.counters["wall_p50_ms"] = wall_ms[wall_ms.size() / 2];
  state.counters["wall_p99_ms"] = wall_ms[wall_ms.size() * 99 / 100];
  state.counters["wall_max_ms"] = wall_ms.back();
  state.counters["cpu_p99_ms"] = cpu_ms[cpu_ms.size() * 99 / 100];
  state.counters["cpu_max_ms"] = cpu_ms.back();
  state.counters["dropped"] = double(host.net().stats().total());
}
BENCHMARK(BM_HostFrameUnderFlood)->DenseRange(0, 12)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
