// A world object seeded for terrain tests, with no chunk generated yet and a wide right edge.
#pragma once
#include <memory>
#include <vector>

#include "game/assembly/world.hpp"
#include "game/world_model/chunk_digest.hpp"

namespace terrain_test {

inline constexpr int WIDE_EDGE = 1 << 20;

// Seeds and noises set up; the start chunks are held back by a closed edge, then the edge opens.
inline std::unique_ptr<game::World> seeded_world(int64_t ws, int64_t as, int edge = WIDE_EDGE) {
  auto w = std::make_unique<game::World>();
  w->terrain.state().max_right_chunks = -(1 << 20);
  w->terrain._apply_world_seeds_and_init(ws, as);
  w->terrain.state().max_right_chunks = edge;
  return w;
}

struct SeedPair {
  int64_t ws, as;
};

// The chunk indices of one biome between the start and the mountain, rightmost first.
inline std::vector<int> chunks_of_biome(game::World& w, int biome) {
  std::vector<int> out;
  const int m = w.terrain._vorblemountain_left_threshold();
  for (int cx = 0; cx >= m; --cx)
    if (w.terrain._biome_for_chunk({cx, 0}) == biome) out.push_back(cx);
  return out;
}

inline uint64_t chunk_digest(game::World& w, int cx) {
  return world_model::cells_digest(*w.ground, w.terrain.state().chunk_rects.at({cx, 0}));
}

}  // namespace terrain_test
