// The world's fixed per-chunk clouds.
#include "game/sky/chunk_clouds.hpp"

#include <string>
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/sprite.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/terrain.hpp"
#include "game/world_model/seeds_noise.hpp"
#include "game/world_model/world_assets.hpp"

namespace game::sky {

// Gives one chunk its clouds: the chunk's world x range, narrowed by a padding, is the span in
// which positions are drawn. Count, positions, scales and heights come from one generator seeded
// with the chunk's x and the appearance seed, so adding, removing or reordering a draw changes the
// clouds that a given seed produces. The pictures use the context's generator and leave that
// sequence alone. Nothing here looks for clouds spawned earlier, so a second call for the same
// chunk adds another set.
std::pair<double, double> chunk_world_x_bounds(const world_model::Terrain& terrain, world_model::ChunkCoord cc) {
  const int first = cc.x * world_model::CHUNK_SIZE, next = first + world_model::CHUNK_SIZE;
  if (const eng::TileLayer* g = terrain.ground()) return {g->cell_to_world({first, 0}).x, g->cell_to_world({next, 0}).x};
  // Without a tile layer the half cell stands in for the cell centre: with 64 cells to a chunk,
  // chunk 2 runs from 128.5 to 192.5 cells.
  const double cell = world_model::CELL_SIZE_PX;
  return {(first + 0.5) * cell, (next + 0.5) * cell};
}

namespace {

// The texture alone is drawn from the unseeded generator, so it may differ between peers.
std::shared_ptr<eng::Texture> cloud_texture_random(eng::Context& ctx, world_model::WorldAssets& assets) {
  if (CLOUD_TEXTURE_PATHS.empty()) return nullptr;
  // The range includes both ends, hence the size minus one.
  const auto i = size_t(ctx.rng().randi_range(0, int64_t(CLOUD_TEXTURE_PATHS.size()) - 1));
  return assets._get_tex_from_path(CLOUD_TEXTURE_PATHS[i]);
}

}  // namespace

void spawn_clouds_for_chunk(world_model::Terrain& terrain, world_model::ChunkCoord cc,
                            world_model::WorldAssets& assets) {
  eng::Entity2D* layer = terrain._ensure_clouds_layer();
  if (!layer) return;
  const auto [x1, x2] = chunk_world_x_bounds(terrain, cc);
  const double left = std::min(x1, x2) + CLOUD_X_PADDING, right = std::max(x1, x2) - CLOUD_X_PADDING;
  // The padding takes 128 pixels in all, so a chunk no wider than that gets no clouds.
  if (right <= left) return;

  eng::Rng rng = world_model::rng_from_text(
      world_model::seed_text::clouds(cc.x, int32_t(terrain.state().appearance_seed)));
  // A draw of 3 is cut to 2, so both 2 and 3 ask for two clouds.
  const int want = std::min(int(rng.randi_range(CLOUDS_PER_CHUNK_MIN, CLOUDS_PER_CHUNK_MAX)), MAX_CLOUDS_PER_CHUNK);
  std::vector<double> taken;
  for (int i = 0; i < want; ++i) {
    std::optional<double> x;
    // The first cloud takes its first candidate, as nothing is taken yet. After one at 1000, a
    // candidate at 1400 is refused and one at 1500 accepted.
    for (int attempt = 0; attempt < CLOUD_X_TRIES && !x; ++attempt) {
      const double cand = rng.randf_range(left, right);
      if (std::all_of(taken.begin(), taken.end(),
                      [&](double o) { return std::abs(cand - o) >= CLOUD_MIN_SEPARATION; }))
        x = cand;
    }
    // When all tries fail the cloud is dropped rather than crowded in, so a chunk may hold fewer
    // than `want`.
    if (!x) continue;
    taken.push_back(*x);
    auto tex = cloud_texture_random(layer->ctx(), assets);
    if (!tex) continue;
    const double sc = rng.randf_range(CLOUD_SCALE_MIN, CLOUD_SCALE_MAX);
    const double y = rng.randf_range(CLOUD_Y_MIN, CLOUD_Y_MAX);
    // Named by chunk and number: a shared name made the tree warn in the log for every cloud.
    auto* s = layer->make_child<eng::Sprite>("Cloud" + std::to_string(cc.x) + "_" + std::to_string(i), std::move(tex));
    s->scale = {sc, sc};
    s->modulate.a = float(CLOUD_ALPHA);
    s->position = {*x, y};
    terrain.state().chunk_clouds[cc].push_back(s->ref());
  }
}

}  // namespace game::sky
