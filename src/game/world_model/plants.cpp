// Trees, cacti and bushes grown on a chunk's surface from the chunk's seeded generators, by biome.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/plants.hpp"
#include "game/world_model/terrain.hpp"

namespace world_model {

namespace {

constexpr int NEVER_PLACED = -1000000;
// The eight cells around a bush's trunk cell, in the order their leaves are written.
constexpr eng::Vec2i RING[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

int draw_height(eng::Rng& rng, int lo, int hi) { return int(rng.randi_range(lo, hi)); }

// The columns a chunk's plants may stand on: the slope to both neighbours is gentle.
struct Column {
  int x, y0;
};
template <class Fn>
void for_each_plantable_column(const std::vector<int>& rows, int x0, int slope, Fn&& fn) {
  for (int i = 1; i < CHUNK_SIZE - 1; ++i) {
    const int y0 = rows[size_t(i)];
    if (std::abs(rows[size_t(i - 1)] - y0) > slope || std::abs(rows[size_t(i + 1)] - y0) > slope) continue;
    fn(Column{x0 + i, y0});
  }
}

}  // namespace

bool Terrain::_set_if_air_and_unedited(Cell c, int source, AtlasCoords ac, int alt) {
  if (plant_chunk_ && chunk_index_for_cell_x(c.x) != *plant_chunk_) return false;
  if (!ground_ || !_is_air(c)) return false;
  ground_->set_cell(c, source, ac, std::max(alt, 0));
  written_top_ = std::min(written_top_, c.y);
  return true;
}

std::vector<eng::Vec2i> Terrain::_canopy_offsets_for_height(int h, eng::Rng& rng) {
  const int r = 2 + h / 3;
  std::vector<eng::Vec2i> out;
  for (int dx = -r; dx <= r; ++dx)
    for (int dy = -r; dy <= r; ++dy) {
      const int m = std::abs(dx) + std::abs(dy);
      if (m > r) continue;
      if (m == r && rng.randf() < CANOPY_BORDER_DROP) continue;
      if (dx == 0 && dy - 1 > 0) continue;  // the trunk's own cells
      out.push_back({dx, dy - 1});
    }
  return out;
}

namespace {
struct TreeKind {
  int trunk_min, trunk_max;
  AtlasCoords log;
  int alt;
  AtlasCoords leaves;
  bool stop_at_blocked;
};
constexpr TreeKind TREE{TREE_TRUNK_MIN, TREE_TRUNK_MAX, T_LOG, ALT_LOG_DECOR, T_LEAVES, false};
constexpr TreeKind DARK_TREE{SNOWY_TREE_TRUNK_MIN, SNOWY_TREE_TRUNK_MAX, T_DARK_LOG, ALT_DARK_LOG, T_DARK_LEAVES, false};
// An evil trunk ends at what it meets, but its crown stays where the whole trunk would reach.
constexpr TreeKind EVIL_TREE{EVIL_TREE_TRUNK_MIN, EVIL_TREE_TRUNK_MAX, T_DARK_LOG, ALT_DARK_LOG, T_DARK_LEAVES, true};

struct BushKind {
  int trunk_min, trunk_max;
  AtlasCoords log;
  int alt;
  AtlasCoords leaves;
};
constexpr BushKind PLAIN_BUSH{VORBLE_PLAIN_BUSH_TRUNK_MIN, VORBLE_PLAIN_BUSH_TRUNK_MAX, T_BUSH_LOG, ALT_BUSH_LOG,
                              T_BUSH_LEAVES};
constexpr BushKind VORBLE_BUSH{VORBLE_BUSH_TRUNK_MIN, VORBLE_BUSH_TRUNK_MAX, T_VORBLE_LOG, ALT_VORBLE_LOG,
                               T_VORBLE_LEAVES};

// Writes the trunk cells y0 - 1 … y0 - h and lowers `top` to each row written.
void grow_trunk(Terrain& t, int x, int y0, int h, AtlasCoords tile, int alt, bool stop_at_blocked, int& top) {
  for (int i = 1; i <= h; ++i) {
    if (t._set_if_air_alt({x, y0 - i}, tile, alt)) {
      top = std::min(top, y0 - i);
    } else if (stop_at_blocked) {
      return;
    }
  }
}

void grow_leaves(Terrain& t, Cell at, AtlasCoords tile, int& top) {
  if (t._set_if_air(at, tile)) top = std::min(top, at.y);
}

int place_tree(Terrain& t, const TreeKind& k, int x, int y0, eng::Rng& rng) {
  const int h = draw_height(rng, k.trunk_min, k.trunk_max);
  const std::vector<eng::Vec2i> canopy = Terrain::_canopy_offsets_for_height(h, rng);
  int top = y0;
  grow_trunk(t, x, y0, h, k.log, k.alt, k.stop_at_blocked, top);
  for (eng::Vec2i o : canopy) grow_leaves(t, {x + o.x, y0 - h + o.y}, k.leaves, top);
  return top;
}

int place_bush(Terrain& t, const BushKind& k, int x, int y0, eng::Rng& rng, bool berries) {
  const int h = draw_height(rng, k.trunk_min, k.trunk_max);
  const int berry = berries && rng.randf() < BERRY_LEAF_CHANCE ? int(rng.randi_range(0, 7)) : -1;
  int top = y0;
  grow_trunk(t, x, y0, h, k.log, k.alt, false, top);
  for (int i = 0; i < 8; ++i)
    grow_leaves(t, Cell{x, y0 - h} + RING[i], i == berry ? T_BUSH_LEAVES_BERRIES : k.leaves, top);
  return top;
}
}  // namespace

int Terrain::_place_tree_at(int x, int y0, eng::Rng& rng) { return place_tree(*this, TREE, x, y0, rng); }
int Terrain::_place_dark_tree_at(int x, int y0, eng::Rng& rng) { return place_tree(*this, DARK_TREE, x, y0, rng); }
int Terrain::_place_evil_tree_at(int x, int y0, eng::Rng& rng) { return place_tree(*this, EVIL_TREE, x, y0, rng); }

int Terrain::_place_cactus_at(int x, int y0, eng::Rng& rng) {
  const int h = draw_height(rng, CACTUS_TRUNK_MIN, CACTUS_TRUNK_MAX);
  int top = y0;
  grow_trunk(*this, x, y0, h, T_CACTUS, ALT_CACTUS, false, top);
  return top;
}

// The leaves of the lower trunk cell already fill the upper one, so a tall bush is a 3 x 3 block.
int Terrain::_place_desert_bush_at(int x, int y0, eng::Rng& rng) {
  const int h = draw_height(rng, BUSH_TRUNK_MIN, BUSH_TRUNK_MAX);
  int top = y0;
  for (int i = 1; i <= h; ++i) {
    const Cell trunk{x, y0 - i};
    if (_set_if_air_alt(trunk, T_DARK_LOG, ALT_DARK_LOG)) top = std::min(top, trunk.y);
    for (eng::Vec2i o : RING) grow_leaves(*this, trunk + o, T_DARK_LEAVES, top);
  }
  return top;
}

int Terrain::_place_plain_bush_with_berries_at(int x, int y0, eng::Rng& rng) {
  return place_bush(*this, PLAIN_BUSH, x, y0, rng, true);
}

int Terrain::_place_vorble_bush_at(int x, int y0, eng::Rng& rng) {
  return place_bush(*this, VORBLE_BUSH, x, y0, rng, false);
}

// --- Spawners ---

namespace {
// Trees of one kind at least `spacing` columns apart, each column with its own chance.
int spaced_trees(Terrain& t, ChunkCoord cc, std::string_view ns, double chance, int spacing,
                 int (Terrain::*place)(int, int, eng::Rng&)) {
  const std::vector<int> rows = t._surface_y_map_for_chunk(cc);
  eng::Rng rng = t._rng_for_chunk(ns, cc);
  int last = NEVER_PLACED, top = NO_PLANT_ROW;
  for_each_plantable_column(rows, cc.x * CHUNK_SIZE, TREE_STEEP_REJECT, [&](Column c) {
    if (c.x - last < spacing || rng.randf() >= chance) return;
    top = std::min(top, (t.*place)(c.x, c.y0, rng));
    last = c.x;
  });
  return top;
}
}  // namespace

int Terrain::_spawn_normal_trees_for_chunk(ChunkCoord cc) {
  return spaced_trees(*this, cc, "trees", TREE_BASE_PROB, TREE_MIN_SPACING, &Terrain::_place_tree_at);
}

int Terrain::_spawn_snowy_trees_for_chunk(ChunkCoord cc) {
  return spaced_trees(*this, cc, "trees-snowy", SNOWY_TREE_BASE_PROB, SNOWY_TREE_MIN_SPACING,
                      &Terrain::_place_dark_tree_at);
}

int Terrain::_spawn_evil_trees_for_chunk(ChunkCoord cc) {
  const std::vector<int> rows = _surface_y_map_for_chunk(cc);
  eng::Rng rng = _rng_for_chunk("eviltrees", cc);
  const int x0 = cc.x * CHUNK_SIZE;
  int last = NEVER_PLACED, top = NO_PLANT_ROW;
  for_each_plantable_column(rows, x0, TREE_STEEP_REJECT, [&](Column c) {
    if (c.x - last < EVIL_TREE_MIN_SPACING || rng.randf() >= EVIL_TREE_BASE_PROB) return;
    top = std::min(top, _place_evil_tree_at(c.x, c.y0, rng));
    last = c.x;
    // A second tree close by on the right, which ignores the spacing.
    if (rng.randf() >= EVIL_TREE_CLUSTER_CHANCE) return;
    const int bx = c.x + int(rng.randi_range(EVIL_TREE_CLUSTER_MIN_DX, EVIL_TREE_CLUSTER_MAX_DX));
    if (bx > x0 + CHUNK_SIZE - 2) return;
    const size_t bi = size_t(bx - x0);
    const int by0 = rows[bi];
    if (std::abs(rows[bi - 1] - by0) > TREE_STEEP_REJECT || std::abs(rows[bi + 1] - by0) > TREE_STEEP_REJECT) return;
    top = std::min(top, _place_evil_tree_at(bx, by0, rng));
    last = bx;
  });
  return top;
}

int Terrain::_spawn_desert_plants_for_chunk(ChunkCoord cc) {
  const std::vector<int> rows = _surface_y_map_for_chunk(cc);
  eng::Rng rng = _rng_for_chunk("desertplants", cc);
  int last = NEVER_PLACED, top = NO_PLANT_ROW;
  for_each_plantable_column(rows, cc.x * CHUNK_SIZE, SLOPE_REJECT, [&](Column c) {
    const double roll = rng.randf();
    if (roll < CACTUS_BASE_PROB) {
      if (c.x - last < CACTUS_MIN_SPACING) return;
      top = std::min(top, _place_cactus_at(c.x, c.y0, rng));
      last = c.x;
    } else if (roll < CACTUS_BASE_PROB + BUSH_BASE_PROB) {
      if (c.x - last < BUSH_MIN_SPACING) return;
      top = std::min(top, _place_desert_bush_at(c.x, c.y0, rng));
      last = c.x;
    }
  });
  return top;
}

int Terrain::_spawn_vorble_plants_for_chunk(ChunkCoord cc) {
  const std::vector<int> rows = _surface_y_map_for_chunk(cc);
  eng::Rng rng = _rng_for_chunk("vorbleplants", cc);
  int last_plain = NEVER_PLACED, last_vorble = NEVER_PLACED, top = NO_PLANT_ROW;
  for_each_plantable_column(rows, cc.x * CHUNK_SIZE, SLOPE_REJECT, [&](Column c) {
    const double roll = rng.randf();
    if (roll < VORBLE_PLAIN_BUSH_BASE_PROB) {
      if (c.x - last_plain < VORBLE_PLAIN_BUSH_MIN_SPACING) return;
      top = std::min(top, _place_plain_bush_with_berries_at(c.x, c.y0, rng));
      last_plain = c.x;
    } else if (roll < VORBLE_PLAIN_BUSH_BASE_PROB + VORBLE_BUSH_BASE_PROB) {
      if (c.x - last_vorble < VORBLE_BUSH_MIN_SPACING) return;
      top = std::min(top, _place_vorble_bush_at(c.x, c.y0, rng));
      last_vorble = c.x;
    }
  });
  return top;
}

namespace {
// The spawners whose crowns overhang a chunk's edge (bushes and cacti stay within their chunk).
using Spawner = int (Terrain::*)(ChunkCoord);
Spawner tree_spawner_of(int biome) {
  switch (biome) {
    case BIOME_NORMAL: return &Terrain::_spawn_normal_trees_for_chunk;
    case BIOME_SNOWY_FOREST: return &Terrain::_spawn_snowy_trees_for_chunk;
    case BIOME_EVIL_FOREST: return &Terrain::_spawn_evil_trees_for_chunk;
    default: return nullptr;
  }
}
}  // namespace

// Writes are held to the chunk's own columns, so no chunk ever writes into another and a chunk
// holds the same cells whatever its neighbours hold. The crowns that the neighbours' trees spread
// into these columns are grown here too, by running the neighbours' own spawners with their own
// seeded draws (which no cell decides: a crown's place comes from the draws and the surface map
// alone) and keeping only the cells that fall in these columns. Own plants come first, then the
// left neighbour's crowns, then the right one's, each only into air.
int Terrain::_spawn_trees_for_chunk(ChunkCoord cc) {
  // The canal bed and the city grow by rules of their own (their decoration, the city's buildings and bushes).
  constexpr std::array<Spawner, BIOME_COUNT> BY_BIOME{
      &Terrain::_spawn_normal_trees_for_chunk,  &Terrain::_spawn_snowy_trees_for_chunk,
      &Terrain::_spawn_evil_trees_for_chunk,    &Terrain::_spawn_desert_plants_for_chunk,
      &Terrain::_spawn_canal_or_city_plants_row, &Terrain::_spawn_vorble_plants_for_chunk,
      &Terrain::_spawn_canal_or_city_plants_row, &Terrain::_spawn_vorble_plants_for_chunk,
  };
  const Spawner own = BY_BIOME[size_t(std::clamp(_biome_for_chunk(cc), 0, BIOME_COUNT - 1))];
  plant_chunk_ = cc.x;
  const int top = own ? (this->*own)(cc) : NO_PLANT_ROW;
  // A neighbour's placers report rows of its own surface; only the cells written here count.
  written_top_ = NO_PLANT_ROW;
  for (int dx : {-1, 1}) {
    const ChunkCoord n{cc.x + dx, 0};
    if (at_or_past_edge(n.x)) continue;  // never built, so it grows nothing
    if (const Spawner crowns = tree_spawner_of(_biome_for_chunk(n))) (this->*crowns)(n);
  }
  plant_chunk_.reset();
  return std::min(top, written_top_);
}

void Terrain::use_default_plants() {
  hooks.place_plain_bush_with_berries_at = [this](int x, int y0, eng::Rng& rng) {
    return _place_plain_bush_with_berries_at(x, y0, rng);
  };
  hooks.place_vorble_bush_at = [this](int x, int y0, eng::Rng& rng) { return _place_vorble_bush_at(x, y0, rng); };
  hooks.spawn_trees_for_chunk = [this](ChunkCoord cc) -> std::optional<int> {
    const int top = _spawn_trees_for_chunk(cc);
    if (top == NO_PLANT_ROW) return std::nullopt;
    return top;
  };
}

}  // namespace world_model
