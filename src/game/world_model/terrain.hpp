// The world's terrain facet: the seeds and noises, the edit record, chunk generation, the
// biome layout, and which chunks this peer holds as players move (with the right edge).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/rng.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/noise/fractal_noise.hpp"
#include "game/world_model/biome_layout.hpp"
#include "game/world_model/chunk_set.hpp"
#include "game/world_model/mountain.hpp"
#include "game/world_model/seeds_noise.hpp"
#include "game/world_model/terrain_hooks.hpp"
#include "game/world_model/tiles.hpp"

namespace eng {
class Entity2D;
class Node;
class TileLayer;
}  // namespace eng

namespace world_model {

inline constexpr int BASE_SURFACE_Y = 40;
inline constexpr double PLAINS_AMP = 4, PLAINS_FREQ = 0.015;
inline constexpr double HILLS_AMP = 10, HILLS_FREQ = 0.025;
inline constexpr double MOUNTAINS_AMP = 22, MOUNTAINS_FREQ = 0.045;
inline constexpr double VORBLE_MTN_AMP = 52, VORBLE_MTN_FREQ = 0.022;
inline constexpr int MAX_SLOPE_STEP = 2;
inline constexpr int FILL_DEPTH = 96;
inline constexpr double CAVE_THRESHOLD = 0.58;
inline constexpr int CAVE_SAFE_DEPTH = 3;
inline constexpr int SOIL_DEPTH = 4, MOUNTAIN_SOIL = 1;
inline constexpr double STONE_THRESHOLD = 0.42;
inline constexpr int STONE_START_PLAINS = 10, STONE_START_MOUNTAIN = 4;
inline constexpr double RUGGED_MIN_AMP = MOUNTAINS_AMP - 0.1;
inline constexpr int ACTIVE_RADIUS_CHUNKS = 1;
inline constexpr int DEFAULT_MAX_RIGHT_CHUNKS = 1;
inline constexpr int GATE_Z_INDEX = -10;
inline constexpr int CLOUDS_Z_INDEX = -1;
inline constexpr int KEEP_MID_LAYERS = 1;  // deepest soil cells the snowy surface leaves as grass

using CellMap = std::unordered_map<Cell, AtlasCoords, eng::Vec2iHash>;
using CellSet = std::unordered_set<Cell, eng::Vec2iHash>;

// The terrain-side state of one world on one peer; it lives for one visit of the world screen.
struct TerrainState {
  int32_t world_seed = 0;
  int32_t appearance_seed = 0;
  eng::FractalNoise noise_biome, noise_height, noise_cave, noise_stone;
  eng::FractalNoise noise_ore_choice, noise_coal_patch, noise_iron_patch, noise_gold_patch, noise_vorblite_patch;
  bool world_inited = false;

  // The edit record: what play changed in the generated terrain. A cell is in at most one part;
  // write it through Terrain::_record_override / _record_removed / _clear_edit_record to keep
  // that so and to keep the index below.
  CellMap cell_overrides;  // atlas coordinates only; re-applied with alternative 0
  CellSet removed_cells;
  // Every cell ever recorded, by chunk index, so that building a chunk or answering its diff
  // costs its own edits and not the whole world's. It may still name a cell that has since
  // left both parts; readers look the cell up in them.
  std::unordered_map<int, CellSet> record_by_chunk;

  ChunkSet chunks;  // generated and present on this peer, in generation order
  std::unordered_map<ChunkCoord, eng::Rect2i, eng::Vec2iHash> chunk_rects;
  std::unordered_map<int, int> last_surface_y_for_x;  // never cleared
  // The cloud sprites of each generated chunk (the sky lists them); unloading frees them.
  std::unordered_map<ChunkCoord, std::vector<eng::NodeRef<eng::Node>>, eng::Vec2iHash> chunk_clouds;

  BiomeLayoutCache layout;

  // The right edge: chunk indices at or above it are never generated nor required.
  int max_right_chunks = DEFAULT_MAX_RIGHT_CHUNKS;
  bool _gate_spawned = false;
};

// The amplitude and height-noise frequency of one column.
struct ColumnShape {
  double amplitude, frequency;
  bool rugged() const { return amplitude >= RUGGED_MIN_AMP; }
};

class Terrain {
 public:
  // The hooks start with this terrain's own biome passes and plants step in place.
  explicit Terrain(TerrainState& st) : st_(st) {
    use_default_biome_passes();
    use_default_plants();
  }
  // The default hooks point at this object, so a copy would call into the original.
  Terrain(const Terrain&) = delete;
  Terrain& operator=(const Terrain&) = delete;

