// Places in a running world that the creature tests stand players on.
#pragma once
#include "engine/core/types.hpp"
#include "game/assembly/world.hpp"
#include "game/world_model/biome_layout.hpp"

namespace creatures_test {

// A standing spot in the middle of chunk cx, a few cells above its surface.
inline eng::Vec2 spot_in_chunk(game::World& w, int cx) {
  const auto surf = w.terrain._surface_y_map_for_chunk({cx, 0});
  return {(cx * 64 + 32) * 74.0 + 37, (surf[32] - 3) * 74.0};
}

// The nearest canal chunk to the world's start, either side.
inline int first_canal_chunk(game::World& w) {
  for (int d = 3; d < 1000; ++d)
    for (int cx : {d, -d})
      if (w.terrain._biome_for_chunk({cx, 0}) == world_model::BIOME_QUARROW_CANAL) return cx;
  return 0;
}

}  // namespace creatures_test
