// Building one chunk from the seeds: surface profile, soil, stone, caves and ores, the edit
// record re-applied, then the clouds, biome passes, plants and the host's or client's tail.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/terrain.hpp"

namespace world_model {

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }
int round_half_away(double v) { return int(std::round(v)); }
int hold(int v, int prev) {
  return prev == NO_PREV ? v : std::clamp(v, prev - MAX_SLOPE_STEP, prev + MAX_SLOPE_STEP);
}

// An ore's probability at a cell: weight * lerp(0.5, high, its patch noise on [0, 1]), at most 0.9.
struct OreOdds {
  double weight, high;
  constexpr double most() const { return weight * high; }
};
constexpr OreOdds VORBLITE_ODDS{0.03, 2.4}, GOLD_ODDS{0.02, 2.4}, IRON_ODDS{0.025, 2.2}, COAL_ODDS{0.05, 1.6};
// The most each ore's probability can reach; a choice value at or above their sum is plain
// stone whatever the patch noises say, so those noises need not be sampled.
constexpr double MAX_P_IRON = IRON_ODDS.most(), MAX_P_COAL = COAL_ODDS.most(), MAX_P_GOLD = GOLD_ODDS.most();
constexpr double MAX_P_VORBLITE = VORBLITE_ODDS.most();
constexpr double SURE_STONE_MARGIN = 1e-9;

// The ores in the order the choice value meets them: from a value at or over `sure_stone` on, plain stone is
// certain whatever the ore patches left say; under the ore's probability it is the ore; otherwise the
// probability is taken off and the next ore is tried. Outside Vorbleland the vorblite's probability is 0.
struct OreStage {
  eng::FractalNoise TerrainState::*patch;
  OreOdds odds;
  double sure_stone;
  AtlasCoords ore;
};
constexpr double AFTER_VORBLITE = MAX_P_GOLD + MAX_P_IRON + MAX_P_COAL;
constexpr std::array<OreStage, 4> ORE_STAGES{{
    {&TerrainState::noise_vorblite_patch, VORBLITE_ODDS, AFTER_VORBLITE + MAX_P_VORBLITE + SURE_STONE_MARGIN,
     T_VORBLITESTONE},
    {&TerrainState::noise_gold_patch, GOLD_ODDS, AFTER_VORBLITE + SURE_STONE_MARGIN, T_GOLDSTONE},
    {&TerrainState::noise_iron_patch, IRON_ODDS, MAX_P_IRON + MAX_P_COAL + SURE_STONE_MARGIN, T_IRONSTONE},
    {&TerrainState::noise_coal_patch, COAL_ODDS, MAX_P_COAL + SURE_STONE_MARGIN, T_COALSTONE},
}};

// Room left between a threshold and the bounds a noise is asked to settle against: far above the rounding of
// a few octaves' sum, far below any difference the terrain could show.
constexpr double SETTLE_MARGIN = 1e-9;
// The stone test (n + 1) / 2 > STONE_THRESHOLD, on the noise's own scale.
constexpr double STONE_THRESHOLD_RAW = 2.0 * STONE_THRESHOLD - 1.0;

// The cave and stone tests of a cell, settled with no more octaves than it takes to know.
eng::SettlingNoise cave_settler(const eng::FractalNoise& n) {
  return {n, CAVE_THRESHOLD - SETTLE_MARGIN, CAVE_THRESHOLD + SETTLE_MARGIN};
}
eng::SettlingNoise stone_settler(const eng::FractalNoise& n) {
  return {n, STONE_THRESHOLD_RAW - SETTLE_MARGIN, STONE_THRESHOLD_RAW + SETTLE_MARGIN};
}
// The cave test: the noise over its threshold.
bool cave_opens(const eng::FractalNoise::Settled& s) {
  return s.side == eng::FractalNoise::Settled::Exact ? s.value > CAVE_THRESHOLD
                                                     : s.side == eng::FractalNoise::Settled::Above;
}
bool stone_lies(const eng::FractalNoise::Settled& s) {
  return s.side == eng::FractalNoise::Settled::Exact ? (s.value + 1.0) / 2.0 > STONE_THRESHOLD
                                                     : s.side == eng::FractalNoise::Settled::Above;
}
// Where the cave noise is sampled for a cell.
double cave_coord(int v) { return 0.9 * v; }
// Caves open only below the safe depth under the column's surface y0, where the noise is over its threshold.
bool cave_at(const eng::SettlingNoise& caves, int x, int y, int y0) {
  return y > y0 + CAVE_SAFE_DEPTH && cave_opens(caves.at(cave_coord(x), cave_coord(y)));
}

