// The item catalogue's tables and look-ups.
#include "game/world_model/items.hpp"

namespace world_model {

namespace {

// Holds the item catalogue as one table in id order, with checks that run while compiling,
// followed by smaller tables for sprites and food and the look-ups over them. item_def uses the id
// as an index, which is correct only because ids_are_dense has proved the order. A new item needs
// a row at the position of its id and a matching ITEM_COUNT, and the block or icon count as well
// if it places a tile or has an image path. The checks cover ITEMS alone, so keep ITEM_SPRITES and
// EDIBLE_EFFECTS in step by hand.
constexpr std::array<ItemDef, ITEM_COUNT> ITEMS{{
    {ITEM_NONE, "ITEM_NONE", "", "", NO_TILE, false},
    {ITEM_GRASS, "ITEM_GRASS", "Grass", "", T_SURFACE_VARIANTS[0], true},
    {ITEM_DIRT, "ITEM_DIRT", "Dirt", "", T_DEEP, true},
    {ITEM_STONE, "ITEM_STONE", "Stone", "", T_STONE, true},
    {ITEM_CAKE, "ITEM_CAKE", "Strawberry Cake Slice", PATH_CAKE, NO_TILE, false},
    {ITEM_LOG, "ITEM_LOG", "Log", "", T_LOG, true},
    {ITEM_LEAVES, "ITEM_LEAVES", "Leaves", "", T_LEAVES, true},
    {ITEM_CRAFT, "ITEM_CRAFT", "Crafting Table", "", T_CRAFT, true},
    {ITEM_STICK, "ITEM_STICK", "Stick", PATH_STICK, NO_TILE, false},
    {ITEM_STRING, "ITEM_STRING", "String", PATH_STRING, NO_TILE, false},
    {ITEM_WOODEN_PICKAXE, "ITEM_WOODEN_PICKAXE", "Wooden Pickaxe", PATH_WOODEN_PICKAXE, NO_TILE, false},
    {ITEM_WOODEN_SWORD, "ITEM_WOODEN_SWORD", "Wooden Sword", PATH_WOODEN_SWORD, NO_TILE, false},
    {ITEM_WOODEN_AXE, "ITEM_WOODEN_AXE", "Wooden Axe", PATH_WOODEN_AXE, NO_TILE, false},
    {ITEM_WOODEN_SHOVEL, "ITEM_WOODEN_SHOVEL", "Wooden Shovel", PATH_WOODEN_SHOVEL, NO_TILE, false},
    {ITEM_STONE_AXE, "ITEM_STONE_AXE", "Stone Axe", PATH_STONE_AXE, NO_TILE, false},
    {ITEM_STONE_PICKAXE, "ITEM_STONE_PICKAXE", "Stone Pickaxe", PATH_STONE_PICKAXE, NO_TILE, false},
    {ITEM_STONE_SHOVEL, "ITEM_STONE_SHOVEL", "Stone Shovel", PATH_STONE_SHOVEL, NO_TILE, false},
    {ITEM_STONE_SWORD, "ITEM_STONE_SWORD", "Stone Sword", PATH_STONE_SWORD, NO_TILE, false},
    {ITEM_IRON_STONE, "ITEM_IRON_STONE", "Iron Ore", "", T_IRONSTONE, true},
    {ITEM_COAL_STONE, "ITEM_COAL_STONE", "Coal Ore", "", T_COALSTONE, true},
    {ITEM_COAL, "ITEM_COAL", "Coal", PATH_COAL, NO_TILE, false},
    {ITEM_RAW_IRON, "ITEM_RAW_IRON", "Raw Iron", PATH_RAW_IRON, NO_TILE, false},
    {ITEM_IRON, "ITEM_IRON", "Iron", PATH_IRON, NO_TILE, false},
    {ITEM_OVEN, "ITEM_OVEN", "Oven", "", T_OVEN, true},
    {ITEM_IRON_AXE, "ITEM_IRON_AXE", "Iron Axe", PATH_IRON_AXE, NO_TILE, false},
    {ITEM_IRON_PICKAXE, "ITEM_IRON_PICKAXE", "Iron Pickaxe", PATH_IRON_PICKAXE, NO_TILE, false},
    {ITEM_IRON_SHOVEL, "ITEM_IRON_SHOVEL", "Iron Shovel", PATH_IRON_SHOVEL, NO_TILE, false},
    {ITEM_IRON_SWORD, "ITEM_IRON_SWORD", "Iron Sword", PATH_IRON_SWORD, NO_TILE, false},
    {ITEM_SNOW, "ITEM_SNOW", "Snow", "", T_SURFACE_VARIANTS_SNOW[0], true},
    {ITEM_DARK_LEAVES, "ITEM_DARK_LEAVES", "Forest Leaves", "", T_DARK_LEAVES, true},
    {ITEM_DARK_LOG, "ITEM_DARK_LOG", "Forest Log", "", T_DARK_LOG, true},
    {ITEM_DARK_GRASS, "ITEM_DARK_GRASS", "Forest Grass", "", T_SURFACE_VARIANTS_DARK[0], true},
    {ITEM_SAND, "ITEM_SAND", "Sand", "", T_SURFACE_VARIANTS_SAND[0], true},
    {ITEM_CACTUS, "ITEM_CACTUS", "Cactus", "", T_CACTUS, true},
    {ITEM_WATER, "ITEM_WATER", "Water", "", T_WATER, false},
    {ITEM_ZOU, "ITEM_ZOU", "Zevrick of Undying", PATH_ZOU, NO_TILE, false},
    {ITEM_DYNAMITE, "ITEM_DYNAMITE", "Dynamite", "", T_DYNAMITE, true},
    {ITEM_LIGHTER, "ITEM_LIGHTER", "Lighter", PATH_LIGHTER, NO_TILE, false},
    {ITEM_GOLDEN_CAKE, "ITEM_GOLDEN_CAKE", "Golden Cake Slice", PATH_GOLDEN_CAKE, NO_TILE, false},
    {ITEM_GOLD_STONE, "ITEM_GOLD_STONE", "Gold Ore", "", T_GOLDSTONE, true},
    {ITEM_RAW_GOLD, "ITEM_RAW_GOLD", "Raw Gold", PATH_RAW_GOLD, NO_TILE, false},
    {ITEM_GOLD, "ITEM_GOLD", "Gold", PATH_GOLD, NO_TILE, false},
    {ITEM_VORBLE_GRASS, "ITEM_VORBLE_GRASS", "Vorbleland Grass", "", T_SURFACE_VARIANTS_VORBLE[0], true},
    {ITEM_VORBLE_LOG, "ITEM_VORBLE_LOG", "Vorbleland Log", "", T_VORBLE_LOG, true},
    {ITEM_VORBLE_LEAVES, "ITEM_VORBLE_LEAVES", "Vorbleland Leaves", "", T_VORBLE_LEAVES, true},
    {ITEM_BUSH_LOG, "ITEM_BUSH_LOG", "Bush Log", "", T_BUSH_LOG, true},
    {ITEM_BUSH_LEAVES, "ITEM_BUSH_LEAVES", "Bush Leaves", "", T_BUSH_LEAVES, true},
    {ITEM_BUSH_LEAVES_BERRIES, "ITEM_BUSH_LEAVES_BERRIES", "Bush Leaves with Vorbleberries", "", T_BUSH_LEAVES_BERRIES, true},
    {ITEM_VORBLEBERRY, "ITEM_VORBLEBERRY", "Vorbleberry", PATH_VORBLEBERRY, NO_TILE, false},
    {ITEM_BLUE_CONCRETE, "ITEM_BLUE_CONCRETE", "Blue Concrete", "", T_BLUE_CONCRETE, true},
    {ITEM_YELLOW_CONCRETE, "ITEM_YELLOW_CONCRETE", "Yellow Concrete", "", T_YELLOW_CONCRETE, true},
    {ITEM_PURPLE_CONCRETE, "ITEM_PURPLE_CONCRETE", "Purple Concrete", "", T_PURPLE_CONCRETE, true},
    {ITEM_RED_CONCRETE, "ITEM_RED_CONCRETE", "Red Concrete", "", T_RED_CONCRETE, true},
    {ITEM_GREEN_CONCRETE, "ITEM_GREEN_CONCRETE", "Green Concrete", "", T_GREEN_CONCRETE, true},
    {ITEM_BROWN_CONCRETE, "ITEM_BROWN_CONCRETE", "Brown Concrete", "", T_BROWN_CONCRETE, true},
    {ITEM_WHITE_CONCRETE, "ITEM_WHITE_CONCRETE", "White Concrete", "", T_WHITE_CONCRETE, true},
    {ITEM_WINDOW, "ITEM_WINDOW", "Window", "", T_WINDOW, true},
    {ITEM_POLE, "ITEM_POLE", "Pole", "", T_POLE, true},
    {ITEM_SPHERE, "ITEM_SPHERE", "Sphere", "", T_SPHERE, true},
    {ITEM_STRIPE, "ITEM_STRIPE", "Neon Green Stripe", "", T_STRIPE, true},
    {ITEM_PLATFORM, "ITEM_PLATFORM", "Platform", "", T_PLATFORM, true},
    {ITEM_GOLDENBERRY, "ITEM_GOLDENBERRY", "Golden Berry", PATH_GOLDENBERRY, NO_TILE, false},
    {ITEM_VORBLITE_STONE, "ITEM_VORBLITE_STONE", "Vorblite Ore", "", T_VORBLITESTONE, true},
    {ITEM_VORBLITE, "ITEM_VORBLITE", "Vorblite", PATH_VORBLITE, NO_TILE, false},
    {ITEM_VORBLITE_AXE, "ITEM_VORBLITE_AXE", "Vorblite Axe", PATH_VORBLITE_AXE, NO_TILE, false},
    {ITEM_VORBLITE_PICKAXE, "ITEM_VORBLITE_PICKAXE", "Vorblite Pickaxe", PATH_VORBLITE_PICKAXE, NO_TILE, false},
    {ITEM_VORBLITE_SHOVEL, "ITEM_VORBLITE_SHOVEL", "Vorblite Shovel", PATH_VORBLITE_SHOVEL, NO_TILE, false},
    {ITEM_VORBLITE_SWORD, "ITEM_VORBLITE_SWORD", "Vorblite Sword", PATH_VORBLITE_SWORD, NO_TILE, false},
    {ITEM_VORBLE_CRYSTAL, "ITEM_VORBLE_CRYSTAL", "Vorble Crystal", "", T_VORBLE_CRYSTAL, true},
    {ITEM_VICTORY, "ITEM_VICTORY", "Block of Victory", "", T_VICTORY, true},
    {ITEM_LUCKY, "ITEM_LUCKY", "Lucky Block", "", T_LUCKY, true},
    {ITEM_VORBLITE_PEARL, "ITEM_VORBLITE_PEARL", "Vorblite Pearl", PATH_VORBLITE_PEARL, NO_TILE, false},
    {ITEM_VORBLITE_BOX, "ITEM_VORBLITE_BOX", "Vorblite Box", "", T_VORBLITE_BOX, true},
    {ITEM_SPYGLASS, "ITEM_SPYGLASS", "Spyglass", PATH_SPYGLASS, NO_TILE, false},
    {ITEM_VORBLITE_ANCHOR_0, "ITEM_VORBLITE_ANCHOR_0", "Vorblite Anchor (No charge)", "", T_VORBLITE_ANCHOR_0, true},
    {ITEM_VORBLITE_ANCHOR_1, "ITEM_VORBLITE_ANCHOR_1", "Vorblite Anchor (1 charge)", "", T_VORBLITE_ANCHOR_1, true},
    {ITEM_VORBLITE_ANCHOR_2, "ITEM_VORBLITE_ANCHOR_2", "Vorblite Anchor (2 charges)", "", T_VORBLITE_ANCHOR_2, true},
    {ITEM_VORBLITE_ANCHOR_3, "ITEM_VORBLITE_ANCHOR_3", "Vorblite Anchor (3 charges)", "", T_VORBLITE_ANCHOR_3, true},
    {ITEM_VORBLITE_ANCHOR_4, "ITEM_VORBLITE_ANCHOR_4", "Vorblite Anchor (Fully charged)", "", T_VORBLITE_ANCHOR_4, true},
}};

// Compares each row's position with its id, so two swapped rows stop the build instead of giving
// one item the other's name and icon. A row missing at the end is caught too: the array fills up
// with a default row, whose id does not match its position.
constexpr bool ids_are_dense() {
  for (int i = 0; i < ITEM_COUNT; ++i)
    if (ITEMS[size_t(i)].id != i) return false;
  return true;
}
static_assert(ids_are_dense(), "the catalogue lists every id in order");

// Counts by the places_tile flag, not by the icon. Water shows why: it has a tile for its icon but
// does not place one, so it is left out. A new item that places a tile needs BLOCK_ITEM_COUNT
// raised with it.
constexpr int count_blocks() {
  int n = 0;
  for (const auto& d : ITEMS) n += d.places_tile ? 1 : 0;
  return n;
}
static_assert(count_blocks() == BLOCK_ITEM_COUNT);

// Counts the rows with an image path. The same constant sizes the ICONS table in item_icons.cpp,
// so this check ties the number of paths here to the number of pictures drawn there. It compares
// numbers only: that each path has its picture still depends on both tables using the same PATH_
// constants.
constexpr int count_image_icons() {
  int n = 0;
  for (const auto& d : ITEMS) n += d.icon_path.empty() ? 0 : 1;
  return n;
}
static_assert(count_image_icons() == IMAGE_ICON_ITEM_COUNT);

// Every named item has exactly one icon source.
constexpr bool one_icon_each() {
  for (const auto& d : ITEMS) {
    bool has_path = !d.icon_path.empty(), has_tile = d.icon_tile != NO_TILE;
    // For a named item, has_path == has_tile catches both mistakes at once, no icon source and two
    // of them. Grass has a tile and no path, Stick a path and no tile, so both pass. ITEM_NONE is
    // held to the opposite rule: it must have no path, no tile and no name, so that an empty slot
    // has nothing to show.
    if (d.id == ITEM_NONE ? (has_path || has_tile || !d.name.empty()) : (has_path == has_tile || d.name.empty()))
      return false;
  }
  return true;
}
static_assert(one_icon_each());

}  // namespace

// Not the whole catalogue: each item with an image path is here under that same path, 32 of them,
// together with nine blocks drawn from their tiles. nullopt marks those nine. Other blocks, such
// as snow, sand and the concretes, have no row at all, so a search here must allow for finding
// nothing. The size is written out, so a new row means changing 41 as well.
const std::array<SpriteEntry, 41> ITEM_SPRITES{{
    {ITEM_GRASS, std::nullopt},
    {ITEM_DIRT, std::nullopt},
    {ITEM_STONE, std::nullopt},
    {ITEM_CAKE, PATH_CAKE},
    {ITEM_LOG, std::nullopt},
    {ITEM_LEAVES, std::nullopt},
    {ITEM_CRAFT, std::nullopt},
    {ITEM_STICK, PATH_STICK},
    {ITEM_STRING, PATH_STRING},
    {ITEM_WOODEN_PICKAXE, PATH_WOODEN_PICKAXE},
    {ITEM_WOODEN_SWORD, PATH_WOODEN_SWORD},
    {ITEM_WOODEN_AXE, PATH_WOODEN_AXE},
    {ITEM_WOODEN_SHOVEL, PATH_WOODEN_SHOVEL},
    {ITEM_STONE_AXE, PATH_STONE_AXE},
    {ITEM_STONE_PICKAXE, PATH_STONE_PICKAXE},
    {ITEM_STONE_SHOVEL, PATH_STONE_SHOVEL},
    {ITEM_STONE_SWORD, PATH_STONE_SWORD},
    {ITEM_IRON_STONE, std::nullopt},
    {ITEM_COAL_STONE, std::nullopt},
    {ITEM_COAL, PATH_COAL},
    {ITEM_RAW_IRON, PATH_RAW_IRON},
    {ITEM_IRON, PATH_IRON},
    {ITEM_OVEN, std::nullopt},
    {ITEM_IRON_AXE, PATH_IRON_AXE},
    {ITEM_IRON_PICKAXE, PATH_IRON_PICKAXE},
    {ITEM_IRON_SHOVEL, PATH_IRON_SHOVEL},
    {ITEM_IRON_SWORD, PATH_IRON_SWORD},
    {ITEM_ZOU, PATH_ZOU},
    {ITEM_LIGHTER, PATH_LIGHTER},
    {ITEM_GOLDEN_CAKE, PATH_GOLDEN_CAKE},
    {ITEM_RAW_GOLD, PATH_RAW_GOLD},
    {ITEM_GOLD, PATH_GOLD},
    {ITEM_VORBLEBERRY, PATH_VORBLEBERRY},
    {ITEM_GOLDENBERRY, PATH_GOLDENBERRY},
    {ITEM_VORBLITE, PATH_VORBLITE},
    {ITEM_VORBLITE_AXE, PATH_VORBLITE_AXE},
    {ITEM_VORBLITE_PICKAXE, PATH_VORBLITE_PICKAXE},
    {ITEM_VORBLITE_SHOVEL, PATH_VORBLITE_SHOVEL},
    {ITEM_VORBLITE_SWORD, PATH_VORBLITE_SWORD},
    {ITEM_VORBLITE_PEARL, PATH_VORBLITE_PEARL},
    {ITEM_SPYGLASS, PATH_SPYGLASS},
}};

// Having a row here is what makes an item edible: is_item_edible and edible_effects both read this
// table and nothing in ITEMS. The numbers fill the fields of FoodEffects by position, so
// reordering those fields would silently change the foods. Each golden food is above its plain
// counterpart in all five numbers.
const std::array<EdibleEntry, 4> EDIBLE_EFFECTS{{
    {ITEM_CAKE, {2, 0, 2, 0, 0}},
    {ITEM_GOLDEN_CAKE, {4, 2, 3, 2, 20}},
    {ITEM_VORBLEBERRY, {3, 0, 3, 0, 0}},
    {ITEM_GOLDENBERRY, {5, 3, 4, 3, 30}},
}};

// Hands out the table itself, not a copy. It lives as long as the program, so the reference may be
// kept.
const std::array<ItemDef, ITEM_COUNT>& item_defs() { return ITEMS; }

// Null for an id outside the table, such as -1 or ITEM_COUNT, so an id from elsewhere can be
// passed in if the result is checked. Id 0 is not such a case: it gives the ITEM_NONE row, with
// its empty name and NO_TILE.
const ItemDef* item_def(int id) { return id >= 0 && id < ITEM_COUNT ? &ITEMS[size_t(id)] : nullptr; }

// Builds a new map with its own strings on each call, so keep the result instead of calling this
// in a loop.
std::map<int, std::string> name_map_for_hotbar() {
  std::map<int, std::string> names;
  // ITEM_NONE is left out, so looking up an empty slot in the map finds no entry, not an empty
  // name.
  for (const auto& d : ITEMS)
    if (d.id != ITEM_NONE) names.emplace(d.id, std::string(d.name));
  return names;
}

// A plain scan is enough for four rows. Ids outside the catalogue match nothing and count as not
// edible, so no range check is needed.
bool is_item_edible(int id) {
  for (const auto& e : EDIBLE_EFFECTS)
    if (e.id == id) return true;
  return false;
}

FoodEffects edible_effects(int id) {
  for (const auto& e : EDIBLE_EFFECTS)
    if (e.id == id) return e.effects;
  // An item that is not food gets default effects and no sign of failure. A caller who has to tell
  // the two apart should ask is_item_edible first.
  return {};
}

}  // namespace world_model
