// What the world asks of the node in role "hotbar": the id of the selected item.
#pragma once
#include "engine/scene/scene_tree.hpp"
#include "game/world_model/items.hpp"

namespace game::interaction {

// The hotbar implements this; a hotbar that does not, or none at all, reads as no item.
class SelectedItemSource {
 public:
  virtual ~SelectedItemSource() = default;
  virtual int get_selected_item_id() const = 0;
};

inline int selected_item_id(const eng::SceneTree& tree) {
  if (const auto* s = dynamic_cast<const SelectedItemSource*>(tree.first_in_role("hotbar")))
    return s->get_selected_item_id();
  return world_model::ITEM_NONE;
}

}  // namespace game::interaction