// Which biome passes a chunk runs, in order.
struct PassList {
  std::array<BiomePass, 5> passes;
  int count;
};
constexpr std::array<PassList, BIOME_COUNT> PASSES_BY_BIOME{{
    {{}, 0},                                   // plain land
    {{BiomePass::Snowy}, 1},                   // snowy forest
    {{BiomePass::Evil}, 1},                    // evil forest
    {{BiomePass::Desert}, 1},                  // desert
    {{BiomePass::QuarrowCanal}, 1},            // Quarrow Canal
    {{BiomePass::Vorble}, 1},                  // Vorbleland
    {{BiomePass::Vorble}, 1},                  // Vorble City
    {{BiomePass::MountainMakeRealSurface, BiomePass::MountainFixGap, BiomePass::MountainOverlays,
      BiomePass::MountainEnforceSurface, BiomePass::MountainSummit},
     5},  // Vorble Mountain
}};

void call(const TerrainHooks::ChunkFn& fn, ChunkCoord cc) {
  if (fn) fn(cc);
}

}  // namespace

ColumnShape Terrain::column_shape(int x) {
  const double t = (st_.noise_biome.sample(double(x)) + 1.0) / 2.0;
  ColumnShape s{MOUNTAINS_AMP, MOUNTAINS_FREQ};
  if (t < 0.33) {
    double k = t / 0.33;
    s = {lerp(PLAINS_AMP, HILLS_AMP, k), lerp(PLAINS_FREQ, HILLS_FREQ, k)};
  } else if (t < 0.66) {
    double k = (t - 0.33) / 0.33;
    s = {lerp(HILLS_AMP, MOUNTAINS_AMP, k), lerp(HILLS_FREQ, MOUNTAINS_FREQ, k)};
  }
  const int biome = _biome_for_chunk({chunk_index_for_cell_x(x), 0});
  if (biome == BIOME_VORBLELAND) s = {HILLS_AMP, HILLS_FREQ};
  if (biome == BIOME_VORBLECITY) s = {PLAINS_AMP, PLAINS_FREQ};
  return s;
}

int Terrain::profile_row(int x, int prev, int biome) {
  if (biome == BIOME_VORBLEMOUNTAIN) return _vorblemountain_surface_y_triangle(x, prev);
  ColumnShape s = column_shape(x);
  return hold(BASE_SURFACE_Y + round_half_away(s.amplitude * height_sample(double(x), s.frequency)), prev);
}

int Terrain::_compute_surface_y_at(int x, int prev_y0) {
  return profile_row(x, prev_y0, _biome_for_chunk({chunk_index_for_cell_x(x), 0}));
}

std::vector<int> Terrain::_surface_y_map_for_chunk(ChunkCoord cc) {
  const bool building = building_ == cc;
  if (building && !building_rows_.empty()) return building_rows_;
  const int x0 = cc.x * CHUNK_SIZE;
  std::vector<int> rows(CHUNK_SIZE);
  int prev = _compute_surface_y_at(x0 - 1, NO_PREV);
  const int biome = _biome_for_chunk(cc);
  for (int i = 0; i < CHUNK_SIZE; ++i) prev = rows[size_t(i)] = profile_row(x0 + i, prev, biome);
  if (building) building_rows_ = rows;
  return rows;
}

int Terrain::_get_surface_y_at(int x) const {
  auto it = st_.last_surface_y_for_x.find(x);
  return it == st_.last_surface_y_for_x.end() ? BASE_SURFACE_Y : it->second;
}

double Terrain::_vorblemountain_profile_u(int x) {
  const int64_t o = std::clamp<int64_t>(int64_t(x) - int64_t(_vorblemountain_left_threshold()) * CHUNK_SIZE, 0,
                                        VORBLE_MTN_WIDTH_CHUNKS * CHUNK_SIZE - 1);
  return double(o) / double(VORBLE_MTN_WIDTH_CHUNKS * CHUNK_SIZE - 1);
}

