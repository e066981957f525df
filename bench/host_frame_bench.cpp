// The host's frame with 1 to 16 joiners over loopback, at rest and with everyone running: CPU time of the host's
// own frame, and what it sends to each client. A joiner's frame drawn at 1280 x 720 by the recording renderer.
// Resident memory of a host and a joiner at rest over two minutes of play.
#include <benchmark/benchmark.h>

#include "engine/render/renderer.hpp"
#include "loopback_game.hpp"

namespace {

constexpr double DT = 1.0 / 60;

void BM_HostFrame(benchmark::State& state) {
  const int joiners = int(state.range(0));
  const bool running = state.range(1) != 0;
  benchkit::LoopbackGame g(joiners);
  if (!g.ready) {
    state.SkipWithError("the joiners did not all arrive");
    return;
  }
  if (running)
    for (int i = 0; i < 60; ++i) {
      g.steer_running();
      g.frame();
    }
  const uint64_t bytes0 = g.host_bytes_sent(), grams0 = g.host_datagrams_sent();
  int64_t n = 0;
  for (auto _ : state) {
    if (running) g.steer_running();
    state.SetIterationTime(g.frame());
    ++n;
  }
  const double seconds = double(n) * DT;
  state.counters["bytes_per_client_per_s"] = double(g.host_bytes_sent() - bytes0) / seconds / joiners;
  state.counters["datagrams_per_client_per_s"] = double(g.host_datagrams_sent() - grams0) / seconds / joiners;
}
BENCHMARK(BM_HostFrame)
    ->ArgNames({"joiners", "running"})
    ->ArgsProduct({{1, 4, 8, 16}, {0, 1}})
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ClientFrame(benchmark::State& state) {
  benchkit::LoopbackGame g(1);
  if (!g.ready) {
    state.SkipWithError("the joiner did not arrive");
    return;
  }
  eng::testkit::Instance& j = *g.joiners[0];
  for (auto _ : state) {
    g.h.clock().advance(DT);
    g.host.ctx->frame(DT);
    const double t0 = benchkit::thread_cpu_seconds();
    j.ctx->frame(DT);
    state.SetIterationTime(benchkit::thread_cpu_seconds() - t0);
    g.h.settle();
  }
  state.counters["view_w"] = j.ctx->renderer().output_size().x;
  state.counters["view_h"] = j.ctx->renderer().output_size().y;
}
BENCHMARK(BM_ClientFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Two minutes of play at rest, host and joiner in this process: resident memory after the first ten seconds and
// at the end.
void BM_ResidentMemoryAtRest(benchmark::State& state) {
  for (auto _ : state) {
    benchkit::LoopbackGame g(1);
    for (int i = 0; i < 600; ++i) g.frame();
    const double start = benchkit::resident_mib();
    double peak = start;
    for (int i = 0; i < 120 * 60 - 600; ++i) {
      g.frame();
      if (i % 600 == 0) peak = std::max(peak, benchkit::resident_mib());
    }
    const double end = benchkit::resident_mib();
    state.counters["rss_start_MiB"] = start;
    state.counters["rss_end_MiB"] = end;
    state.counters["rss_peak_MiB"] = std::max(peak, end);
    state.counters["growth_pct"] = 100.0 * (end - start) / start;
  }
}
BENCHMARK(BM_ResidentMemoryAtRest)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
