// The seeding of a chunk's cakes.
#include "game/interaction/cakes.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/interaction/pickups.hpp"
#include "game/world_model/items.hpp"

namespace game::interaction {

using namespace world_model;

// Scatters a chunk's cakes along its surface, on the host and while the world node is in the tree.
// The spots come from a generator derived from the chunk, and each accepted spot is handed to
// Pickups as an ordinary dropped item.
void Cakes::_ensure_cakes_for_chunk(ChunkCoord cc) {
  if (!world_.is_inside_tree() || !world_.ctx().net().is_server()) return;
  // Marks the chunk before any draw, so a repeated call ends here even if the first placed
  // nothing.
  if (!cake_seeded_chunks.insert(cc.x).second) return;
  eng::Rng rng = terrain_._rng_for_chunk("cake", cc);
  const int tries = int(rng.randi_range(0, CAKE_MAX_TRIES));
  const std::vector<int> surface = terrain_._surface_y_map_for_chunk(cc);
  const int x0 = cc.x * CHUNK_SIZE;
  for (int t = 0; t < tries; ++t) {
    // One draw per try, whether or not the try is skipped, so later tries never depend on earlier ones.
    const int lx = int(rng.randi_range(0, CHUNK_SIZE - 1));
    const int x = x0 + lx;
    const std::vector<int>* collected = pickups_.collected_cake_columns;
    if (collected && std::find(collected->begin(), collected->end(), x) != collected->end()) continue;
    // A column missing from the surface map uses the base height.
    const int y0 = size_t(lx) < surface.size() ? surface[size_t(lx)] : BASE_SURFACE_Y;
    const eng::TileLayer* g = terrain_.ground();
    const eng::Vec2 centre = g ? g->cell_to_world({x, y0}) : cell_center({x, y0});
    const eng::Vec2 pos = centre - eng::Vec2{0, CAKE_RAISE_PX};
    if (pickups_._cake_nearby(pos)) continue;
    pickups_._server_spawn_pickup(ITEM_CAKE, pos, NO_TILE, 0, eng::Record{{"reason", "seed"}});
  }
}

}  // namespace game::interaction
