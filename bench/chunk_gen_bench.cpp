// Building one chunk: the whole column fill with caves, stone and ores, as a peer does when a
// player crosses a chunk border.
#include <benchmark/benchmark.h>

#include "game/assembly/world.hpp"
#include "game/world_model/terrain.hpp"

namespace {

void bm_generate_chunk(benchmark::State& state) {
  game::World w;
  w.terrain.state().max_right_chunks = 1 << 20;
  w.terrain._apply_world_seeds_and_init(12345, 67890);
  const int cx = int(state.range(0));
  w.terrain._biome_for_chunk({cx, 0});  // the layout is drawn once per world, not per chunk
  for (auto _ : state) {
    w.terrain._generate_chunk({cx, 0});
    state.PauseTiming();
    w.terrain._despawn_chunk_and_cleanup({cx, 0});
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
  // Columns of the chunk from the surface down: the surface cell and the fill below it.
  state.counters["cells_per_s"] =
      benchmark::Counter(double(state.iterations()) * world_model::CHUNK_SIZE * (world_model::FILL_DEPTH + 1),
                         benchmark::Counter::kIsRate);
}

}  // namespace

// A start chunk, a Vorbleland chunk (vorblite in play) and a mountain chunk.
BENCHMARK(bm_generate_chunk)->Arg(-3)->Arg(-40)->Arg(-60)->Unit(benchmark::kMicrosecond);