  // The tile layer generation writes into and the node the gate is added under (the world).
  void attach(eng::TileLayer* ground, eng::Node* world) {
    ground_ = ground;
    world_ = world;
  }
  eng::TileLayer* ground() const { return ground_; }
  TerrainState& state() { return st_; }
  const TerrainState& state() const { return st_; }
  TerrainHooks hooks;

  // --- Seeds and noises ---
  // Stores the pair, seeds and sets up the noises, marks the world set up, generates the chunks
  // around column 0 and, on a client, reports the world ready. Running it again with the same
  // pair changes nothing.
  void _apply_world_seeds_and_init(int64_t s, int64_t a);
  void _seed_noises(int64_t s);
  void _setup_noises();
  static double _noise01(const eng::FractalNoise& n, double x, double y);
  eng::Rng _rng_for_chunk(std::string_view ns, ChunkCoord cc) const;
  AtlasCoords _variant_at(int x, int y, std::span<const AtlasCoords> list) const;
  AtlasCoords item_id_to_atlas(int id, int x, int y) const;
  // The height noise at column x with the column's frequency written first.
  double height_sample(double x, double frequency);

  // --- Biome layout ---
  int _snowy_left_threshold();
  int _evil_left_threshold();
  int _desert_left_threshold();
  int _quarrow_left_threshold();
  int _vorble_left_threshold();
  int _vorblecity_left_threshold();
  int _vorblemountain_left_threshold();
  eng::Rng _rng_for_thr(std::string_view tag) const;
  static int _random_biome_excluding_mountain(eng::Rng& rng);
  int _post_mountain_biome_for_ccx(int ccx);
  int _biome_for_chunk(ChunkCoord cc);
  ChunkCoord _evil_dovvin_home_chunk();
  bool is_evil_chunk(ChunkCoord cc) { return _biome_for_chunk(cc) == BIOME_EVIL_FOREST; }
  // The local effect of the host's message that shows the stalking enemy (the message layer
  // accepts it only from the host): makes "EvilDovvin" under the world unless it is there.
  void rpc_spawn_evil_dovvin(eng::Vec2 feet_wp);

  // --- The mountain's profile ---
  double _vorblemountain_profile_u(int x);
  static double _tri(double u);
  int _vorblemountain_surface_y_triangle(int x, int prev);

  // --- The mountain's passes (every peer, every generation of a band chunk) ---
  // Puts the four passes below into the biome-pass table.
  void install_mountain_passes();
  bool _is_vorblemountain_chunk(ChunkCoord cc);
  void _apply_vorblemountain_make_real_surface_for_chunk(ChunkCoord cc);
  void _apply_vorblemountain_fix_gap_for_chunk(ChunkCoord cc);
  void _apply_vorblemountain_overlays_for_chunk(ChunkCoord cc);
  void _vorblemountain_enforce_surface_for_chunk(ChunkCoord cc);
  void _pull_up_column_for_mountain(int x, int old_y, int new_y);
  void _seal_below_surface_column(int x, int s, int depth = SEAL_DEPTH);
  void _vorblemountain_erase_above_dome_column(int x, int s, const eng::Rect2i& rect);
  void _vorblemountain_rebuild_sleeve_column(int x, int s, const eng::Rect2i& rect);

  // --- Chunk generation ---
  void _generate_chunk(ChunkCoord cc);
  ColumnShape column_shape(int x);  // steps 1-3 of the column profile (no mountain override)
  int _compute_surface_y_at(int x, int prev_y0);
  std::vector<int> _surface_y_map_for_chunk(ChunkCoord cc);  // rows of columns x0 … x0 + 63
  int _get_surface_y_at(int x) const;
  bool _is_cave(int x, int y, int y0) const;
  AtlasCoords _pick_stone_variant(int x, int y);
  void _finish_chunk_biome_passes(ChunkCoord cc);
  // Sets the surface overlay passes as the biome-pass hooks (the mountain's and the canal's stay
  // as they are).
  void use_default_biome_passes();
  // Sets this terrain's plants step as the plants hook.
  void use_default_plants();

  // --- Biome surface overlays ---
  // Each re-tiles the chunk's surface cells with a seeded pick of the biome's looks and its soil
  // with the biome's mid tile, leaving every recorded cell as it is.
  void _apply_snowy_overlays_for_chunk(ChunkCoord cc);
  void _apply_evil_overlays_for_chunk(ChunkCoord cc);
  void _apply_desert_overlays_for_chunk(ChunkCoord cc);
  void _apply_vorble_overlays_for_chunk(ChunkCoord cc);  // Vorbleland and Vorble City

