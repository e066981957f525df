// The Quarrow Canal: the biome pass that floods each canal chunk down to a smoothed sandy bed,
// its weed lines, cacti and stones, and the fixed-row decoration the plants step adds.
#include "game/world_model/canal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/terrain.hpp"

namespace world_model {

namespace {

// Has to lie far to the left of every column, so that the spacing test passes for a chunk's first
// cactus: at x = -5000 the distance is 995000.
constexpr int NO_CACTUS_YET = -1000000;
constexpr std::string_view CANAL_WORD = "quarrow";

// Each call takes one draw from the generator, so adding, dropping or reordering a call changes
// all that is drawn after it.
AtlasCoords sand_variant(eng::Rng& rng) {
  return T_SURFACE_VARIANTS_SAND[size_t(rng.randi_range(0, int64_t(T_SURFACE_VARIANTS_SAND.size()) - 1))];
}

int last_row(const eng::Rect2i& r) { return r.position.y + r.size.y - 1; }

}  // namespace

bool canal_soft_tile(AtlasCoords ac) {
  return std::find(CANAL_SOFT_TILES.begin(), CANAL_SOFT_TILES.end(), ac) != CANAL_SOFT_TILES.end();
}

// Takes one draw per column. With top 90 and last 130, a surface at 115 plus depth 14 gives 129,
// which is held to 125. The rectangle needs at least 9 rows, or the clamp's bounds would cross.
std::vector<int> canal_raw_beds(std::span<const int> surface, int top, int last, eng::Rng& rng) {
  std::vector<int> raw(surface.size());
  for (size_t i = 0; i < surface.size(); ++i) {
    const int depth = int(rng.randi_range(CANAL_DEPTH_MIN, CANAL_DEPTH_MAX));
    raw[i] = std::clamp(surface[i] + depth, top + CANAL_BED_TOP_MARGIN, last - CANAL_BED_BOTTOM_MARGIN);
  }
  return raw;
}

std::vector<int> canal_smooth_beds(std::span<const int> raw) {
  const int n = int(raw.size());
  std::vector<int> bed(raw.size());
  for (int i = 0; i < n; ++i) {
    int64_t sum = 0;
    for (int d = -CANAL_SMOOTH_RADIUS; d <= CANAL_SMOOTH_RADIUS; ++d) sum += raw[size_t(std::clamp(i + d, 0, n - 1))];
    bed[size_t(i)] = int(std::round(double(sum) / double(2 * CANAL_SMOOTH_RADIUS + 1)));
  }
  return bed;
}

// Generation reads no edits (they go over the finished chunk), so only the cell's tile counts.
bool Terrain::_is_replaceable(Cell c) const {
  if (!ground_ || ground_->cell_source(c) == -1) return true;
  // Water counts as free because the flood has already filled the space above the bed when the
  // weeds and cacti are placed.
  return ground_->cell_source(c) == SRC && ground_->cell_atlas(c) == T_WATER;
}

void Terrain::_apply_quarrow_canal_for_chunk(ChunkCoord cc) {
  auto rect_it = st_.chunk_rects.find(cc);
  // The rectangle must be stored before this pass runs; _generate_chunk does so right after
  // filling the columns.
  if (!ground_ || rect_it == st_.chunk_rects.end()) return;
  eng::TileLayer& g = *ground_;
  const int top = rect_it->second.position.y;
  const int last = last_row(rect_it->second);
  const int x0 = cc.x * CHUNK_SIZE;
  eng::Rng rng = _rng_for_chunk(CANAL_WORD, cc);
  const std::vector<int> surf = _surface_y_map_for_chunk(cc);

  const std::vector<int> bed = canal_smooth_beds(canal_raw_beds(surf, top, last, rng));

  auto holds_src = [&](Cell c) { return g.cell_source(c) == SRC; };
  // Both ends are inclusive and an empty range does nothing. Unlike the soft-tile loop further
  // down, this also washes away stone and ores; cells of another tile source stay.
  auto flood_any = [&](int x, int from, int to) {
    for (int y = from; y <= to; ++y) {
      const Cell c{x, y};
      if (g.cell_source(c) == -1 || holds_src(c)) g.set_cell(c, SRC, T_WATER, 0);
    }
  };
  auto sand_side = [&](Cell c) {
    if (holds_src(c)) g.set_cell(c, SRC, sand_variant(rng), 0);
  };

  for (int lx = 0; lx < CHUNK_SIZE; ++lx) {
    const int x = x0 + lx;
    const int b = bed[size_t(lx)];
    // With top 90 and bed 110, w is 104: rows 104 to 109 and then 102 to 103 are flooded outright,
    // while rows 90 to 101 lose only soft tiles and gaps. With the bed at top + 3, w is held at
    // top and three rows are flooded.
    const int w = std::max(top, b - CANAL_CLEAR_HEIGHT);
    flood_any(x, w, b - 1);
    flood_any(x, std::max(top, w - CANAL_CEILING_SHAVE), w - 1);
    for (int y = top; y < w; ++y) {
      const Cell c{x, y};
      if (g.cell_source(c) == -1 || (holds_src(c) && canal_soft_tile(g.cell_atlas(c)))) g.set_cell(c, SRC, T_WATER, 0);
    }
    g.set_cell({x, b}, SRC, sand_variant(rng), 0);
    // The draw comes before the edge test, so edge columns use it up too, and the test keeps sand
    // out of the neighbouring chunks. Sand put on the right is flooded again when the next
    // column's bed lies deeper.
    if (rng.randf() < CANAL_SIDE_SAND_PROB && lx > 0) sand_side({x - 1, b});
    if (rng.randf() < CANAL_SIDE_SAND_PROB && lx < CHUNK_SIZE - 1) sand_side({x + 1, b});
    // Needs no lower bound, since the first cell that is not plain soil, an empty one included,
    // ends it.
    for (int y = b + 1;; ++y) {
      const Cell c{x, y};
      if (!holds_src(c) || g.cell_atlas(c) != T_MID) break;
      g.set_cell(c, SRC, T_MID_SAND, 0);
    }
  }

  // Runs once all columns are flooded, as it reads the beds of many columns, and carries on with
  // the same generator. Stones come last and overwrite bed cells.
  _spawn_quarrow_canal_lines_and_cactus_for_chunk_bedmap(cc, bed, rng);
  _scatter_bed_stones_for_chunk_bedmap(cc, bed, rng);
  if (is_host() && hooks.server_try_seed_fish_for_chunk) hooks.server_try_seed_fish_for_chunk(cc);
}

void Terrain::_spawn_quarrow_canal_lines_and_cactus_for_chunk_bedmap(ChunkCoord cc, std::span<const int> bed,
                                                                     eng::Rng& rng) {
  if (!ground_ || bed.size() < size_t(CHUNK_SIZE)) return;
  eng::TileLayer& g = *ground_;
  const int x0 = cc.x * CHUNK_SIZE;
  const int lines = int(rng.randi_range(CANAL_LINES_MIN, CANAL_LINES_MAX));
  for (int i = 0; i < lines; ++i) {
    const int start = int(rng.randi_range(x0 + 1, x0 + CANAL_LINE_START_MAX));
    const int length = int(rng.randi_range(CANAL_LINE_LEN_MIN, CANAL_LINE_LEN_MAX));
    // A line is cut off at the chunk's last column, which also keeps the index into bed in range.
    for (int k = 0; k < length && start + k <= x0 + CHUNK_SIZE - 1; ++k) {
      const int x = start + k;
      const Cell c{x, bed[size_t(x - x0)] - 1};
      if (_is_replaceable(c)) g.set_cell(c, SRC, T_DARK_LEAVES, 0);
    }
  }
  int last_cactus = NO_CACTUS_YET;
  for (int lx = 0; lx < CHUNK_SIZE; ++lx) {
    const int x = x0 + lx;
    // Columns skipped for spacing take no draw. The distance is counted afresh in each chunk, so
    // it does not hold across a chunk border.
    if (x - last_cactus < canal::CACTUS_MIN_SPACING) continue;
    if (rng.randf() >= canal::BED_CACTUS_PROB) continue;
    const int h = int(rng.randi_range(canal::CACTUS_TRUNK_MIN, canal::CACTUS_TRUNK_MAX));
    bool placed = false;
    for (int i = 0; i < h; ++i) {
      // The trunk is counted from the bed row itself, which is sand and gets skipped: for h = 4
      // and bed 110, cactus fills rows 109 to 107, or only 108 and 107 where a weed holds 109.
      const Cell c{x, bed[size_t(lx)] - i};
      if (!_is_replaceable(c)) continue;
      g.set_cell(c, SRC, T_CACTUS, 0);
      placed = true;
    }
    if (placed) last_cactus = x;
  }
}

void Terrain::_scatter_bed_stones_for_chunk_bedmap(ChunkCoord cc, std::span<const int> bed, eng::Rng& rng) {
  if (!ground_ || bed.size() < size_t(CHUNK_SIZE)) return;
  const int x0 = cc.x * CHUNK_SIZE;
  for (int lx = 0; lx < CHUNK_SIZE; ++lx) {
    const Cell c{x0 + lx, bed[size_t(lx)]};
    if (rng.randf() < CANAL_BED_STONE_PROB && ground_->cell_source(c) == SRC)
      ground_->set_cell(c, SRC, T_STONE, 0);
  }
}

// Works on one row for the whole chunk and fills only empty cells, so water stays. Steps past the
// last column are held on it, where the repeats find the cell taken.
void Terrain::_spawn_quarrow_canal_lines_and_cactus_for_chunk(ChunkCoord cc, int bed_y, eng::Rng& rng) {
  if (!ground_) return;
  eng::TileLayer& g = *ground_;
  const int x0 = cc.x * CHUNK_SIZE;
  auto empty = [&](Cell c) { return g.cell_source(c) == -1; };
  const int lines = int(rng.randi_range(CANAL_LINES_MIN, CANAL_LINES_MAX));
  for (int i = 0; i < lines; ++i) {
    const int start = int(rng.randi_range(1, CANAL_LINE_START_MAX));
    const int length = int(rng.randi_range(CANAL_LINE_LEN_MIN, CANAL_LINE_LEN_MAX));
    for (int k = 0; k < length; ++k) {
      const Cell c{x0 + std::min(start + k, CHUNK_SIZE - 1), bed_y - 1};
      if (empty(c)) g.set_cell(c, SRC, T_DARK_LEAVES, 0);
    }
  }
  int last_cactus = NO_CACTUS_YET;
  for (int lx = 0; lx < CHUNK_SIZE; ++lx) {
    const int x = x0 + lx;
    if (x - last_cactus < canal::CACTUS_MIN_SPACING) continue;
    if (rng.randf() >= canal::FIXED_ROW_CACTUS_PROB) continue;
    const int h = int(rng.randi_range(canal::CACTUS_TRUNK_MIN, canal::CACTUS_TRUNK_MAX));
    bool placed = false;
    for (int i = 0; i < h; ++i) {
      const Cell c{x, bed_y - i};
      if (!empty(c)) continue;
      g.set_cell(c, SRC, T_CACTUS, 0);
      placed = true;
    }
    if (placed) last_cactus = x;
  }
}

void Terrain::_scatter_bed_stones_for_chunk(ChunkCoord cc, int bed_y, eng::Rng& rng) {
  if (!ground_) return;
  const int x0 = cc.x * CHUNK_SIZE;
  for (int lx = 0; lx < CHUNK_SIZE; ++lx) {
    const Cell c{x0 + lx, bed_y};
    if (rng.randf() < CANAL_FIXED_ROW_STONE_PROB && ground_->cell_source(c) == SRC)
      ground_->set_cell(c, SRC, T_STONE, 0);
  }
}

// Starts the chunk's generator anew instead of continuing the flood's. With last row 130, the
// decoration sits on row 128 and 126 is returned; a chunk without a rectangle gives nothing.
std::optional<int> Terrain::_spawn_quarrow_canal_fixed_row_decoration(ChunkCoord cc) {
  auto it = st_.chunk_rects.find(cc);
  if (it == st_.chunk_rects.end()) return std::nullopt;
  const int row = last_row(it->second) - CANAL_FIXED_ROW_LIFT;
  eng::Rng rng = _rng_for_chunk(CANAL_WORD, cc);
  _spawn_quarrow_canal_lines_and_cactus_for_chunk(cc, row, rng);
  _scatter_bed_stones_for_chunk(cc, row, rng);
  return row - CANAL_FIXED_ROW_LIFT;
}

}  // namespace world_model
