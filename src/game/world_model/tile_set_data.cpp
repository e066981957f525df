// The tile set's data: what each of the 64 atlas cells holds, its material, its item and its
// collision. The atlas layout is part of the file and wire formats: a tile never moves.
#include "game/world_model/items.hpp"
#include "game/world_model/tiles.hpp"

namespace world_model {

namespace {

// Holds the fixed facts about each atlas cell and answers lookups on them. A cell's row number
// follows from its coordinates, so tile_def() indexes straight into TILES, and a compile-time
// check keeps the rows in that order. Item, material and collision queries go through tile_def(),
// which gives null outside the atlas. A second table lists the alternatives, ids that mark a tile
// as scenery; tile_collides() treats such a tile as passable whatever its row says. Several looks
// may share one item, as the five grass cells do, so going from tile to item loses the look.
constexpr std::array<TileDef, ATLAS_COLUMNS * ATLAS_ROWS> TILES{{
    {{0, 0}, "grass_0", TileMaterial::Grass, ITEM_GRASS, true},
    {{1, 0}, "grass_1", TileMaterial::Grass, ITEM_GRASS, true},
    {{2, 0}, "grass_2", TileMaterial::Grass, ITEM_GRASS, true},
    {{3, 0}, "grass_3", TileMaterial::Grass, ITEM_GRASS, true},
    {{4, 0}, "grass_4", TileMaterial::Grass, ITEM_GRASS, true},
    {{5, 0}, "goldstone", TileMaterial::Stone, ITEM_GOLD_STONE, true},
    {{6, 0}, "vorble_grass_0", TileMaterial::Grass, ITEM_VORBLE_GRASS, true},
    {{7, 0}, "victory", TileMaterial::Stone, ITEM_VICTORY, true},
    {{0, 1}, "deep", TileMaterial::Gravel, ITEM_DIRT, true},
    {{1, 1}, "cavestone", TileMaterial::Stone, ITEM_NONE, false},
    {{2, 1}, "stone", TileMaterial::Stone, ITEM_STONE, true},
    {{3, 1}, "log", TileMaterial::Wood, ITEM_LOG, true},
    {{4, 1}, "leaves", TileMaterial::Grass, ITEM_LEAVES, true},
    {{5, 1}, "vorble_grass_1", TileMaterial::Grass, ITEM_VORBLE_GRASS, true},
    {{6, 1}, "vorble_grass_2", TileMaterial::Grass, ITEM_VORBLE_GRASS, true},
    {{7, 1}, "lucky", TileMaterial::Stone, ITEM_LUCKY, true},
    {{0, 2}, "craft", TileMaterial::Wood, ITEM_CRAFT, true},
    {{1, 2}, "ironstone", TileMaterial::Stone, ITEM_IRON_STONE, true},
    {{2, 2}, "coalstone", TileMaterial::Stone, ITEM_COAL_STONE, true},
    {{3, 2}, "oven", TileMaterial::Stone, ITEM_OVEN, true},
    {{4, 2}, "snow_0", TileMaterial::Snow, ITEM_SNOW, true},
    {{5, 2}, "vorble_grass_3", TileMaterial::Grass, ITEM_VORBLE_GRASS, true},
    {{6, 2}, "vorble_grass_4", TileMaterial::Grass, ITEM_VORBLE_GRASS, true},
    {{7, 2}, "vorblite_box", TileMaterial::Stone, ITEM_VORBLITE_BOX, true},
    {{0, 3}, "snow_1", TileMaterial::Snow, ITEM_SNOW, true},
    {{1, 3}, "snow_2", TileMaterial::Snow, ITEM_SNOW, true},
    {{2, 3}, "snow_3", TileMaterial::Snow, ITEM_SNOW, true},
    {{3, 3}, "dark_log", TileMaterial::Wood, ITEM_DARK_LOG, true},
    {{4, 3}, "dark_leaves", TileMaterial::Grass, ITEM_DARK_LEAVES, true},
    {{5, 3}, "vorble_log", TileMaterial::Wood, ITEM_VORBLE_LOG, true},
    {{6, 3}, "vorble_leaves", TileMaterial::Grass, ITEM_VORBLE_LEAVES, true},
    {{7, 3}, "vorblite_anchor_0", TileMaterial::Stone, ITEM_VORBLITE_ANCHOR_0, true},
    {{0, 4}, "forest_grass_0", TileMaterial::Grass, ITEM_DARK_GRASS, true},
    {{1, 4}, "forest_grass_1", TileMaterial::Grass, ITEM_DARK_GRASS, true},
    {{2, 4}, "forest_grass_2", TileMaterial::Grass, ITEM_DARK_GRASS, true},
    {{3, 4}, "forest_grass_3", TileMaterial::Grass, ITEM_DARK_GRASS, true},
    {{4, 4}, "sand_0", TileMaterial::Sand, ITEM_SAND, true},
    {{5, 4}, "bush_log", TileMaterial::Wood, ITEM_BUSH_LOG, true},
    {{6, 4}, "bush_leaves", TileMaterial::Grass, ITEM_BUSH_LEAVES, true},
    {{7, 4}, "vorblite_anchor_1", TileMaterial::Stone, ITEM_VORBLITE_ANCHOR_1, true},
    {{0, 5}, "sand_1", TileMaterial::Sand, ITEM_SAND, true},
    {{1, 5}, "sand_2", TileMaterial::Sand, ITEM_SAND, true},
    {{2, 5}, "sand_3", TileMaterial::Sand, ITEM_SAND, true},
    {{3, 5}, "cactus", TileMaterial::Grass, ITEM_CACTUS, true},
    {{4, 5}, "water", TileMaterial::Grass, ITEM_NONE, false},
    {{5, 5}, "bush_leaves_berries", TileMaterial::Grass, ITEM_BUSH_LEAVES_BERRIES, true},
    {{6, 5}, "blue_concrete", TileMaterial::Stone, ITEM_BLUE_CONCRETE, true},
    {{7, 5}, "vorblite_anchor_2", TileMaterial::Stone, ITEM_VORBLITE_ANCHOR_2, true},
    {{0, 6}, "dynamite", TileMaterial::Grass, ITEM_DYNAMITE, true},
    {{1, 6}, "yellow_concrete", TileMaterial::Stone, ITEM_YELLOW_CONCRETE, true},
    {{2, 6}, "purple_concrete", TileMaterial::Stone, ITEM_PURPLE_CONCRETE, true},
    {{3, 6}, "red_concrete", TileMaterial::Stone, ITEM_RED_CONCRETE, true},
    {{4, 6}, "green_concrete", TileMaterial::Stone, ITEM_GREEN_CONCRETE, true},
    {{5, 6}, "brown_concrete", TileMaterial::Stone, ITEM_BROWN_CONCRETE, true},
    {{6, 6}, "white_concrete", TileMaterial::Stone, ITEM_WHITE_CONCRETE, true},
    {{7, 6}, "vorblite_anchor_3", TileMaterial::Stone, ITEM_VORBLITE_ANCHOR_3, true},
    {{0, 7}, "window", TileMaterial::Stone, ITEM_WINDOW, true},
    {{1, 7}, "pole", TileMaterial::Stone, ITEM_POLE, true},
    {{2, 7}, "sphere", TileMaterial::Stone, ITEM_SPHERE, true},
    {{3, 7}, "stripe", TileMaterial::Stone, ITEM_STRIPE, true},
    {{4, 7}, "platform", TileMaterial::Stone, ITEM_PLATFORM, true},
    {{5, 7}, "vorblitestone", TileMaterial::Stone, ITEM_VORBLITE_STONE, true},
    {{6, 7}, "vorble_crystal", TileMaterial::Stone, ITEM_VORBLE_CRYSTAL, true},
    {{7, 7}, "vorblite_anchor_4", TileMaterial::Stone, ITEM_VORBLITE_ANCHOR_4, true},
}};

// Rebuilds the coordinates from the row number and compares: row 10 must be {10 % 8, 10 / 8} = {2,
// 1}, the stone. A swapped or dropped row fails, but a wrong name, material or item in the right
// place does not show here.
constexpr bool rows_in_order() {
  for (int i = 0; i < ATLAS_COLUMNS * ATLAS_ROWS; ++i)
    if (TILES[size_t(i)].ac != AtlasCoords{i % ATLAS_COLUMNS, i / ATLAS_COLUMNS}) return false;
  return true;
}
// Runs at compile time, which is why TILES and the function are constexpr. Without it a misplaced
// row would make tile_def() return another tile's data.
static_assert(rows_in_order(), "the table is row-major, one entry per atlas cell");

}  // namespace

// Each id belongs to a single tile. tile_has_alternative() stops at the first row with the id, so
// a second row for the same id would never be read. Alternative 0, the plain tile, is not listed
// because it is valid for every cell.
const std::array<AltDef, 14> TILE_ALTERNATIVES{{
    {ALT_LOG_DECOR, T_LOG},
    {ALT_DARK_LOG, T_DARK_LOG},
    {ALT_CACTUS, T_CACTUS},
    {ALT_VORBLE_LOG, T_VORBLE_LOG},
    {ALT_BUSH_LOG, T_BUSH_LOG},
    {ALT_BLUE_CONCRETE, T_BLUE_CONCRETE},
    {ALT_YELLOW_CONCRETE, T_YELLOW_CONCRETE},
    {ALT_PURPLE_CONCRETE, T_PURPLE_CONCRETE},
    {ALT_RED_CONCRETE, T_RED_CONCRETE},
    {ALT_GREEN_CONCRETE, T_GREEN_CONCRETE},
    {ALT_BROWN_CONCRETE, T_BROWN_CONCRETE},
    {ALT_WHITE_CONCRETE, T_WHITE_CONCRETE},
    {ALT_WINDOW, T_WINDOW},
    {ALT_POLE, T_POLE},
}};

// Hands out the table itself, not a copy; it lives as long as the program.
const std::array<TileDef, ATLAS_COLUMNS * ATLAS_ROWS>& tile_defs() { return TILES; }

// Tests both ends, as a negative coordinate would otherwise become a huge index once cast to
// size_t in tile_def().
bool in_atlas(AtlasCoords ac) { return ac.x >= 0 && ac.y >= 0 && ac.x < ATLAS_COLUMNS && ac.y < ATLAS_ROWS; }

// Returns null outside the atlas, so callers must test the result; the lookups in tiles.cpp fall
// back to Grass or ITEM_NONE. The pointer stays valid for the whole run. {6, 4} gives 4 * 8 + 6 =
// 38, the bush leaves.
const TileDef* tile_def(AtlasCoords ac) {
  return in_atlas(ac) ? &TILES[size_t(ac.y * ATLAS_COLUMNS + ac.x)] : nullptr;
}

// Tells whether the pair of tile and alternative exists: ALT_CACTUS is true with T_CACTUS and
// false with any other tile. An unknown id is false everywhere.
bool tile_has_alternative(AtlasCoords ac, int alt) {
  if (!in_atlas(ac)) return false;
  // Must follow the atlas test, or alternative 0 would be accepted for cells that do not exist.
  if (alt == 0) return true;
  for (const auto& a : TILE_ALTERNATIVES)
    if (a.alt == alt) return a.tile == ac;
  return false;
}

// Every alternative is the generator's decoration of a tile a player can also place: trunks, cactus, the
// city's walls and windows, the summit pole. They are scenery to walk past, or a forest and the city would
// be walls nobody could cross; the same tile placed by a player (alternative 0) blocks as the tile does.
bool tile_collides(AtlasCoords ac, int alt) {
  // The null test comes first in the chain, so a cell outside the atlas does not block. The log at
  // {3, 1} blocks with alternative 0 but not with ALT_LOG_DECOR, while cavestone and water never
  // block because their rows say false. The alternative is not checked against the tile: any id
  // other than 0 makes it passable.
  const TileDef* d = tile_def(ac);
  return d && alt == 0 && d->collides;
}

}  // namespace world_model
