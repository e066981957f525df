// What the player object uses of the hotbar (the node in role "hotbar"): the selected item, using some of it
// up, and emptying every carried container at a respawn.
#pragma once
#include "engine/scene/scene_tree.hpp"

namespace game {

class CarriedItems {
 public:
  virtual ~CarriedItems() = default;
  virtual int get_selected_item_id() const = 0;  // 0 for an empty slot
  // Removes up to n from the selected slot; the number removed (0 for an empty slot).
  virtual int consume_selected(int n = 1) = 0;
  // Empties the hotbar and, through its own operation, the inventory, and asks for a player-file save.
  virtual void clear_all() = 0;
};

// None when no node holds the role or that node is not a hotbar.
inline CarriedItems* carried_items(eng::SceneTree& tree) {
  return dynamic_cast<CarriedItems*>(tree.first_in_role("hotbar"));
}

}  // namespace game
