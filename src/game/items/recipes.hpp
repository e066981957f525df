// The crafting recipes: 29 rows, in the order of the crafting panel's buttons. Each craft makes one unit of
// its output and costs one to three kinds of item, taken in the listed order.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/world_model/tiles.hpp"

namespace game::items {

// `count` units of one item, or of any mix of up to four variants (`any_of`).
struct RecipeCost {
  std::array<int, 4> ids{};
  int id_count = 0;
  bool any_of = false;
  int count = 0;
};

struct RecipeRow {
  int id_out = 0;
  std::string_view label;
  std::array<RecipeCost, 3> cost{};
  int cost_count = 0;
  int atlas_src = 0;
  world_model::AtlasCoords atlas_ac{-1, -1};  // the output's tile when it is a block, else (-1, -1)
  world_model::AtlasCoords tile_ac{-1, -1};   // the same value
  std::string_view icon_path;                 // only in rows whose output has no tile
};

inline constexpr int RECIPE_COUNT = 29;
extern const std::array<RecipeRow, RECIPE_COUNT> RECIPES;

// The table as the panel keeps it; empty without a world object.
std::vector<RecipeRow> _build_recipes_from_world(bool world_present);

}  // namespace game::items
