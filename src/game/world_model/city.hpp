// Vorble City's buildings and bushes: the constants, the colour table and the window grid.
#pragma once
#include <array>
#include <optional>

#include "engine/core/rng.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/tiles.hpp"

namespace world_model {

inline constexpr double VORBLECITY_BUILDING_BASE_PROB = 0.42;
inline constexpr int VORBLECITY_BUILDING_MIN_SPACING = 4;
inline constexpr int VORBLECITY_BUILDING_W_MIN = 3, VORBLECITY_BUILDING_W_MAX = 9;
inline constexpr int VORBLECITY_BUILDING_H_MIN = 6, VORBLECITY_BUILDING_H_MAX = 22;
inline constexpr int VORBLECITY_WINDOW_MARGIN = 1;
inline constexpr int GRID_STEP = 2;
inline constexpr double VORBLECITY_PLAIN_BUSH_BASE_PROB = 0.1;
inline constexpr int VORBLECITY_PLAIN_BUSH_MIN_SPACING = 9;
inline constexpr double VORBLECITY_VORBLE_BUSH_BASE_PROB = 0.08;
inline constexpr int VORBLECITY_VORBLE_BUSH_MIN_SPACING = 9;
// The scan leaves two columns at each chunk edge; columns of a slope step above this are skipped.
inline constexpr int VORBLECITY_EDGE_COLUMNS = 2;
inline constexpr int VORBLECITY_MAX_STEP = 1;
inline constexpr int VORBLECITY_NOTHING_WRITTEN = 1000000;
inline constexpr int VORBLECITY_NEVER = -1000000;

struct ConcreteDef {
  int item;
  int alt;
};
// In draw order.
inline constexpr std::array<ConcreteDef, 7> VORBLECITY_CONCRETES{{
    {ITEM_BLUE_CONCRETE, ALT_BLUE_CONCRETE},
    {ITEM_YELLOW_CONCRETE, ALT_YELLOW_CONCRETE},
    {ITEM_PURPLE_CONCRETE, ALT_PURPLE_CONCRETE},
    {ITEM_RED_CONCRETE, ALT_RED_CONCRETE},
    {ITEM_GREEN_CONCRETE, ALT_GREEN_CONCRETE},
    {ITEM_BROWN_CONCRETE, ALT_BROWN_CONCRETE},
    {ITEM_WHITE_CONCRETE, ALT_WHITE_CONCRETE},
}};

int _rand_concrete_item(eng::Rng& rng);  // one draw over the colour table
int _alt_for_item(int item);             // 0 for anything but concrete and the window
// Whether the building cell at (dx, dy) of a w × h building is a window rather than concrete.
bool vorblecity_is_window(int dx, int dy, int w, int h);

}  // namespace world_model
