// Cost of the reception pipeline's decoding for a typical call and for a large chunk diff.
#include <benchmark/benchmark.h>

#include "engine/net/net_types.hpp"
#include "engine/net/rpc_codec.hpp"
#include "engine/net/wire.hpp"

namespace {

using eng::wire::Json;

// The message is encoded once, before the loop, so only the receiving side is timed: bytes to a
// value, the value to an envelope, and the first argument, [12,-40], to a Vec2i.
void BM_DecodeSmallRpc(benchmark::State& state) {
  auto bytes = eng::wire::encode(eng::wire::make_rpc("World", "cli_set_cell", Json::parse("[[12,-40],0,[1,1]]")));
  for (auto _ : state) {
    auto d = eng::wire::decode(bytes, eng::MAX_FROM_HOST_BYTES);
    auto m = eng::wire::parse_envelope(*d.value);
    benchmark::DoNotOptimize(eng::ArgCodec<eng::Vec2i>::decode(m->body[0]));
  }
}
BENCHMARK(BM_DecodeSmallRpc);

void BM_DecodeChunkDiff(benchmark::State& state) {
  Json cells = Json::array();
  // Integer division truncates toward zero, so the 4096 cells fill a 64 by 64 block without
  // repeats, y running from 0 down to -63; i = 130 gives [2,-2].
  for (int i = 0; i < 4096; ++i) cells.push_back(Json::array({Json::array({i % 64, -i / 64}), 3, Json::array({1, 0})}));
  auto bytes = eng::wire::encode(eng::wire::make_rpc("World", "cli_apply_chunk_diff", Json::array({-3, cells})));
  for (auto _ : state) benchmark::DoNotOptimize(eng::wire::decode(bytes, eng::MAX_FROM_HOST_BYTES));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeChunkDiff);

}  // namespace