  // --- Trees and plants ---
  // The plants step of one chunk, by its biome: the smallest row written, NO_PLANT_ROW for none.
  // Plants write only into air cells, never record anything, and stay within the chunk's own
  // columns so that a chunk holds the same cells whatever its neighbours hold; the crowns of the
  // neighbours' trees that overhang these columns are grown here from the neighbours' draws.
  int _spawn_trees_for_chunk(ChunkCoord cc);
  int _spawn_normal_trees_for_chunk(ChunkCoord cc);
  int _spawn_snowy_trees_for_chunk(ChunkCoord cc);
  int _spawn_evil_trees_for_chunk(ChunkCoord cc);
  int _spawn_desert_plants_for_chunk(ChunkCoord cc);
  int _spawn_vorble_plants_for_chunk(ChunkCoord cc);
  // Placers at column x standing on row y0: the smaller of y0 and the smallest row written.
  int _place_tree_at(int x, int y0, eng::Rng& rng);
  int _place_dark_tree_at(int x, int y0, eng::Rng& rng);
  int _place_evil_tree_at(int x, int y0, eng::Rng& rng);
  int _place_cactus_at(int x, int y0, eng::Rng& rng);
  int _place_desert_bush_at(int x, int y0, eng::Rng& rng);
  int _place_plain_bush_with_berries_at(int x, int y0, eng::Rng& rng);
  int _place_vorble_bush_at(int x, int y0, eng::Rng& rng);
  // A diamond of leaves one row above the top trunk cell, its border thinned; 4 r draws.
  static std::vector<eng::Vec2i> _canopy_offsets_for_height(int h, eng::Rng& rng);
  // Writes the tile (alternative 0 when `alt` is negative) only into an air cell of the chunk's
  // columns; tells whether it wrote. Recorded cells are left to the record, which goes over the
  // finished chunk, so a chopped tree stays chopped and a block in a crown's way stays.
  bool _set_if_air_and_unedited(Cell c, int source, AtlasCoords ac, int alt = -1);
  bool _set_if_air_alt(Cell c, AtlasCoords ac, int alt) { return _set_if_air_and_unedited(c, SRC, ac, alt); }
  bool _set_if_air(Cell c, AtlasCoords ac) { return _set_if_air_and_unedited(c, SRC, ac, 0); }
  // The world's child "Clouds" (absolute z -1) that holds the cloud sprites, made on first use;
  // null while the terrain is not attached to a world.
  eng::Entity2D* _ensure_clouds_layer();

  // --- The edit record and cell tests ---
  void _record_override(Cell c, AtlasCoords ac);
  void _record_removed(Cell c);
  void _clear_edit_record();
  // The recorded cells of the chunk's 64 columns (any row), or null when it has none; a cell may
  // have left the record since (see TerrainState::record_by_chunk).
  const CellSet* recorded_cells_of_chunk(int cx) const;
  // The last step of generation: every recorded cell of the chunk's columns, at any row, is set
  // to its tile (with alternative_for_recorded) or erased.
  void _apply_edit_record_for_chunk(ChunkCoord cc);
  // The alternative a recorded tile is painted with (the record keeps atlas coordinates only): 0, as a
  // player places it, but for the summit set-piece's pole above the known apex, so the host, the peers
  // that received the pole by a diff and a rebuilt chunk all agree.
  int alternative_for_recorded(Cell c, AtlasCoords ac) const;
  bool _is_painted_locked(Cell c) const;
  bool _is_air(Cell c) const;
  bool _is_empty_cell(Cell c) const { return _is_air(c); }
  bool _is_solid(Cell c) const { return !_is_air(c); }
  bool _can_stand_here(Cell c) const;
  bool _is_player_edited(Cell c) const { return _is_painted_locked(c); }
  // Empty or holding water (generation reads no edits: they go over the finished chunk).
  bool _is_replaceable(Cell c) const;

  // --- Quarrow Canal (canal.cpp) ---
  // The canal's biome pass: floods the chunk down to a sandy bed and decorates the bed; on the
  // host it then asks for the chunk's fish.
  void _apply_quarrow_canal_for_chunk(ChunkCoord cc);
  // The bed map holds the bed row of each of the chunk's 64 columns.
  void _spawn_quarrow_canal_lines_and_cactus_for_chunk_bedmap(ChunkCoord cc, std::span<const int> bed,
                                                              eng::Rng& rng);
  void _scatter_bed_stones_for_chunk_bedmap(ChunkCoord cc, std::span<const int> bed, eng::Rng& rng);
  void _spawn_quarrow_canal_lines_and_cactus_for_chunk(ChunkCoord cc, int bed_y, eng::Rng& rng);
  void _scatter_bed_stones_for_chunk(ChunkCoord cc, int bed_y, eng::Rng& rng);
  // The plants step's share for a canal chunk: both fixed-row decorations from a fresh "quarrow"
  // generator; returns the smallest row to report (none when the chunk has no rectangle).
  std::optional<int> _spawn_quarrow_canal_fixed_row_decoration(ChunkCoord cc);