double Terrain::_tri(double u) { return 1.0 - std::fabs(2.0 * u - 1.0); }

int Terrain::_vorblemountain_surface_y_triangle(int x, int prev) {
  return hold(BASE_SURFACE_Y - round_half_away(VORBLE_MTN_AMP * _tri(_vorblemountain_profile_u(x))), prev);
}

bool Terrain::_is_cave(int x, int y, int y0) const { return cave_at(cave_settler(st_.noise_cave), x, y, y0); }

AtlasCoords Terrain::_pick_stone_variant(int x, int y) {
  return stone_variant(x, y, _is_vorble_biome(_biome_for_chunk({chunk_index_for_cell_x(x), 0})));
}

AtlasCoords Terrain::stone_variant(int x, int y, bool vorble) const {
  const int row[1] = {y};
  double choice[1] = {_noise01(st_.noise_ore_choice, x, y)};
  AtlasCoords tile[1];
  stone_variants_for_choices(x, vorble, row, choice, tile);
  return tile[0];
}

// Every ore's patch noise is sampled only for the cells whose choice value can still fall on that ore, and for
// all of them together.
void Terrain::stone_variants_for_choices(int x, bool vorble, std::span<const int> ys, std::span<double> choices,
                                         std::span<AtlasCoords> out) const {
  std::array<uint32_t, FILL_DEPTH> open;  // the cells still undecided, as indices into ys
  std::array<double, FILL_DEPTH> coords, patch;
  for (size_t from = 0; from < ys.size(); from += FILL_DEPTH) {
    const size_t n = std::min(ys.size() - from, size_t(FILL_DEPTH));
    size_t open_count = 0;
    for (size_t k = from; k < from + n; ++k) open[open_count++] = uint32_t(k);
    for (size_t stage = vorble ? 0 : 1; stage < ORE_STAGES.size() && open_count > 0; ++stage) {
      const OreStage& ore = ORE_STAGES[stage];
      size_t asked = 0;
      for (size_t k = 0; k < open_count; ++k) {
        const uint32_t c = open[k];
        if (choices[c] >= ore.sure_stone) {
          out[c] = T_STONE;
        } else {
          open[asked] = c;
          coords[asked++] = double(ys[c]);
        }
      }
      (st_.*ore.patch).sample_column(double(x), {coords.data(), asked}, {patch.data(), asked});
      open_count = 0;
      for (size_t k = 0; k < asked; ++k) {
        const uint32_t c = open[k];
        const double p = std::clamp(ore.odds.weight * lerp(0.5, ore.odds.high, 0.5 * (patch[k] + 1.0)), 0.0, 0.9);
        if (choices[c] < p) {
          out[c] = ore.ore;
        } else {
          choices[c] -= p;
          open[open_count++] = c;
        }
      }
    }
    for (size_t k = 0; k < open_count; ++k) out[open[k]] = T_STONE;
  }
}

