// Vorble City: the spawner that raises concrete buildings with window grids and puts bushes
// between them, from the chunk's "vorblecity" generator so that every peer builds the same city.
#include "game/world_model/city.hpp"
#include "game/world_model/plants.hpp"

#include <algorithm>
#include <cstdlib>

#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/terrain.hpp"

namespace world_model {

// Scans a chunk's columns from left to right and rolls once on each level enough column for a
// building, one of two bushes or nothing. Every draw comes from the same generator in a fixed
// order, so adding, dropping or moving a draw can change all that follows in the chunk. Each
// placement gives back the topmost row it wrote, the smallest y, and the scan keeps the minimum.
// The callers then turn the marker for an empty chunk into nullopt or NO_PLANT_ROW.
int _rand_concrete_item(eng::Rng& rng) {
  return VORBLECITY_CONCRETES[size_t(rng.randi_range(0, int64_t(VORBLECITY_CONCRETES.size()) - 1))].item;
}

int _alt_for_item(int item) {
  if (item == ITEM_WINDOW) return ALT_WINDOW;
  for (const ConcreteDef& d : VORBLECITY_CONCRETES)
    if (d.item == item) return d.alt;
  return 0;
}

// Windows sit on every second cell inside a margin of one. A 5 x 7 building has them at dx 1 and 3
// and dy 1, 3 and 5, six in all; with an even width the right-hand wall comes out two cells thick.
bool vorblecity_is_window(int dx, int dy, int w, int h) {
  const int m = VORBLECITY_WINDOW_MARGIN;
  if (dx < m || dx >= w - m || dy < m || dy >= h - m) return false;
  return (dx - m) % GRID_STEP == 0 && (dy - m) % GRID_STEP == 0;
}

int Terrain::_place_vorblecity_building_at(int x, int y0, int w, int h, eng::Rng& rng) {
  // Drawn before the ground check, so the generator moves on equally with or without a ground
  // layer.
  const int concrete = _rand_concrete_item(rng);
  int smallest = y0;
  if (!ground_) return smallest;
  // y0 is the bottom row: y0 = 20 and h = 6 fill rows 15 to 20.
  const int top = y0 - (h - 1);
  for (int dy = 0; dy < h; ++dy) {
    for (int dx = 0; dx < w; ++dx) {
      const Cell c{x + dx, top + dy};
      const int item = vorblecity_is_window(dx, dy, w, h) ? ITEM_WINDOW : concrete;
      ground_->set_cell(c, SRC, item_id_to_atlas(item, c.x, c.y), _alt_for_item(item));
      smallest = std::min(smallest, c.y);
    }
  }
  return smallest;
}

int Terrain::_spawn_vorblecity_for_chunk(ChunkCoord cc) {
  const std::vector<int> surf = _surface_y_map_for_chunk(cc);
  eng::Rng rng = _rng_for_chunk("vorblecity", cc);
  const int x0 = cc.x * CHUNK_SIZE;
  int last_building_end = VORBLECITY_NEVER, last_plain = VORBLECITY_NEVER, last_vorble = VORBLECITY_NEVER;
  int smallest = VORBLECITY_NOTHING_WRITTEN;
  auto row = [&](int x) { return surf[size_t(x - x0)]; };
  auto near = [](int a, int b) { return std::abs(a - b) <= VORBLECITY_MAX_STEP; };

  for (int x = x0 + VORBLECITY_EDGE_COLUMNS; x < x0 + CHUNK_SIZE - VORBLECITY_EDGE_COLUMNS; ++x) {
    const int y0 = row(x);
    // The edge columns keep x - 1 and x + 1 inside surf. A column skipped here uses up no draw.
    if (!near(row(x - 1), y0) || !near(row(x + 1), y0)) continue;
    const double roll = rng.randf();
    std::optional<int> written;
    if (roll < VORBLECITY_BUILDING_BASE_PROB) {
      // Counted from the column after the last building: one at x = 10 with w = 5 ends at 15, so
      // the next can start at 19. A column that fails stays empty and is not offered to a bush.
      if (x - last_building_end < VORBLECITY_BUILDING_MIN_SPACING) continue;
      const int w = int(rng.randi_range(VORBLECITY_BUILDING_W_MIN, VORBLECITY_BUILDING_W_MAX));
      const int h = int(rng.randi_range(VORBLECITY_BUILDING_H_MIN, VORBLECITY_BUILDING_H_MAX));
      // The footprint stays inside the chunk, so a building never depends on whether its
      // neighbour was generated first.
      if (x + w > x0 + CHUNK_SIZE) continue;
      bool flat = true;
      // Each column is compared with y0, not with its neighbour, so a long gentle slope fails too.
      for (int fx = x; fx < x + w && flat; ++fx) flat = near(row(fx), y0);
      if (!flat) continue;
      written = _place_vorblecity_building_at(x, y0, w, h, rng);
      last_building_end = x + w;
    } else if (roll < VORBLECITY_BUILDING_BASE_PROB + VORBLECITY_PLAIN_BUSH_BASE_PROB) {
      if (x - last_plain < VORBLECITY_PLAIN_BUSH_MIN_SPACING) continue;
      if (hooks.place_plain_bush_with_berries_at) written = hooks.place_plain_bush_with_berries_at(x, y0, rng);
      // Moves on even when no hook is set, so the spacing does not depend on the hook.
      last_plain = x;
    } else if (roll < VORBLECITY_BUILDING_BASE_PROB + VORBLECITY_PLAIN_BUSH_BASE_PROB +
                          VORBLECITY_VORBLE_BUSH_BASE_PROB) {
      if (x - last_vorble < VORBLECITY_VORBLE_BUSH_MIN_SPACING) continue;
      if (hooks.place_vorble_bush_at) written = hooks.place_vorble_bush_at(x, y0, rng);
      last_vorble = x;
    }
    if (written) smallest = std::min(smallest, *written);
  }
  return smallest;
}

std::optional<int> Terrain::_spawn_canal_or_city_plants_for_chunk(ChunkCoord cc) {
  const int biome = _biome_for_chunk(cc);
  if (biome == BIOME_QUARROW_CANAL) return _spawn_quarrow_canal_fixed_row_decoration(cc);
  if (biome != BIOME_VORBLECITY) return std::nullopt;
  const int smallest = _spawn_vorblecity_for_chunk(cc);
  if (smallest == VORBLECITY_NOTHING_WRITTEN) return std::nullopt;
  return smallest;
}

int Terrain::_spawn_canal_or_city_plants_row(ChunkCoord cc) {
  return _spawn_canal_or_city_plants_for_chunk(cc).value_or(NO_PLANT_ROW);
}

}  // namespace world_model
