// The mining, sound and explosive tables and their look-ups.
#include "game/world_model/mining_tables.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "game/world_model/items.hpp"

namespace world_model {

namespace {

using M = TileMaterial;

// Answers three questions about a tile and the item in hand: how long breaking takes, whether the
// tile may be harvested, and which sounds go with it. Break time starts from a base chosen by tile
// or material, and the matching row of this table is subtracted from it. Harvesting is decided
// apart from that by tile and tool alone, so a tool can speed up breaking without earning the
// drop. Sounds are chosen by material, and one path is then drawn with the caller's random
// generator. All data is constant and the functions keep no state, so they can be called in any
// order.
constexpr std::array<ToolBreakBonus, 24> TOOL_BREAK_BONUS_SEC{{
    {ITEM_WOODEN_SHOVEL, M::Grass, 0.15},   {ITEM_WOODEN_SHOVEL, M::Snow, 0.15},
    {ITEM_WOODEN_SHOVEL, M::Sand, 0.15},    {ITEM_WOODEN_SHOVEL, M::Gravel, 0.15},
    {ITEM_STONE_SHOVEL, M::Grass, 0.3},     {ITEM_STONE_SHOVEL, M::Snow, 0.3},
    {ITEM_STONE_SHOVEL, M::Sand, 0.3},      {ITEM_STONE_SHOVEL, M::Gravel, 0.3},
    {ITEM_IRON_SHOVEL, M::Grass, 0.4},      {ITEM_IRON_SHOVEL, M::Snow, 0.4},
    {ITEM_IRON_SHOVEL, M::Sand, 0.4},       {ITEM_IRON_SHOVEL, M::Gravel, 0.4},
    {ITEM_VORBLITE_SHOVEL, M::Grass, 0.55}, {ITEM_VORBLITE_SHOVEL, M::Snow, 0.55},
    {ITEM_VORBLITE_SHOVEL, M::Sand, 0.55},  {ITEM_VORBLITE_SHOVEL, M::Gravel, 0.55},
    {ITEM_WOODEN_PICKAXE, M::Stone, 2.0},   {ITEM_STONE_PICKAXE, M::Stone, 3.0},
    {ITEM_IRON_PICKAXE, M::Stone, 4.0},     {ITEM_VORBLITE_PICKAXE, M::Stone, 4.8},
    {ITEM_WOODEN_AXE, M::Wood, 1.0},        {ITEM_STONE_AXE, M::Wood, 1.5},
    {ITEM_IRON_AXE, M::Wood, 2.0},          {ITEM_VORBLITE_AXE, M::Wood, 2.8},
}};

// A new pickaxe needs more than an entry here: the bonus table, MINING_TOOL_IDS and the ore rules
// in _can_harvest_tile_with_tool name the pickaxes separately.
constexpr std::array<int, 4> PICKAXE_IDS{ITEM_WOODEN_PICKAXE, ITEM_STONE_PICKAXE, ITEM_IRON_PICKAXE,
                                         ITEM_VORBLITE_PICKAXE};
// Pickaxe, axe and shovel of each set: 10, 12, 13 wooden, 14 to 16 stone, 24 to 26 iron, 64 to 66
// vorblite. The skipped 11, 17, 27 and 67 are the swords listed next.
constexpr std::array<int, 12> MINING_TOOL_IDS{10, 12, 13, 14, 15, 16, 24, 25, 26, 64, 65, 66};
// Swords have no row in the bonus table, so they break tiles at the base time.
constexpr std::array<int, 4> SWORD_IDS{11, 17, 27, 67};
constexpr std::array<AtlasCoords, 5> LEAVES_TILES{T_LEAVES, T_DARK_LEAVES, T_VORBLE_LEAVES, T_BUSH_LEAVES,
                                                  T_BUSH_LEAVES_BERRIES};
// Only _is_stone_like reads this list. The harvest rules name their tiles themselves, so a tile
// added just here could still be harvested with any tool.
constexpr std::array<AtlasCoords, 5> STONE_LIKE{T_STONE, T_COALSTONE, T_IRONSTONE, T_GOLDSTONE, T_VORBLITESTONE};

// Base break time by material, in the enum's order.
constexpr std::array<double, 6> BASE_BY_MATERIAL{BREAK_TIME_SURFACE, BREAK_TIME_STONE, BREAK_TIME_LOG,
                                                 BREAK_TIME_SURFACE, BREAK_TIME_SURFACE, BREAK_TIME_SURFACE};

// The sound lists below are spans that point into these arrays. The arrays have static lifetime,
// which keeps a returned SoundList valid for the whole run.
constexpr std::array<std::string_view, 4> PATH_GRASS_DIG{
    "sounds/grass/Grass_dig1.ogg", "sounds/grass/Grass_dig2.ogg", "sounds/grass/Grass_dig3.ogg",
    "sounds/grass/Grass_dig4.ogg"};
// The third name ends in .ogg.mp3, as do others further down. The double ending is part of the
// path and must be kept as it is.
constexpr std::array<std::string_view, 6> PATH_GRASS_MINING{
    "sounds/grass/Grass_mining1.ogg",     "sounds/grass/Grass_mining2.ogg", "sounds/grass/Grass_mining3.ogg.mp3",
    "sounds/grass/Grass_mining4.ogg",     "sounds/grass/Grass_mining5.ogg", "sounds/grass/Grass_mining6.ogg"};
constexpr std::array<std::string_view, 4> PATH_STONE_DIG{
    "sounds/stone/Stone_dig1.ogg", "sounds/stone/Stone_dig2.ogg", "sounds/stone/Stone_dig3.ogg",
    "sounds/stone/Stone_dig4.ogg"};
constexpr std::array<std::string_view, 6> PATH_STONE_MINING{
    "sounds/stone/Stone_mining1.ogg",     "sounds/stone/Stone_mining2.ogg.mp3", "sounds/stone/Stone_mining3.ogg",
    "sounds/stone/Stone_mining4.ogg.mp3", "sounds/stone/Stone_mining5.ogg.mp3", "sounds/stone/Stone_mining6.ogg.mp3"};
constexpr std::array<std::string_view, 4> PATH_WOOD_DIG{"sounds/wood/Wood_dig1.ogg", "sounds/wood/Wood_dig2.ogg",
                                                        "sounds/wood/Wood_dig3.ogg", "sounds/wood/Wood_dig4.ogg"};
constexpr std::array<std::string_view, 6> PATH_WOOD_MINING{
    "sounds/wood/Wood_mining1.ogg", "sounds/wood/Wood_mining2.ogg", "sounds/wood/Wood_mining3.ogg",
    "sounds/wood/Wood_mining4.ogg", "sounds/wood/Wood_mining5.ogg", "sounds/wood/Wood_mining6.ogg"};
constexpr std::array<std::string_view, 4> PATH_SNOW_DIG{"sounds/snow/Snow_dig1.ogg", "sounds/snow/Snow_dig2.ogg",
                                                        "sounds/snow/Snow_dig3.ogg", "sounds/snow/Snow_dig4.ogg"};
// The lists differ in length, here five; each span carries its own size, so no code may assume
// four or six.
constexpr std::array<std::string_view, 5> PATH_SAND_MINING{
    "sounds/sand/Sand_mining1.ogg.mp3", "sounds/sand/Sand_mining2.ogg.mp3", "sounds/sand/Sand_mining3.ogg.mp3",
    "sounds/sand/Sand_mining4.ogg.mp3", "sounds/sand/Sand_mining5.ogg.mp3"};
constexpr std::array<std::string_view, 4> PATH_SAND_DIG{
    "sounds/sand/Sand_dig1.ogg.mp3", "sounds/sand/Sand_dig2.ogg.mp3", "sounds/sand/Sand_dig3.ogg.mp3",
    "sounds/sand/Sand_dig4.ogg.mp3"};
constexpr std::array<std::string_view, 4> PATH_GRAVEL_MINING{
    "sounds/gravel/Gravel_mining1.ogg.mp3", "sounds/gravel/Gravel_mining2.ogg",
    "sounds/gravel/Gravel_mining3.ogg.mp3", "sounds/gravel/Gravel_mining4.ogg.mp3"};
constexpr std::array<std::string_view, 4> PATH_GRAVEL_DIG{
    "sounds/gravel/Gravel_dig1.ogg.mp3", "sounds/gravel/Gravel_dig2.ogg", "sounds/gravel/Gravel_dig3.ogg",
    "sounds/gravel/Gravel_dig4.ogg"};

// Snow has no mining list of its own and sounds its dig sounds while mined.
constexpr std::array<SoundList, 6> MINE_BY_MATERIAL{SoundList(PATH_GRASS_MINING), SoundList(PATH_STONE_MINING),
                                                    SoundList(PATH_WOOD_MINING),  SoundList(PATH_SNOW_DIG),
                                                    SoundList(PATH_SAND_MINING),  SoundList(PATH_GRAVEL_MINING)};
// Same material order as the mining list above: grass, stone, wood, snow, sand, gravel. A new
// material needs an entry at the same position in both lists and in BASE_BY_MATERIAL.
constexpr std::array<SoundList, 6> DIG_BY_MATERIAL{SoundList(PATH_GRASS_DIG), SoundList(PATH_STONE_DIG),
                                                   SoundList(PATH_WOOD_DIG),  SoundList(PATH_SNOW_DIG),
                                                   SoundList(PATH_SAND_DIG),  SoundList(PATH_GRAVEL_DIG)};

template <class C, class V>
bool contains(const C& c, const V& v) {
  return std::find(c.begin(), c.end(), v) != c.end();
}

// Turns a material into an index for all three tables. A value outside the range, including a
// negative one that wraps to a huge size_t, falls back to 0 and so gets the surface time and grass
// sounds. The limit comes from BASE_BY_MATERIAL alone, so the two sound tables must stay at least
// as long.
size_t material_index(TileMaterial m) {
  const auto i = size_t(m);
  return i < BASE_BY_MATERIAL.size() ? i : 0;
}

}  // namespace

// The span views the static table itself, so it stays valid and needs no copy.
std::span<const ToolBreakBonus> tool_break_bonus_table() { return TOOL_BREAK_BONUS_SEC; }

// Distance as the larger of the two axis distances, so a diagonal step counts as 1: from (2, 3) to
// (4, -1) the axes give 2 and 4, and the result is 4. The subtraction is done in 64 bits because
// cells far apart would overflow an int, and the result is capped at INT32_MAX before narrowing.
int _chebyshev(Cell a, Cell b) {
  const int64_t dx = std::llabs(int64_t(a.x) - b.x), dy = std::llabs(int64_t(a.y) - b.y);
  return int(std::min<int64_t>(std::max(dx, dy), INT32_MAX));
}

bool _is_leaves_tile(AtlasCoords ac) { return contains(LEAVES_TILES, ac); }

double _break_time_base_for_ac(AtlasCoords ac) {
  // Leaves are tested first; otherwise they would get the time of whatever material the tile maps
  // to.
  if (_is_leaves_tile(ac)) return BREAK_TIME_LEAVES;
  return BASE_BY_MATERIAL[material_index(material_for_ac(ac))];
}

double _tool_break_bonus_seconds(int item, TileMaterial material) {
  for (const auto& row : TOOL_BREAK_BONUS_SEC)
    if (row.item == item && row.material == material) return row.seconds;
  return 0.0;
}

// Stone takes 5.0 s by hand, 5.0 - 4.0 = 1.0 s with an iron pickaxe and 0.2 s with a vorblite one.
// The lower bound keeps the result positive when a bonus reaches or exceeds the base: a vorblite
// shovel on grass, 0.6 - 0.55, already sits at the 0.05 floor.
double _effective_break_time_for_ac(AtlasCoords ac, int selected_item) {
  return std::max(BREAK_TIME_MIN,
                  _break_time_base_for_ac(ac) - _tool_break_bonus_seconds(selected_item, material_for_ac(ac)));
}

bool _is_pickaxe_item(int id) { return contains(PICKAXE_IDS, id); }
bool _is_mining_tool(int id) { return contains(MINING_TOOL_IDS, id); }
bool _is_sword(int id) { return contains(SWORD_IDS, id); }
bool _is_stone_like(AtlasCoords ac) { return contains(STONE_LIKE, ac); }

// Iron ore needs a stone pickaxe or better, gold and vorblite ore an iron one or better, and coal
// ore and plain stone any pickaxe. Every other tile can be harvested with anything, the empty hand
// included.
bool _can_harvest_tile_with_tool(AtlasCoords ac, int tool) {
  if (ac == T_IRONSTONE) return tool == ITEM_STONE_PICKAXE || tool == ITEM_IRON_PICKAXE || tool == ITEM_VORBLITE_PICKAXE;
  if (ac == T_GOLDSTONE || ac == T_VORBLITESTONE) return tool == ITEM_IRON_PICKAXE || tool == ITEM_VORBLITE_PICKAXE;
  if (ac == T_COALSTONE || ac == T_STONE) return _is_pickaxe_item(tool);
  return true;
}

SoundList _mine_bank_for_material(TileMaterial m) { return MINE_BY_MATERIAL[material_index(m)]; }
SoundList _dig_bank_for_material(TileMaterial m) { return DIG_BY_MATERIAL[material_index(m)]; }

std::optional<std::string_view> _pick_rand(SoundList list, eng::Rng& rng) {
  // Must come before the draw: with size 0 the range would run from 0 to -1. An empty list also
  // leaves the generator untouched.
  if (list.empty()) return std::nullopt;
  return list[size_t(rng.randi_range(0, int64_t(list.size()) - 1))];
}

double explosion_gain_db(int n) {
  // Covers zero and negative counts too, for which the logarithm below has no usable value.
  if (n <= 1) return EXPLOSION_BASE_GAIN_DB;
  // Each doubling lowers the gain by 2 dB: one explosion gives 8 dB, two give 6, four give 4 and
  // sixteen give 0. The clamp limits the reduction to 8 dB, so larger counts stay at 0.
  return EXPLOSION_BASE_GAIN_DB + std::clamp(EXPLOSION_MIX_PER_DOUBLING_DB * std::log2(double(n)), -8.0, 0.0);
}

}  // namespace world_model
