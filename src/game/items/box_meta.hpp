// The storage-box record a vorblite box item carries in its meta under "box": its grid and its slots.
#pragma once
#include "engine/core/record.hpp"

namespace game::items {

inline constexpr int BOX_COLS = 8, BOX_ROWS = 4;  // the inventory's grid
inline constexpr int BOX_RECORD_VERSION = 1;
inline constexpr int BOX_SLOT_MAX = 64;  // a box slot holds up to 64 of any item
// Boxes inside boxes, counting the outermost: a box of this many levels can be held, placed, broken and picked
// up, but not put into another box, which would make one level more.
inline constexpr int BOX_NEST_MAX = 5;

// How many levels of boxes a stack is: 0 for any other item, 1 for a box holding no box, and so on; counting
// stops one past BOX_NEST_MAX.
int box_levels(const eng::Record& stack);
// Whether the stack may go into a box's slot without the box passing BOX_NEST_MAX levels.
inline bool fits_into_box(const eng::Record& stack) { return box_levels(stack) < BOX_NEST_MAX; }

// A copy of the slot. For a vorblite box the meta's "box" is brought to the grid: a box without a "slots"
// array becomes a new empty record with a new uuid; otherwise "cols" and "rows" are set to the grid's and the
// slots padded with empty ones or cut, each slot brought to an item of the catalogue and at most 64 of it.
// Any other item is returned unchanged.
eng::Record ensure_for_slot(const eng::Record& slot);

}  // namespace game::items
