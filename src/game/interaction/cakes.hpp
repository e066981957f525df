// Cakes: the host scatters at most two over each chunk it generates, at spots every run of the world draws
// alike from the chunk's own seeded generator, never again in a column where a cake was once taken. A cake is
// an ordinary dropped item of the cake; its taking and the record of collected columns are the pickups'.
#pragma once
#include "game/world_model/terrain.hpp"

namespace eng {
class Node;
}

namespace game::interaction {

class Pickups;

inline constexpr int CAKE_MAX_TRIES = 2;
inline constexpr double CAKE_RAISE_PX = 62.0;  // from the surface cell's centre into the cell above it

class Cakes {
 public:
  Cakes(eng::Node& world, world_model::Terrain& terrain, Pickups& pickups)
      : world_(world), terrain_(terrain), pickups_(pickups) {}

  // Host: seeds one chunk's cakes, once per chunk while the world object lives.
  void _ensure_cakes_for_chunk(world_model::ChunkCoord cc);
  bool seeded(world_model::ChunkCoord cc) const { return cake_seeded_chunks.contains(cc.x); }

 private:
  eng::Node& world_;
  world_model::Terrain& terrain_;
  Pickups& pickups_;
  std::unordered_set<int> cake_seeded_chunks;
};

}  // namespace game::interaction
