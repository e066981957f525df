// The tile vocabulary: atlas coordinates of every tile kind, alternatives, materials, the maps
// between items and tiles, and how positions become cells and chunks.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/types.hpp"

namespace world_model {

using AtlasCoords = eng::Vec2i;  // (column, row) in the 8 x 8 atlas; stored in files and messages
using Cell = eng::Vec2i;         // x to the right, y downward, any sign
using ChunkCoord = eng::Vec2i;   // (cx, 0)

inline constexpr int SRC = 0;  // the one atlas source of the tile set
inline constexpr int ATLAS_COLUMNS = 8;
inline constexpr int ATLAS_ROWS = 8;
inline constexpr int TILE_SIZE_PX = 74;
inline constexpr int CELL_SIZE_PX = TILE_SIZE_PX;  // one cell is one tile
inline constexpr int CHUNK_SIZE = 64;    // columns per chunk
inline constexpr int NO_PREV = -1000000000;
inline constexpr AtlasCoords NO_TILE{-1, -1};

// Surface looks: the last entry of each list is also that biome's soil-band tile.
inline constexpr std::array<AtlasCoords, 5> T_SURFACE_VARIANTS{{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}};
inline constexpr AtlasCoords T_MID{4, 0};
inline constexpr AtlasCoords T_DEEP{0, 1};
inline constexpr AtlasCoords T_STONE{2, 1};
inline constexpr AtlasCoords T_CAVESTONE{1, 1};
inline constexpr AtlasCoords T_LOG{3, 1};
inline constexpr AtlasCoords T_LEAVES{4, 1};
inline constexpr AtlasCoords T_CRAFT{0, 2};
inline constexpr AtlasCoords T_IRONSTONE{1, 2};
inline constexpr AtlasCoords T_COALSTONE{2, 2};
inline constexpr AtlasCoords T_GOLDSTONE{5, 0};
inline constexpr AtlasCoords T_VORBLITESTONE{5, 7};
inline constexpr AtlasCoords T_OVEN{3, 2};
inline constexpr std::array<AtlasCoords, 4> T_SURFACE_VARIANTS_SNOW{{{4, 2}, {0, 3}, {1, 3}, {2, 3}}};
inline constexpr AtlasCoords T_MID_SNOW{2, 3};
inline constexpr AtlasCoords T_DARK_LOG{3, 3};
inline constexpr AtlasCoords T_DARK_LEAVES{4, 3};
inline constexpr std::array<AtlasCoords, 4> T_SURFACE_VARIANTS_DARK{{{0, 4}, {1, 4}, {2, 4}, {3, 4}}};
inline constexpr AtlasCoords T_MID_DARK{3, 4};
inline constexpr std::array<AtlasCoords, 4> T_SURFACE_VARIANTS_SAND{{{4, 4}, {0, 5}, {1, 5}, {2, 5}}};
inline constexpr AtlasCoords T_MID_SAND{2, 5};
inline constexpr AtlasCoords T_CACTUS{3, 5};
inline constexpr AtlasCoords T_WATER{4, 5};
inline constexpr AtlasCoords T_DYNAMITE{0, 6};
inline constexpr std::array<AtlasCoords, 5> T_SURFACE_VARIANTS_VORBLE{{{6, 0}, {5, 1}, {6, 1}, {5, 2}, {6, 2}}};
inline constexpr AtlasCoords T_MID_VORBLE{6, 2};
inline constexpr AtlasCoords T_VORBLE_LOG{5, 3};
inline constexpr AtlasCoords T_VORBLE_LEAVES{6, 3};
inline constexpr AtlasCoords T_BUSH_LOG{5, 4};
inline constexpr AtlasCoords T_BUSH_LEAVES{6, 4};
inline constexpr AtlasCoords T_BUSH_LEAVES_BERRIES{5, 5};
inline constexpr AtlasCoords T_VORBLE_CRYSTAL{6, 7};
inline constexpr AtlasCoords T_BLUE_CONCRETE{6, 5};
inline constexpr AtlasCoords T_YELLOW_CONCRETE{1, 6};
inline constexpr AtlasCoords T_PURPLE_CONCRETE{2, 6};
inline constexpr AtlasCoords T_RED_CONCRETE{3, 6};
inline constexpr AtlasCoords T_GREEN_CONCRETE{4, 6};
inline constexpr AtlasCoords T_BROWN_CONCRETE{5, 6};
inline constexpr AtlasCoords T_WHITE_CONCRETE{6, 6};
inline constexpr AtlasCoords T_WINDOW{0, 7};
inline constexpr AtlasCoords T_POLE{1, 7};
inline constexpr AtlasCoords T_SPHERE{2, 7};
inline constexpr AtlasCoords T_STRIPE{3, 7};
inline constexpr AtlasCoords T_PLATFORM{4, 7};
inline constexpr AtlasCoords T_VICTORY{7, 0};
inline constexpr AtlasCoords T_LUCKY{7, 1};
inline constexpr AtlasCoords T_VORBLITE_BOX{7, 2};
inline constexpr AtlasCoords T_VORBLITE_ANCHOR_0{7, 3};
inline constexpr AtlasCoords T_VORBLITE_ANCHOR_1{7, 4};
inline constexpr AtlasCoords T_VORBLITE_ANCHOR_2{7, 5};
inline constexpr AtlasCoords T_VORBLITE_ANCHOR_3{7, 6};
inline constexpr AtlasCoords T_VORBLITE_ANCHOR_4{7, 7};
inline constexpr std::array<AtlasCoords, 5> T_VORBLITE_ANCHOR_PHASES{
    {T_VORBLITE_ANCHOR_0, T_VORBLITE_ANCHOR_1, T_VORBLITE_ANCHOR_2, T_VORBLITE_ANCHOR_3, T_VORBLITE_ANCHOR_4}};

// Alternatives: variants written only by generation; players and the edit record write 0.
inline constexpr int ALT_LOG_DECOR = 1;
inline constexpr int ALT_DARK_LOG = 2;
inline constexpr int ALT_CACTUS = 3;
inline constexpr int ALT_VORBLE_LOG = 4;
inline constexpr int ALT_BUSH_LOG = 5;
inline constexpr int ALT_BLUE_CONCRETE = 6;
inline constexpr int ALT_YELLOW_CONCRETE = 7;
inline constexpr int ALT_PURPLE_CONCRETE = 8;
inline constexpr int ALT_RED_CONCRETE = 9;
inline constexpr int ALT_GREEN_CONCRETE = 10;
inline constexpr int ALT_BROWN_CONCRETE = 11;
inline constexpr int ALT_WHITE_CONCRETE = 12;
inline constexpr int ALT_WINDOW = 13;
inline constexpr int ALT_POLE = 14;
inline constexpr int ALT_COUNT = 15;  // 0 plus the fourteen above

struct AltDef {
  int alt;
  AtlasCoords tile;
};
// Which tile each alternative is a variant of.
extern const std::array<AltDef, 14> TILE_ALTERNATIVES;

enum class TileMaterial { Grass, Stone, Wood, Snow, Sand, Gravel };
// "grass", "stone", "wood", "snow", "sand", "gravel": the names sounds and messages carry.
std::string_view material_name(TileMaterial m);
std::optional<TileMaterial> material_from_name(std::string_view name);

// What the tile set holds for one atlas cell: a readable name for tools and logs, its
// material, the item that places it (0 for none), and whether bodies collide with it.
struct TileDef {
  AtlasCoords ac;
  std::string_view name;
  TileMaterial material;
  int item;
  bool collides;
};
const std::array<TileDef, ATLAS_COLUMNS * ATLAS_ROWS>& tile_defs();  // row-major, index y * 8 + x
bool in_atlas(AtlasCoords ac);
const TileDef* tile_def(AtlasCoords ac);  // null outside the atlas
// Collision of a tile and alternative as the tile set answers it: cave wall, water and every
// generated alternative (1 ... 14) let bodies pass; every other tile placed as alternative 0 is a
// full-cell box.
bool tile_collides(AtlasCoords ac, int alt = 0);
bool tile_has_alternative(AtlasCoords ac, int alt);

TileMaterial material_for_ac(AtlasCoords ac);
int atlas_to_item_id(AtlasCoords ac);

// The surface look of a cell: the entry at stable_hash("x_y_appearance") mod the list length,
// so a cell keeps its look in one world and placed blocks match generated ones.
AtlasCoords variant_at(int x, int y, std::span<const AtlasCoords> list, int32_t appearance_seed);
// The tile item `id` places at cell (x, y); NO_TILE when the item is no block.
AtlasCoords item_id_to_atlas(int id, int x, int y, int32_t appearance_seed);
// The tile a block item shows as its icon (a surface item: the first look of its list); also
// water's tile, which places nothing. NO_TILE for every other id.
AtlasCoords item_icon_tile(int id);

// Positions here are in the tile layer's space; the layer's transform is applied by its owner.
Cell world_to_cell(eng::Vec2 layer_pos);
eng::Vec2 cell_center(Cell c);
int chunk_index_for_cell_x(int x);
int chunk_index_from_world_x(double layer_x);
std::vector<ChunkCoord> chunks_in_radius(ChunkCoord center, int r, int vertical = 0);

}  // namespace world_model