// Each noise is sampled for the column's cells together, one after the other: the caves below the safe depth,
// the stone test where no cave opened, the ore choice where stone lies. The same cells as testing them one by one.
void Terrain::fill_column(const eng::SettlingNoise& caves, const eng::SettlingNoise& stones, Cell surface, int soil,
                          int stone_from, bool vorble, std::span<AtlasCoords, FILL_DEPTH + 1> column) const {
  const int x = surface.x, y0 = surface.y;
  std::array<int, FILL_DEPTH> rows;  // the depths below the surface a pass samples
  std::array<double, FILL_DEPTH> coords, values;
  std::array<eng::FractalNoise::Settled, FILL_DEPTH> settled;
  // Stone starts below the rows no cave reaches, so the stone test only ever asks for rows the cave pass saw.
  static_assert(std::min(SOIL_DEPTH + STONE_START_PLAINS, MOUNTAIN_SOIL + STONE_START_MOUNTAIN) > CAVE_SAFE_DEPTH);
  size_t n = 0;
  for (int d = 1; d <= FILL_DEPTH; ++d) {
    column[size_t(d)] = d <= soil ? T_MID : T_DEEP;
    if (d > CAVE_SAFE_DEPTH) {
      rows[n] = d;
      coords[n++] = cave_coord(y0 + d);
    }
  }
  caves.at_column(cave_coord(x), {coords.data(), n}, {settled.data(), n});
  size_t m = 0;
  for (size_t k = 0; k < n; ++k) {
    const int d = rows[k];
    if (cave_opens(settled[k])) {
      column[size_t(d)] = T_CAVESTONE;
    } else if (y0 + d >= stone_from) {
      rows[m] = d;
      coords[m++] = double(y0 + d);
    }
  }
  stones.at_column(double(x), {coords.data(), m}, {settled.data(), m});
  n = 0;
  for (size_t k = 0; k < m; ++k) {
    if (!stone_lies(settled[k])) continue;
    rows[n] = rows[k];
    coords[n++] = coords[k];
  }
  st_.noise_ore_choice.sample_column(double(x), {coords.data(), n}, {values.data(), n});
  std::array<int, FILL_DEPTH> ys;
  std::array<AtlasCoords, FILL_DEPTH> tiles;
  for (size_t k = 0; k < n; ++k) {
    ys[k] = y0 + rows[k];
    values[k] = 0.5 * (values[k] + 1.0);
  }
  stone_variants_for_choices(x, vorble, {ys.data(), n}, {values.data(), n}, {tiles.data(), n});
  for (size_t k = 0; k < n; ++k) column[size_t(rows[k])] = tiles[k];
}

void Terrain::_finish_chunk_biome_passes(ChunkCoord cc) {
  const int biome = _biome_for_chunk(cc);
  const PassList& list = PASSES_BY_BIOME[size_t(std::clamp(biome, 0, BIOME_COUNT - 1))];
  for (int i = 0; i < list.count; ++i) call(hooks.biome_pass[size_t(list.passes[size_t(i)])], cc);
}

// The pipeline of one chunk. Every pass before the last edit step draws and writes exactly as in a
// world without edits, so the chunk is the same cells on every peer, whoever built it, in
// whatever order, before or after its diff arrived; the record goes over the finished chunk.
void Terrain::_generate_chunk(ChunkCoord cc) {
  if (!ground_ || at_or_past_edge(cc.x)) return;
  st_.chunks.insert(cc);
  eng::TileLayer& g = *ground_;
  const int x0 = cc.x * CHUNK_SIZE;
  const int biome = _biome_for_chunk(cc);
  const bool mountain = biome == BIOME_VORBLEMOUNTAIN;
  const bool vorble = _is_vorble_biome(biome);

  // 1. Clear the recorded cells of these columns. An earlier visit, a diff or an edit made while
  // the chunk was away may have left them on the layer outside the rectangle that unloading
  // erases, and the passes below must find the cells a world without edits would hold.
  const CellSet* recorded = recorded_cells_of_chunk(cc.x);
  if (recorded)
    for (const Cell& c : *recorded) g.erase_cell(c);

  // The chunk's surface rows are worked out once while it is built. Off the mountain each column's surface is
  // the profile's row, so the columns give them.
  building_ = cc;
  building_rows_.clear();
  std::vector<int> rows;
  rows.reserve(CHUNK_SIZE);

  // 2. Columns: surface, soil, stone, ores and caves.
  int prev = _compute_surface_y_at(x0 - 1, NO_PREV);
  int top = 0, bottom = 0;
  std::array<AtlasCoords, FILL_DEPTH + 1> column;
  const eng::SettlingNoise caves = cave_settler(st_.noise_cave), stones = stone_settler(st_.noise_stone);
  for (int i = 0; i < CHUNK_SIZE; ++i) {
    const int x = x0 + i;
    ColumnShape s = mountain ? ColumnShape{VORBLE_MTN_AMP, VORBLE_MTN_FREQ} : column_shape(x);
    const int y0 = hold(BASE_SURFACE_Y + round_half_away(s.amplitude * height_sample(double(x), s.frequency)), prev);
    const int soil = s.rugged() ? MOUNTAIN_SOIL : SOIL_DEPTH;
    const int stone_from = y0 + soil + (s.rugged() ? STONE_START_MOUNTAIN : STONE_START_PLAINS);
    // The column from its surface down, written in one go.
    column[0] = _variant_at(x, y0, T_SURFACE_VARIANTS);
    fill_column(caves, stones, {x, y0}, soil, stone_from, vorble, column);
    g.set_column({x, y0}, SRC, column);
    rows.push_back(y0);
    st_.last_surface_y_for_x[x] = y0;
    prev = y0;
    top = i == 0 ? y0 : std::min(top, y0);
    bottom = i == 0 ? y0 + FILL_DEPTH : std::max(bottom, y0 + FILL_DEPTH);
  }
  st_.chunk_rects[cc] = eng::Rect2i(x0, top, CHUNK_SIZE, bottom - top + 1);
  if (!mountain) building_rows_ = std::move(rows);

  // 3. Clouds, the biome's passes and then its plants, which stand on the finished surface.
  call(hooks.spawn_clouds_for_chunk, cc);
  _finish_chunk_biome_passes(cc);
  if (hooks.spawn_trees_for_chunk) {
    if (std::optional<int> highest = hooks.spawn_trees_for_chunk(cc)) {
      eng::Rect2i& r = st_.chunk_rects[cc];
      if (*highest < r.position.y) {
        r.size.y += r.position.y - *highest;
        r.position.y = *highest;
      }
    }
  }

  // 4. The edit record over the finished chunk: a recorded cell always wins.
  _apply_edit_record_for_chunk(cc);

  // 5. The tail, which may look at the edited cells (cakes and bugs stand on what players left).
  if (is_host()) {
    call(hooks.ensure_cakes_for_chunk, cc);
    call(hooks.ensure_bugs_for_chunk, cc);
    if (hooks.is_night_now && hooks.is_night_now()) call(hooks.ensure_surface_bugs_for_chunk, cc);
    call(hooks.server_try_spawn_evil_dovvin_if_ready, cc);
  } else if (hooks.send_to_host) {
    for (ChunkRequest r : {ChunkRequest::ClientChunkLoaded, ChunkRequest::RequestChunkDiff, ChunkRequest::RequestBugs,
                           ChunkRequest::RequestFishes})
      hooks.send_to_host(r, cc);
  }
  building_.reset();
  building_rows_.clear();
}

