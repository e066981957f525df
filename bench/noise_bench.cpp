// Noise samples per second: chunk generation samples several noises per cell.
#include <benchmark/benchmark.h>

#include "engine/noise/fractal_noise.hpp"

namespace {

void bm_noise(benchmark::State& state, eng::NoiseType type) {
  eng::FractalNoise n;
  n.type = type;
  n.seed = 1234;
  n.frequency = 0.06;
  n.octaves = int(state.range(0));
  double x = 0, acc = 0;
  for (auto _ : state) {
    // The point moves along a slanted line with each iteration, so the loop doesn't time one
    // repeated sample.
    acc += n.sample(x, x * 0.37);
    x += 0.731;
  }
  // The sum is handed over here so that the optimiser can't drop the samples as unused.
  benchmark::DoNotOptimize(acc);
  state.SetItemsProcessed(state.iterations());
}

void bm_perlin(benchmark::State& s) { bm_noise(s, eng::NoiseType::Perlin); }
void bm_simplex(benchmark::State& s) { bm_noise(s, eng::NoiseType::Simplex); }

}  // namespace

BENCHMARK(bm_perlin)->Arg(1)->Arg(5);
BENCHMARK(bm_simplex)->Arg(1)->Arg(5);
