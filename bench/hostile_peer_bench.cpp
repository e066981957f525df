// The host's frame while one joiner floods it over loopback ENet with one kind of message, sent as fast as ENet
// takes them (a thousand unreliable packets between two host frames, more than the socket holds), or with
// hostile calls of every operation the host takes. The time
// reported is the host's frame alone; beside it its median, 99th percentile and slowest frame in wall time, and
// the host thread's own processor time (the wall time includes whatever else the machine ran meanwhile). Drops
// and box moves are aimed where the flooding player stands, at a box beside it, so that each one the host takes
// does its real work. An honest joiner asks for a chunk's edits again and again meanwhile: its slowest answer,
// in the game's own time, is reported too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "engine/net/wire.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/tiles.hpp"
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

// Where the flooding joiner's fallback player stands (the third player's spawn), and the box beside it.
const eng::Vec2 FLOODER_AT{380.0, 2800.0};
const eng::Vec2i BOX_CELL{6, 37};

std::vector<Flood> floods() {
  auto rpc = [](const char* op, Record args) {
    return eng::wire::encode(eng::wire::make_rpc("World", op, std::move(args)));
  };
  const Record spot = Record::array({300.0, 2800.0});
  const Record at = Record::array({FLOODER_AT.x, FLOODER_AT.y});
  const Record box = Record::array({BOX_CELL.x, BOX_CELL.y});
  const Record dirt{{"id", world_model::ITEM_DIRT}, {"count", 64}};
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
      {"drop", rpc("srv_request_drop", Record::array({world_model::ITEM_DIRT, 64, at, Record()}))},
      {"box_put", rpc("srv_box_put", Record::array({box, -1, dirt, 0}))},
      {"box_take", rpc("srv_box_take", Record::array({box, 0, world_model::ITEM_DIRT, 64, 0}))},
      {"box_swap", rpc("srv_box_swap", Record::array({box, 0, dirt, dirt, 0}))},
      {"box_commit", rpc("srv_container_commit", Record::array({box, Record::object()}))},
  };
}

void BM_HostFrameUnderFlood(benchmark::State& state) {
  const Flood flood = floods()[size_t(state.range(0))];
  state.SetLabel(flood.name);
  Harness h(opts());
  Instance& host = host_world(h);
  host.net().set_trace(false);
  host.ctx->log().set_echo(false);
  Instance& honest = join(h, "honest");
  honest.ctx->log().set_echo(false);
  h.run_until([&] { return has_players(host, 2) && has_players(honest, 2); }, 300);
  testsupport::RawClient raw(h.host_port());
  bool said = false;
  h.run_until(
      [&] {
        if (raw.pump() && !said) {
          raw.hello();
          raw.flush();
          said = true;
        }
        return host.net().peers().size() == 2;
      },
      300);
  h.frames(180);  // the joiner's fallback player exists, the world has settled
  // A box beside the flooding player.
  game::World& hw = *world(host);
  const eng::Vec2i box_cell = hw.ground->world_to_cell(FLOODER_AT) + eng::Vec2i{1, 0};
  if (box_cell != BOX_CELL) state.SkipWithError("the flooding player's box is not where the floods aim");
  hw.edits.broadcast_set_cell(box_cell, world_model::T_VORBLITE_BOX);
  hw.boxes.place_vorblite_box(box_cell, Record::object());
  h.frames(5);
  honest.net().set_trace(true);
  int asked_at = -1, iteration = 0;
  double honest_max_ms = 0;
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
    if (asked_at < 0) {
      honest.net().clear_trace();
      honest.net().call_host(*world(honest), "srv_request_chunk_diff", eng::Vec2i{0, 0});
      asked_at = iteration;
    }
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
    honest.ctx->frame(DT);
    ++iteration;
    for (const auto& e : honest.net().trace())
      if (e.dir == eng::RpcTraceEntry::Dir::In && e.op == "cli_apply_chunk_diff") {
        // Frames of the game's own clock from the ask to the answer.
        honest_max_ms = std::max(honest_max_ms, (iteration - asked_at) * DT * 1000.0);
        asked_at = -1;
        break;
      }
  }
  if (asked_at >= 0) honest_max_ms = std::max(honest_max_ms, (iteration - asked_at) * DT * 1000.0);
  std::sort(wall_ms.begin(), wall_ms.end());
  std::sort(cpu_ms.begin(), cpu_ms.end());
  state.counters["wall_p50_ms"] = wall_ms[wall_ms.size() / 2];
  state.counters["wall_p99_ms"] = wall_ms[wall_ms.size() * 99 / 100];
  state.counters["wall_max_ms"] = wall_ms.back();
  state.counters["cpu_p99_ms"] = cpu_ms[cpu_ms.size() * 99 / 100];
  state.counters["cpu_max_ms"] = cpu_ms.back();
  state.counters["dropped"] = double(host.net().stats().total());
  state.counters["honest_answer_max_ms"] = honest_max_ms;
  state.counters["pickups"] = double(hw.pickups.server_pickups().size());
}
BENCHMARK(BM_HostFrameUnderFlood)->DenseRange(0, 17)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
