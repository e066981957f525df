// The surface overlays of the snowy forest, the evil forest, the desert and the vorble lands:
// seeded surface looks and the biome's soil, painted over freshly generated terrain.
#include <string_view>

#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/terrain.hpp"

namespace world_model {

namespace {

struct Overlay {
  std::string_view ns;  // of the chunk's generator, so every peer draws the same looks
  std::span<const AtlasCoords> surface;
  AtlasCoords mid;
  int keep_mid_layers;  // the snowy soil keeps its deepest grass cell as a rim
};

const Overlay SNOWY{"snowy", T_SURFACE_VARIANTS_SNOW, T_MID_SNOW, KEEP_MID_LAYERS};
const Overlay EVIL{"evil", T_SURFACE_VARIANTS_DARK, T_MID_DARK, 0};
const Overlay DESERT{"desert", T_SURFACE_VARIANTS_SAND, T_MID_SAND, 0};
const Overlay VORBLE{"vorble", T_SURFACE_VARIANTS_VORBLE, T_MID_VORBLE, 0};

// Every column draws and is painted as in a world without edits (the record goes over the
// finished chunk), so a column's look never depends on edits to its left.

void apply_overlay(Terrain& t, ChunkCoord cc, const Overlay& o) {
  eng::TileLayer* g = t.ground();
  if (!g) return;
  const std::vector<int> rows = t._surface_y_map_for_chunk(cc);
  eng::Rng rng = t._rng_for_chunk(o.ns, cc);
  const int x0 = cc.x * CHUNK_SIZE;
  for (int i = 0; i < CHUNK_SIZE; ++i) {
    const int x = x0 + i, y0 = rows[size_t(i)];
    const auto pick = rng.randi_range(0, int64_t(o.surface.size()) - 1);
    g->set_cell({x, y0}, SRC, o.surface[size_t(pick)], 0);
    int run = 0;
    for (Cell c{x, y0 + 1}; g->cell_source(c) == SRC && g->cell_atlas(c) == T_MID; ++c.y) ++run;
    for (int k = 0; k < run - o.keep_mid_layers; ++k) g->set_cell({x, y0 + 1 + k}, SRC, o.mid, 0);
  }
}

}  // namespace

void Terrain::_apply_snowy_overlays_for_chunk(ChunkCoord cc) { apply_overlay(*this, cc, SNOWY); }
void Terrain::_apply_evil_overlays_for_chunk(ChunkCoord cc) { apply_overlay(*this, cc, EVIL); }
void Terrain::_apply_desert_overlays_for_chunk(ChunkCoord cc) { apply_overlay(*this, cc, DESERT); }
void Terrain::_apply_vorble_overlays_for_chunk(ChunkCoord cc) { apply_overlay(*this, cc, VORBLE); }

void Terrain::use_default_biome_passes() {
  using Pass = void (Terrain::*)(ChunkCoord);
  const std::pair<BiomePass, Pass> passes[] = {{BiomePass::Snowy, &Terrain::_apply_snowy_overlays_for_chunk},
                                               {BiomePass::Evil, &Terrain::_apply_evil_overlays_for_chunk},
                                               {BiomePass::Desert, &Terrain::_apply_desert_overlays_for_chunk},
                                               {BiomePass::Vorble, &Terrain::_apply_vorble_overlays_for_chunk}};
  for (const auto& entry : passes) {
    const Pass fn = entry.second;
    hooks.biome_pass[size_t(entry.first)] = [this, fn](ChunkCoord cc) { (this->*fn)(cc); };
  }
}

}  // namespace world_model
