// The host's autosave of a world whose edits lie in 100 chunk files: the wall time of the save in the frame
// when nothing changed since the last save, when one chunk changed and when all of them did.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/context.hpp"
#include "engine/platform/files.hpp"

#include "game/world_model/tiles.hpp"
#include "loopback_game.hpp"

namespace {

constexpr int CHUNKS = 100;
constexpr int EDITS_PER_CHUNK = 40;

// Re-edits one cell of chunk file `n` (numbers 1 ... CHUNKS lie left of column 0), so its file changes.
void touch_chunk(game::World& w, int n, int stamp) {
  const int x = -n * 64 + 3;
  w.terrain._record_override({x, 200 + (stamp % 50)}, world_model::T_STONE);
}

void BM_Autosave(benchmark::State& state) {
  const int changed = int(state.range(0));
  benchkit::LoopbackGame g(0);
  game::World* w = benchkit::world_of(g.host);
  if (!w) {
    state.SkipWithError("no world");
    return;
  }
  for (int n = 1; n <= CHUNKS; ++n)
    for (int k = 0; k < EDITS_PER_CHUNK; ++k) {
      const eng::Vec2i cell{-n * 64 + 1 + k, 100 + k};
      if (k % 2) w->terrain._record_removed(cell);
      else w->terrain._record_override(cell, world_model::T_STONE);
    }
  w->hosting.save_world();
  int stamp = 0;
  double on_disk_sec = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Autosaves are thirty seconds apart: the last one's files are on disk before the next begins.
    const auto w0 = std::chrono::steady_clock::now();
    g.host.ctx->files().finish_writes();
    on_disk_sec += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    ++stamp;
    for (int n = 1; n <= changed; ++n) touch_chunk(*w, n, stamp);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    w->hosting.save_world(false);  // as the autosave timer does
    g.host.ctx->frame(1.0 / 60);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  g.host.ctx->files().finish_writes();
  // How long the background writer took after each save's frame, on average.
  state.counters["writer_ms_after_frame"] = 1000.0 * on_disk_sec / double(state.iterations());
}
BENCHMARK(BM_Autosave)
    ->ArgName("changed_chunks")
    ->Arg(0)
    ->Arg(1)
    ->Arg(CHUNKS)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
