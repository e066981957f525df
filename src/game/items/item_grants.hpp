// Items given to this machine's own player without per-item data (`cli_give_item`, sent by the developer
// console's give): the hotbar takes what fits by its own add rules, the inventory what is left; what neither
// takes is dropped at the player when dropping exists, else it is reported back as found no room.
#pragma once
#include <cstdint>
#include <string>

namespace eng {
class Entity2D;
}

namespace game::items {

class Hotbar;
class InventoryMenu;
class OvenMenu;

// Gives `count` of a known item through `hotbar`, then `inventory` (either may be missing); `me` is this
// machine's player, where a rest is dropped. Returns how many found no room; an unknown item or ITEM_NONE gives
// nothing and returns 0.
int give_without_meta(Hotbar* hotbar, InventoryMenu* inventory, eng::Entity2D* me, int64_t item_id, int count);
// Leave: the inventory's carry and what lies in the oven go back into the hotbar, then the inventory; what
// neither takes is dropped at `me` (nothing is kept aside to be lost with the world screen). The oven is empty
// afterwards.
void keep_held_for_leaving(Hotbar* hotbar, InventoryMenu* inventory, OvenMenu* oven, eng::Entity2D* me);
// The hint for items that found no room.
std::string no_room_text(int64_t item_id, int rest);

}  // namespace game::items
