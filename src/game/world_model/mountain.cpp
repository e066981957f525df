// Vorble Mountain's passes: they reshape the generated columns of the band to its triangular
// profile, fill what the reshaping left open and paint the caps, as in a world without edits
// (the record goes over the finished chunk).
#include "game/world_model/mountain.hpp"

#include <algorithm>

#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/terrain.hpp"

namespace world_model {

// Shapes the mountain chunk by chunk through four passes that install_mountain_passes hands to the
// biome hooks. Each pass asks for the chunk's target surface rows anew and edits the ground layer
// to fit: raising columns, filling gaps below the surface, painting caps, and finally clearing
// what stands above. Rows grow downward, so a smaller y is higher. The passes share the ground
// layer, the last known surface row per column and the chunk rectangles; the last pass updates the
// rectangle so that it covers raised columns.
MountainCap mountain_cap_for_share(double h) {
  // The tests run from the peak down: a share of 0.78 or more gets 5 cells of snow, 0.33 or more
  // gets 7 of dark grass, the rest 4 of vorble grass. The second limit adds both fractions, 1 -
  // (0.22 + 0.45), because the dark zone begins where the snow ends.
  if (h >= 1.0 - VORBLE_MTN_SNOW_FRAC) return {ITEM_SNOW, VORBLE_MTN_SNOW_THICK};
  if (h >= 1.0 - (VORBLE_MTN_SNOW_FRAC + VORBLE_MTN_DARK_FRAC)) return {ITEM_DARK_GRASS, VORBLE_MTN_DARK_THICK};
  return {ITEM_VORBLE_GRASS, VORBLE_MTN_VORBLE_THICK};
}

namespace {

bool has_area(const eng::Rect2i& r) { return r.size.x > 0 && r.size.y > 0; }
// Inclusive: a rectangle at row 10 with height 5 ends at row 14.
int last_row(const eng::Rect2i& r) { return r.position.y + r.size.y - 1; }

}  // namespace

void Terrain::install_mountain_passes() {
  // The callbacks keep a pointer to this Terrain, so it must stay at its address and alive as long
  // as they can be called.
  hooks.biome_pass[size_t(BiomePass::MountainMakeRealSurface)] = [this](ChunkCoord cc) {
    _apply_vorblemountain_make_real_surface_for_chunk(cc);
  };
  hooks.biome_pass[size_t(BiomePass::MountainFixGap)] = [this](ChunkCoord cc) {
    _apply_vorblemountain_fix_gap_for_chunk(cc);
  };
  hooks.biome_pass[size_t(BiomePass::MountainOverlays)] = [this](ChunkCoord cc) {
    _apply_vorblemountain_overlays_for_chunk(cc);
  };
  hooks.biome_pass[size_t(BiomePass::MountainEnforceSurface)] = [this](ChunkCoord cc) {
    _vorblemountain_enforce_surface_for_chunk(cc);
  };
}

bool Terrain::_is_vorblemountain_chunk(ChunkCoord cc) {
  const int m = _vorblemountain_left_threshold();
  // Both ends are inside the band, hence the - 1: with a threshold of 10 and a width of 4 it
  // covers chunks 10 to 13.
  return cc.x >= m && cc.x <= m + VORBLE_MTN_WIDTH_CHUNKS - 1;
}

// Gives null for a chunk with no recorded rectangle or an empty one. It does not test whether the
// chunk belongs to the band.
const eng::Rect2i* Terrain::mountain_rect(ChunkCoord cc) const {
  auto it = st_.chunk_rects.find(cc);
  return it != st_.chunk_rects.end() && has_area(it->second) ? &it->second : nullptr;
}

void Terrain::_apply_vorblemountain_make_real_surface_for_chunk(ChunkCoord cc) {
  if (!ground_ || !_is_vorblemountain_chunk(cc)) return;
  const std::vector<int> map = _surface_y_map_for_chunk(cc);
  for (int i = 0; i < CHUNK_SIZE; ++i) {
    const int x = cc.x * CHUNK_SIZE + i;
    const int fresh = map[size_t(i)];
    const int old = _get_surface_y_at(x);
    // Only columns whose target lies higher than the old surface are moved. Where the target is
    // lower, this pass changes no tiles, and the enforcing pass clears the cells above it.
    if (fresh < old) {
      _pull_up_column_for_mountain(x, old, fresh);
      // Runs after the copy, so only cells the copy left empty are sealed.
      _seal_below_surface_column(x, fresh);
    }
    st_.last_surface_y_for_x[x] = fresh;
  }
}

// Copies the ground under the old surface to just under the new one. With old_y 100 and new_y 90,
// rows 84 to 89 are cleared and row 101 goes to 91, 102 to 92 and so on. Row 90 itself is not
// written here; the cap pass paints it. new_y must be above old_y, or the copy would read rows it
// has already overwritten.
void Terrain::_pull_up_column_for_mountain(int x, int old_y, int new_y) {
  eng::TileLayer& g = *ground_;
  for (int y = new_y - PULL_UP_CLEAR_ROWS; y < new_y; ++y) g.erase_cell({x, y});
  // Top down: each lower cell is read before the copy reaches its row. The layer holds no edits
  // yet (they go over the finished chunk), so a player's block is never copied upward.
  for (int i = 1; i <= FILL_DEPTH; ++i) {
    const Cell to{x, new_y + i}, from{x, old_y + i};
    // A source of -1 marks an empty cell. Holes under the old surface become stone instead of
    // being copied as holes.
    if (g.cell_source(from) == -1) {
      g.set_cell(to, SRC, T_STONE, 0);
    } else {
      g.set_cell(to, SRC, g.cell_atlas(from), g.cell_alt(from));
    }
  }
}

// Starts one row below s and fills empty cells only, so existing tiles and the surface row keep
// their content.
void Terrain::_seal_below_surface_column(int x, int s, int depth) {
  for (int i = 1; i <= depth; ++i) {
    const Cell c{x, s + i};
    if (ground_->cell_source(c) == -1) ground_->set_cell(c, SRC, T_DEEP, 0);
  }
}

void Terrain::_apply_vorblemountain_fix_gap_for_chunk(ChunkCoord cc) {
  const eng::Rect2i* r = mountain_rect(cc);
  if (!ground_ || !r) return;
  const eng::Rect2i rect = *r;
  const std::vector<int> map = _surface_y_map_for_chunk(cc);
  for (int i = 0; i < CHUNK_SIZE; ++i) _vorblemountain_rebuild_sleeve_column(cc.x * CHUNK_SIZE + i, map[size_t(i)], rect);
}

// Fills the open cells under the surface downward and stops at the first occupied one. With s =
// 40, rows 41 to 64 become solid stone, and rows 65 to 136 get stone variants except where a cave
// belongs, unless the rectangle ends sooner. A second run over a filled column ends at its first
// cell, so two passes can both call it.
void Terrain::_vorblemountain_rebuild_sleeve_column(int x, int s, const eng::Rect2i& rect) {
  const int end = std::min(s + MOUNTAIN_SEAM_MAX, last_row(rect) - 1);
  for (int y = s + 1; y <= end; ++y) {
    const Cell c{x, y};
    if (ground_->cell_source(c) != -1) return;
    const int depth = y - s;
    if (depth <= MOUNTAIN_SEAM_LOCK) {
      ground_->set_cell(c, SRC, T_STONE, 0);
    } else if (!_is_cave(x, y, s)) {
      ground_->set_cell(c, SRC, _pick_stone_variant(x, y), 0);
    }
  }
}

void Terrain::_apply_vorblemountain_overlays_for_chunk(ChunkCoord cc) {
  if (!ground_ || !_is_vorblemountain_chunk(cc)) return;
  const std::vector<int> map = _surface_y_map_for_chunk(cc);
  for (int i = 0; i < CHUNK_SIZE; ++i) {
    const int x = cc.x * CHUNK_SIZE + i, s = map[size_t(i)];
    // Uses the unrounded profile, so the cap zones do not shift with the rounding of the surface
    // row.
    const MountainCap cap = mountain_cap_for_share(_tri(_vorblemountain_profile_u(x)));
    // Overwrites whatever is there, starting with the surface row itself: snow at s = 40 covers
    // rows 40 to 44.
    for (int y = s; y < s + cap.cells; ++y) ground_->set_cell({x, y}, SRC, item_id_to_atlas(cap.item, x, y), 0);
  }
}

void Terrain::_vorblemountain_enforce_surface_for_chunk(ChunkCoord cc) {
  const eng::Rect2i* r = mountain_rect(cc);
  if (!ground_ || !r) return;
  const eng::Rect2i rect = *r;
  const std::vector<int> map = _surface_y_map_for_chunk(cc);
  for (int i = 0; i < CHUNK_SIZE; ++i) {
    const int x = cc.x * CHUNK_SIZE + i, s = map[size_t(i)];
    _vorblemountain_erase_above_dome_column(x, s, rect);
    _vorblemountain_rebuild_sleeve_column(x, s, rect);
    st_.last_surface_y_for_x[x] = s;
  }
  // A column raised above the generated ground must still be erased when the chunk unloads.
  const int top = std::min(rect.position.y, *std::min_element(map.begin(), map.end()));
  eng::Rect2i& kept = st_.chunk_rects[cc];
  // The height must grow before the position changes, as it needs the old top. Position 50, height
  // 100 and a new top of 42 give height 108, and the last row stays 149.
  kept.size.y += kept.position.y - top;
  kept.position.y = top;
}

// Clears from the rectangle's old top to the row above the surface. If the surface lies at or
// above that top, the loop does nothing.
void Terrain::_vorblemountain_erase_above_dome_column(int x, int s, const eng::Rect2i& rect) {
  for (int y = rect.position.y; y <= s - 1; ++y) {
    const Cell c{x, y};
    if (ground_->cell_source(c) != -1) ground_->erase_cell(c);
  }
}

}  // namespace world_model
