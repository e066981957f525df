// The item catalogue: every item id with its name, icon source and food effects. Ids live in
// slots, save files and messages, so they never change.
#pragma once
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "game/world_model/tiles.hpp"

namespace world_model {

// Numbers the items and declares the tables and look-ups that turn such a number into a name, an
// icon or food effects. The id is the only key: the catalogue, sprite and food rows all carry one,
// and the look-up functions take one. Rows hold views of text rather than strings of their own, so
// the text behind them has to live as long as the tables. The tables are handed out as const, so
// callers can read them but not change them. Zero means no item, which makes a zero-initialised id
// an empty one.
inline constexpr int ITEM_NONE = 0;
inline constexpr int ITEM_GRASS = 1;
inline constexpr int ITEM_DIRT = 2;
inline constexpr int ITEM_STONE = 3;
inline constexpr int ITEM_CAKE = 4;
inline constexpr int ITEM_LOG = 5;
inline constexpr int ITEM_LEAVES = 6;
inline constexpr int ITEM_CRAFT = 7;
inline constexpr int ITEM_STICK = 8;
inline constexpr int ITEM_STRING = 9;
// The wooden tools run pickaxe, sword, axe, shovel, while the later sets run axe, pickaxe, shovel,
// sword (14 to 17, 24 to 27, 64 to 67). Stepping from wood to stone by adding 4 therefore gives
// the wrong tool: 10 + 4 is the stone axe, not the stone pickaxe. The mining tables also list tool
// ids as bare numbers, so these values are relied on without their names.
inline constexpr int ITEM_WOODEN_PICKAXE = 10;
inline constexpr int ITEM_WOODEN_SWORD = 11;
inline constexpr int ITEM_WOODEN_AXE = 12;
inline constexpr int ITEM_WOODEN_SHOVEL = 13;
inline constexpr int ITEM_STONE_AXE = 14;
inline constexpr int ITEM_STONE_PICKAXE = 15;
inline constexpr int ITEM_STONE_SHOVEL = 16;
inline constexpr int ITEM_STONE_SWORD = 17;
inline constexpr int ITEM_IRON_STONE = 18;
inline constexpr int ITEM_COAL_STONE = 19;
inline constexpr int ITEM_COAL = 20;
inline constexpr int ITEM_RAW_IRON = 21;
inline constexpr int ITEM_IRON = 22;
inline constexpr int ITEM_OVEN = 23;
inline constexpr int ITEM_IRON_AXE = 24;
inline constexpr int ITEM_IRON_PICKAXE = 25;
inline constexpr int ITEM_IRON_SHOVEL = 26;
inline constexpr int ITEM_IRON_SWORD = 27;
inline constexpr int ITEM_SNOW = 28;
inline constexpr int ITEM_DARK_LEAVES = 29;
inline constexpr int ITEM_DARK_LOG = 30;
inline constexpr int ITEM_DARK_GRASS = 31;
inline constexpr int ITEM_SAND = 32;
inline constexpr int ITEM_CACTUS = 33;
inline constexpr int ITEM_WATER = 34;
// Blocks and loose items share one numbering with no dividing line: 35 and 37 have an image path
// below, 36 between them has none. Ask places_tile instead of testing for an id range.
inline constexpr int ITEM_ZOU = 35;
inline constexpr int ITEM_DYNAMITE = 36;
inline constexpr int ITEM_LIGHTER = 37;
inline constexpr int ITEM_GOLDEN_CAKE = 38;
inline constexpr int ITEM_GOLD_STONE = 39;
inline constexpr int ITEM_RAW_GOLD = 40;
inline constexpr int ITEM_GOLD = 41;
inline constexpr int ITEM_VORBLE_GRASS = 42;
inline constexpr int ITEM_VORBLE_LOG = 43;
inline constexpr int ITEM_VORBLE_LEAVES = 44;
inline constexpr int ITEM_BUSH_LOG = 45;
inline constexpr int ITEM_BUSH_LEAVES = 46;
inline constexpr int ITEM_BUSH_LEAVES_BERRIES = 47;
inline constexpr int ITEM_VORBLEBERRY = 48;
inline constexpr int ITEM_BLUE_CONCRETE = 49;
inline constexpr int ITEM_YELLOW_CONCRETE = 50;
inline constexpr int ITEM_PURPLE_CONCRETE = 51;
inline constexpr int ITEM_RED_CONCRETE = 52;
inline constexpr int ITEM_GREEN_CONCRETE = 53;
inline constexpr int ITEM_BROWN_CONCRETE = 54;
inline constexpr int ITEM_WHITE_CONCRETE = 55;
inline constexpr int ITEM_WINDOW = 56;
inline constexpr int ITEM_POLE = 57;
inline constexpr int ITEM_SPHERE = 58;
inline constexpr int ITEM_STRIPE = 59;
inline constexpr int ITEM_PLATFORM = 60;
inline constexpr int ITEM_GOLDENBERRY = 61;
inline constexpr int ITEM_VORBLITE_STONE = 62;
inline constexpr int ITEM_VORBLITE = 63;
inline constexpr int ITEM_VORBLITE_AXE = 64;
inline constexpr int ITEM_VORBLITE_PICKAXE = 65;
inline constexpr int ITEM_VORBLITE_SHOVEL = 66;
inline constexpr int ITEM_VORBLITE_SWORD = 67;
inline constexpr int ITEM_VORBLE_CRYSTAL = 68;
inline constexpr int ITEM_VICTORY = 69;
inline constexpr int ITEM_LUCKY = 70;
inline constexpr int ITEM_VORBLITE_PEARL = 71;
inline constexpr int ITEM_VORBLITE_BOX = 72;
inline constexpr int ITEM_SPYGLASS = 73;
// The five anchor ids follow each other, so the suffix equals the id minus 74: id 76 is the one
// ending in 2.
inline constexpr int ITEM_VORBLITE_ANCHOR_0 = 74;
inline constexpr int ITEM_VORBLITE_ANCHOR_1 = 75;
inline constexpr int ITEM_VORBLITE_ANCHOR_2 = 76;
inline constexpr int ITEM_VORBLITE_ANCHOR_3 = 77;
inline constexpr int ITEM_VORBLITE_ANCHOR_4 = 78;
// A new item takes this number as its id and raises the count by one, so the next would be 79 with
// a count of 80. The catalogue array takes its length from here; without the raise the new id has
// no row.
inline constexpr int ITEM_COUNT = 79;  // ids 0 ... 78, dense

// Icon images of the items that have a file of their own (relative to the packaged assets).
inline constexpr std::string_view PATH_CAKE = "food/Cake Slice Strawberry.png";
// The paths must match the packaged file names letter by letter. Several contain spaces or
// capitals, and on a case-sensitive file system a changed capital names a different file.
inline constexpr std::string_view PATH_STICK = "items/stick.png";
inline constexpr std::string_view PATH_STRING = "items/string.png";
inline constexpr std::string_view PATH_WOODEN_PICKAXE = "items/wooden_pickaxe.png";
inline constexpr std::string_view PATH_WOODEN_SWORD = "items/wooden_sword.png";
inline constexpr std::string_view PATH_WOODEN_AXE = "items/wooden_axe.png";
inline constexpr std::string_view PATH_WOODEN_SHOVEL = "items/wooden_shovel.png";
inline constexpr std::string_view PATH_STONE_AXE = "items/stone_axe.png";
inline constexpr std::string_view PATH_STONE_PICKAXE = "items/stone_pickaxe.png";
inline constexpr std::string_view PATH_STONE_SHOVEL = "items/stone_shovel.png";
inline constexpr std::string_view PATH_STONE_SWORD = "items/stone_sword.png";
inline constexpr std::string_view PATH_COAL = "items/coal.png";
inline constexpr std::string_view PATH_RAW_IRON = "items/raw_iron.png";
inline constexpr std::string_view PATH_IRON = "items/iron.png";
inline constexpr std::string_view PATH_IRON_AXE = "items/iron_axe.png";
inline constexpr std::string_view PATH_IRON_PICKAXE = "items/iron_pickaxe.png";
inline constexpr std::string_view PATH_IRON_SHOVEL = "items/iron_shovel.png";
inline constexpr std::string_view PATH_IRON_SWORD = "items/iron_sword.png";
inline constexpr std::string_view PATH_ZOU = "items/Zevrick of undying.png";
inline constexpr std::string_view PATH_LIGHTER = "items/lighter.png";
inline constexpr std::string_view PATH_GOLDEN_CAKE = "items/goldencake.png";
inline constexpr std::string_view PATH_RAW_GOLD = "items/raw gold.png";
inline constexpr std::string_view PATH_GOLD = "items/gold.png";
inline constexpr std::string_view PATH_VORBLEBERRY = "food/Vorble.png";
inline constexpr std::string_view PATH_GOLDENBERRY = "food/GoldenVorble.png";
inline constexpr std::string_view PATH_VORBLITE = "items/vorblite.png";
inline constexpr std::string_view PATH_VORBLITE_AXE = "items/vorblite axe.png";
inline constexpr std::string_view PATH_VORBLITE_PICKAXE = "items/vorblite pickaxe.png";
inline constexpr std::string_view PATH_VORBLITE_SHOVEL = "items/vorblite shovel.png";
inline constexpr std::string_view PATH_VORBLITE_SWORD = "items/vorblite sword.png";
inline constexpr std::string_view PATH_VORBLITE_PEARL = "items/vorblite pearl.png";
// The file is called telescope while the constant and the item say spyglass, so a search for the
// item's name does not find the image.
inline constexpr std::string_view PATH_SPYGLASS = "items/telescope.png";

// One row of the catalogue. An item shows either its image file (icon_path) or the picture of
// a tile (icon_tile); ITEM_NONE has neither. places_tile is true for the 45 block items.
struct ItemDef {
  // Repeats the item's number inside the row, so a row can be passed on alone without losing which
  // item it describes.
  int id;
  std::string_view constant;
  std::string_view name;
  std::string_view icon_path;
  // Not optional, so rows of items with an image file hold a value here too; the field alone does
  // not tell which icon is shown.
  AtlasCoords icon_tile;
  bool places_tile;
};
// Returns a reference to the one shared table, so nothing is copied. The length is part of the
// type, and code that is compiled against it can rely on exactly ITEM_COUNT rows.
const std::array<ItemDef, ITEM_COUNT>& item_defs();
// Callers with an id from a save file or message must test the pointer before reading through it.
const ItemDef* item_def(int id);  // null outside 0 ... 78
// The two counts do not fill the catalogue: of the 78 real items 78 - 32 = 46 have no image file,
// yet only 45 are block items. So at least one item shows a tile without placing one, and neither
// property can be derived from the other.
inline constexpr int BLOCK_ITEM_COUNT = 45;
inline constexpr int IMAGE_ICON_ITEM_COUNT = 32;

// The image-file icons by id; the nine early blocks are listed with no path (they show their tile).
struct SpriteEntry {
  int id;
  std::optional<std::string_view> path;
};
// Holds 41 entries: the 32 image icons plus the nine early blocks. The size is part of the
// declared type, so it must change together with the definition.
extern const std::array<SpriteEntry, 41> ITEM_SPRITES;

// What eating a food gives; an id that is no food gives all zero.
struct FoodEffects {
  int hunger = 0;        // hunger points restored
  int heal = 0;          // health restored, half-hearts
  int sat = 0;           // saturation added
  int absorb = 0;        // absorption added
  int regeneration = 0;  // seconds of regeneration
  // Compares all five fields, so a test against a default FoodEffects{} finds out whether eating
  // would do anything.
  bool operator==(const FoodEffects&) const = default;
};
struct EdibleEntry {
  int id;
  FoodEffects effects;
};
extern const std::array<EdibleEntry, 4> EDIBLE_EFFECTS;

// Returns a map by value with strings of its own, so the caller may change or keep it without
// touching the catalogue. Keep the result when names are needed often instead of asking again for
// each one.
std::map<int, std::string> name_map_for_hotbar();  // ids 1 ... 78
bool is_item_edible(int id);
FoodEffects edible_effects(int id);

}  // namespace world_model