void Terrain::_apply_edit_record_for_chunk(ChunkCoord cc) {
  const CellSet* recorded = recorded_cells_of_chunk(cc.x);
  if (!ground_ || !recorded) return;
  for (const Cell& c : *recorded) {
    if (auto it = st_.cell_overrides.find(c); it != st_.cell_overrides.end()) {
      ground_->set_cell(c, SRC, it->second, alternative_for_recorded(c, it->second));
    } else if (st_.removed_cells.contains(c)) {
      ground_->erase_cell(c);
    }
  }
}

int Terrain::alternative_for_recorded(Cell c, AtlasCoords ac) const {
  // Mend: every pole tile used to be painted with the set-piece's alternative, so a pole a player placed
  // could be walked through; a placed pole blocks as every placed block does.
  return ac == T_POLE && hooks.is_summit_pole_cell && hooks.is_summit_pole_cell(c) ? ALT_POLE : 0;
}

const CellSet* Terrain::recorded_cells_of_chunk(int cx) const {
  auto it = st_.record_by_chunk.find(cx);
  return it == st_.record_by_chunk.end() ? nullptr : &it->second;
}

void Terrain::_record_override(Cell c, AtlasCoords ac) {
  st_.removed_cells.erase(c);
  st_.cell_overrides[c] = ac;
  st_.record_by_chunk[chunk_index_for_cell_x(c.x)].insert(c);
}

void Terrain::_record_removed(Cell c) {
  st_.cell_overrides.erase(c);
  st_.removed_cells.insert(c);
  st_.record_by_chunk[chunk_index_for_cell_x(c.x)].insert(c);
}

void Terrain::_clear_edit_record() {
  st_.cell_overrides.clear();
  st_.removed_cells.clear();
  st_.record_by_chunk.clear();
}

bool Terrain::_is_painted_locked(Cell c) const {
  return st_.removed_cells.count(c) > 0 || st_.cell_overrides.count(c) > 0;
}

bool Terrain::_is_air(Cell c) const { return !ground_ || ground_->cell_source(c) == -1; }

bool Terrain::_can_stand_here(Cell c) const { return _is_air(c) && !_is_air({c.x, c.y + 1}); }

}  // namespace world_model