  // --- Vorble City (city.cpp) ---
  // Buildings and bushes along the chunk's flat stretches; the smallest row written, or
  // VORBLECITY_NOTHING_WRITTEN.
  int _spawn_vorblecity_for_chunk(ChunkCoord cc);
  // A w × h building standing on surface row y0 from column x rightward; the smallest row
  // written, or y0. Recorded cells keep their edit.
  int _place_vorblecity_building_at(int x, int y0, int w, int h, eng::Rng& rng);
  // The plants step's entries for the canal and the city (none for other biomes): the smallest
  // row written, for generation to raise the chunk's rectangle to.
  std::optional<int> _spawn_canal_or_city_plants_for_chunk(ChunkCoord cc);
  // The same as a plants-step row (NO_PLANT_ROW when nothing was written), for the plants step's biome table.
  int _spawn_canal_or_city_plants_row(ChunkCoord cc);

  // --- Addressing ---
  static int _chunk_index_for_cell_x(int x) { return chunk_index_for_cell_x(x); }
  // Through the tile layer's transform; a value that is not finite reads as chunk 0 and a huge
  // one is held so that its chunk's columns stay within the int range.
  int _chunk_index_from_world_x(double world_x) const;
  ChunkCoord _chunk_of_world_pos(eng::Vec2 world_pos) const { return {_chunk_index_from_world_x(world_pos.x), 0}; }
  static std::vector<ChunkCoord> _chunks_in_radius(ChunkCoord center, int r, int vertical = 0) {
    return chunks_in_radius(center, r, vertical);
  }

  // --- Streaming and the right edge ---
  int _gate_chunk_cx() const { return st_.max_right_chunks; }
  bool at_or_past_edge(int cx) const { return cx >= st_.max_right_chunks; }
  void _spawn_gate_if_needed();
  // The position moved back to this side of the gate's wall, a cell from its face (a spot saved beyond it).
  eng::Vec2 _this_side_of_gate(eng::Vec2 p) const;
  void _ensure_chunks_around_cell_x(int cell_x, int radius_chunks);
  ChunkSet _required_chunks_for_all_players(int radius_chunks);
  ChunkSet _required_chunks_for_any_player(int radius_chunks, int vertical = 0) const;
  bool _is_chunk_loaded(ChunkCoord cc);
  void _ensure_chunks_for_all_players(int radius_chunks);  // host
  void _despawn_chunk_and_cleanup(ChunkCoord key);        // host
  void _cleanup_far_chunks(int center_cx, int radius_chunks);            // client
  void _ensure_and_cleanup_chunks_by_cx(int center_cx, int radius_chunks);  // client

 private:
  bool is_host() const { return !hooks.is_host || hooks.is_host(); }
  std::vector<double> player_xs() const;
  int profile_row(int x, int prev, int biome);
  AtlasCoords stone_variant(int x, int y, bool vorble) const;
  // The stone or ore of the stone cells (x, ys[k]) whose ore choice values (on [0, 1]) are choices[k], into
  // out[k]; uses up the choice values.
  void stone_variants_for_choices(int x, bool vorble, std::span<const int> ys, std::span<double> choices,
                                  std::span<AtlasCoords> out) const;
  void fill_column(const eng::SettlingNoise& caves, const eng::SettlingNoise& stones, Cell surface, int soil,
                   int stone_from, bool vorble, std::span<AtlasCoords, FILL_DEPTH + 1> column) const;
  void erase_chunk_tiles(ChunkCoord key);
  void free_chunk_clouds(ChunkCoord key);
  int band_biome(int64_t band);
  int band_draw(int64_t band) const;
  int threshold(int& cache, std::string_view word, int base, int lo, int hi);
  const eng::Rect2i* mountain_rect(ChunkCoord cc) const;  // null when missing or of zero size

  // Set while a chunk's plants grow: writes outside its columns are refused.
  std::optional<int> plant_chunk_;
  int written_top_ = 0;  // the smallest row a plant wrote since it was last reset
  // The chunk _generate_chunk is building and, once known, its surface rows, which its passes each ask for.
  std::optional<ChunkCoord> building_;
  std::vector<int> building_rows_;
  TerrainState& st_;
  eng::TileLayer* ground_ = nullptr;
  eng::Node* world_ = nullptr;
};

}  // namespace world_model
