// The give without meta on the taker's machine.
#include "game/items/item_grants.hpp"

#include "engine/render/entity2d.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/items/oven_menu.hpp"
#include "game/world_model/items.hpp"

namespace game::items {

std::string no_room_text(int64_t item_id, int rest) {
  const world_model::ItemDef* d = world_model::item_def(int(item_id));
  return "No room for " + std::to_string(rest) + " " + std::string(d ? d->name : "items") +
         " in the hotbar or the inventory";
}

int give_without_meta(Hotbar* hotbar, InventoryMenu* inventory, eng::Entity2D* me, int64_t item_id, int count) {
  // The call arrives from the network: only items of the table reach the hotbar's look-ups.
  if (item_id == world_model::ITEM_NONE || !world_model::item_def(int(item_id)) || count <= 0) return 0;
  int rest = hotbar ? hotbar->add(item_id, count) : count;
  if (rest > 0 && inventory) rest = inventory->try_add(item_id, rest);
  if (rest <= 0) return 0;
  // What neither can take is dropped at the player, as any grant's rest is, once dropping exists.
  if (hotbar && hotbar->hooks.request_drop && me) {
    hotbar->hooks.request_drop(item_id, rest, me->global_position(), eng::Record::object());
    return 0;
  }
  return rest;
}

void keep_held_for_leaving(Hotbar* hotbar, InventoryMenu* inventory, OvenMenu* oven, eng::Entity2D* me) {
  if (inventory) inventory->_return_carry();
  if (!oven) return;
  // Folding the oven into the player file alone would lose whatever the slots have no room for.
  for (eng::Record* s : {&oven->slot_input, &oven->slot_fuel, &oven->slot_out}) {
    if (!slot_empty(*s)) give_without_meta(hotbar, inventory, me, slot_id(*s), int(slot_count(*s)));
    *s = empty_stack();
  }
}

}  // namespace game::items
