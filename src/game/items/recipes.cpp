// The recipe table.
#include "game/items/recipes.hpp"

#include "game/world_model/items.hpp"

namespace game::items {

namespace {
namespace wm = world_model;

// Builds the fixed crafting table from small constexpr helpers, one for each form of cost and one
// for each form of output. A row combines up to three costs with either a tile or an icon path,
// and readers get the table directly or as a vector copied from it. Log costs accept any mix of
// the four log variants, while the other costs name a single item.
constexpr RecipeCost logs(int n) {
  return {{wm::ITEM_LOG, wm::ITEM_DARK_LOG, wm::ITEM_VORBLE_LOG, wm::ITEM_BUSH_LOG}, 4, true, n};
}
// Only the first id_count entries of ids are meaningful; the zeros after the id are padding.
constexpr RecipeCost one(int id, int n) { return {{id, 0, 0, 0}, 1, false, n}; }

constexpr RecipeRow block(int out, std::string_view label, wm::AtlasCoords tile, RecipeCost a, RecipeCost b = {},
                          RecipeCost c = {}) {
  // An omitted cost has count 0 and is not counted, so the crystal row, with two costs, gets 1 + 1
  // + 0 = 2. Costs must be given without a gap: passing c with an empty b would also give 2, and
  // the first two entries would then miss c.
  const int n = 1 + (b.count > 0) + (c.count > 0);
  // The tile is passed twice to fill both atlas_ac and tile_ac, and the icon path stays empty.
  return {out, label, {a, b, c}, n, wm::SRC, tile, tile, {}};
}
constexpr RecipeRow item(int out, std::string_view label, std::string_view path, RecipeCost a, RecipeCost b = {},
                         RecipeCost c = {}) {
  const int n = 1 + (b.count > 0) + (c.count > 0);
  // The (-1, -1) pairs mark an output without a tile, which leaves the icon path as its picture.
  // atlas_src is still SRC here, so it cannot be used to tell the two kinds of row apart.
  return {out, label, {a, b, c}, n, wm::SRC, {-1, -1}, {-1, -1}, path};
}

constexpr int STONE = wm::ITEM_STONE, STICK = wm::ITEM_STICK, STRING = wm::ITEM_STRING, IRON = wm::ITEM_IRON,
              COAL = wm::ITEM_COAL, SAND = wm::ITEM_SAND, GOLD = wm::ITEM_GOLD, CAKE = wm::ITEM_CAKE,
              BERRY = wm::ITEM_VORBLEBERRY, VORBLITE = wm::ITEM_VORBLITE;
}  // namespace

// RECIPE_COUNT must change together with the rows: one row too many does not compile, but one too
// few compiles and leaves a blank row at the end, with id_out 0 and no costs.
const std::array<RecipeRow, RECIPE_COUNT> RECIPES{{
    block(wm::ITEM_CRAFT, "Crafting Table", wm::T_CRAFT, logs(10)),
    block(wm::ITEM_OVEN, "Oven", wm::T_OVEN, one(STONE, 25)),
    item(wm::ITEM_STICK, "Stick", wm::PATH_STICK, logs(1)),
    item(wm::ITEM_WOODEN_AXE, "Wooden Axe", wm::PATH_WOODEN_AXE, logs(10), one(STICK, 10), one(STRING, 3)),
    item(wm::ITEM_WOODEN_PICKAXE, "Wooden Pickaxe", wm::PATH_WOODEN_PICKAXE, logs(14), one(STICK, 10),
         one(STRING, 5)),
    item(wm::ITEM_WOODEN_SHOVEL, "Wooden Shovel", wm::PATH_WOODEN_SHOVEL, logs(16), one(STICK, 6), one(STRING, 3)),
    item(wm::ITEM_WOODEN_SWORD, "Wooden Sword", wm::PATH_WOODEN_SWORD, logs(20), one(STICK, 6), one(STRING, 8)),
    item(wm::ITEM_STONE_AXE, "Stone Axe", wm::PATH_STONE_AXE, one(STONE, 10), one(STICK, 10), one(STRING, 5)),
    item(wm::ITEM_STONE_PICKAXE, "Stone Pickaxe", wm::PATH_STONE_PICKAXE, one(STONE, 14), one(STICK, 10),
         one(STRING, 5)),
    item(wm::ITEM_STONE_SHOVEL, "Stone Shovel", wm::PATH_STONE_SHOVEL, one(STONE, 16), one(STICK, 6),
         one(STRING, 7)),
    item(wm::ITEM_STONE_SWORD, "Stone Sword", wm::PATH_STONE_SWORD, one(STONE, 20), one(STICK, 6), one(STRING, 8)),
    item(wm::ITEM_IRON_AXE, "Iron Axe", wm::PATH_IRON_AXE, one(IRON, 10), one(STICK, 10), one(STRING, 5)),
    item(wm::ITEM_IRON_PICKAXE, "Iron Pickaxe", wm::PATH_IRON_PICKAXE, one(IRON, 14), one(STICK, 10),
         one(STRING, 5)),
    item(wm::ITEM_IRON_SHOVEL, "Iron Shovel", wm::PATH_IRON_SHOVEL, one(IRON, 16), one(STICK, 6), one(STRING, 7)),
    item(wm::ITEM_IRON_SWORD, "Iron Sword", wm::PATH_IRON_SWORD, one(IRON, 20), one(STICK, 6), one(STRING, 8)),
    item(wm::ITEM_VORBLITE_AXE, "Vorblite Axe", wm::PATH_VORBLITE_AXE, one(VORBLITE, 10), one(STICK, 10),
         one(STRING, 5)),
    item(wm::ITEM_VORBLITE_PICKAXE, "Vorblite Pickaxe", wm::PATH_VORBLITE_PICKAXE, one(VORBLITE, 14),
         one(STICK, 10), one(STRING, 5)),
    item(wm::ITEM_VORBLITE_SHOVEL, "Vorblite Shovel", wm::PATH_VORBLITE_SHOVEL, one(VORBLITE, 16), one(STICK, 6),
         one(STRING, 7)),
    item(wm::ITEM_VORBLITE_SWORD, "Vorblite Sword", wm::PATH_VORBLITE_SWORD, one(VORBLITE, 20), one(STICK, 6),
         one(STRING, 8)),
    block(wm::ITEM_VORBLE_CRYSTAL, "Vorble Crystal", wm::T_VORBLE_CRYSTAL, one(VORBLITE, 1), one(STONE, 4)),
    block(wm::ITEM_VORBLITE_ANCHOR_0, "Vorblite Anchor", wm::T_VORBLITE_ANCHOR_0, one(VORBLITE, 2), one(STONE, 4)),
    block(wm::ITEM_VORBLITE_BOX, "Vorblite Box", wm::T_VORBLITE_BOX, one(VORBLITE, 1), one(STONE, 8)),
    item(wm::ITEM_VORBLITE_PEARL, "Vorblite Pearl", wm::PATH_VORBLITE_PEARL, one(VORBLITE, 1), one(IRON, 4)),
    item(wm::ITEM_LIGHTER, "Lighter", wm::PATH_LIGHTER, one(IRON, 5), one(COAL, 5)),
    block(wm::ITEM_DYNAMITE, "Dynamite", wm::T_DYNAMITE, one(SAND, 5)),
    item(wm::ITEM_ZOU, "Zevrick of Undying", wm::PATH_ZOU, one(GOLD, 5)),
    item(wm::ITEM_SPYGLASS, "Spyglass", wm::PATH_SPYGLASS, one(GOLD, 5), one(IRON, 5)),
    item(wm::ITEM_GOLDEN_CAKE, "Golden Cake Slice", wm::PATH_GOLDEN_CAKE, one(CAKE, 1), one(GOLD, 5)),
    item(wm::ITEM_GOLDENBERRY, "Golden Berry", wm::PATH_GOLDENBERRY, one(BERRY, 1), one(GOLD, 5)),
}};

std::vector<RecipeRow> _build_recipes_from_world(bool world_present) {
  // The caller gets its own vector, so reordering or trimming it leaves RECIPES untouched. The
  // labels in the copied rows are views of string literals and stay valid.
  if (!world_present) return {};
  return {RECIPES.begin(), RECIPES.end()};
}

}  // namespace game::items
