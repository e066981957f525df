// Cost of one host frame in a chain of fifty dynamite charges: the worst frame, where the most charges go
// off together and break their squares, is what the host's frame must absorb.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "engine/core/context.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/world.hpp"
#include "game/world_model/tiles.hpp"

namespace {

void BM_DynamiteChainOfFifty(benchmark::State& state) {
  double worst_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    eng::ContextOptions opts;
    opts.entropy_seed = 1;
    eng::Context ctx(opts);
    ctx.viewport().set_drawing_enabled(false);
    auto* screen = ctx.tree().change_screen_now(std::make_unique<eng::Node>("Screen"));
    auto* world = screen->add(std::make_unique<game::World>());
    // Fifty charges two cells apart in a 10 x 5 block, in ground of stone.
    for (int x = -10; x < 30; ++x)
      for (int y = -10; y < 20; ++y) world->ground->set_cell({x, y}, world_model::SRC, world_model::T_STONE);
    for (int i = 0; i < 50; ++i)
      world->ground->set_cell({(i % 10) * 2, (i / 10) * 2}, world_model::SRC, world_model::T_DYNAMITE);
    world->explosives._server_ignite_dynamite({0, 0}, 0.01);
    state.ResumeTiming();
    for (int frame = 0; frame < 600 && world->explosives.lit_count() > 0; ++frame) {
      const auto t0 = std::chrono::steady_clock::now();
      world->explosives._tick_dynamite(1.0 / 60);
      const auto t1 = std::chrono::steady_clock::now();
      worst_ms = std::max(worst_ms, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  state.counters["worst_frame_ms"] = worst_ms;
}
BENCHMARK(BM_DynamiteChainOfFifty)->Unit(benchmark::kMillisecond);

}  // namespace
