// The crafting panel, shown beside a crafting table: the recipes as buttons, six to a page, each dimmed while
// the price is not carried; a click crafts one unit, taking the price from the inventory and the hotbar and
// giving the product hotbar first, and gives everything back when anything fails.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/widget.hpp"
#include "game/items/panel_common.hpp"
#include "game/items/recipes.hpp"
#include "game/player/death_screen.hpp"

namespace game::items {

class Hotbar;
class InventoryMenu;

class CraftingMenu final : public eng::Widget, public PanelToggle {
 public:
  static constexpr world_model::AtlasCoords CRAFT_AC{0, 2};
  static constexpr int RECIPES_PER_PAGE = 6;
  static constexpr eng::Vec2 PANEL_PAD{12, 12};
  static constexpr double PANEL_W = 320;
  static constexpr eng::Vec2 BTN_SIZE{270, 60};
  static constexpr double BTN_GAP_Y = 10, NAV_H = 36;
  static constexpr eng::Vec2 NAV_BTN_SIZE{84, 28};
  static constexpr eng::Vec2 CLOSE_SIZE{28, 28};
  static constexpr eng::Vec2 CLOSE_GAP{10, 0};

  CraftingMenu();
  void enter_tree() override;
  void update(double dt) override;
  void on_input(eng::InputEvent& ev) override;
  void gui_input(eng::InputEvent& ev) override;
  void draw(eng::DrawList& d) override;

  bool panel_open() const override { return is_open(); }
  void toggle_visible() override;
  bool is_open() const { return visible; }

  bool _is_near_crafting_table();
  void _ensure_recipes_built();
  int page_count() const;
  int _count_total(int64_t id) const;
  bool is_craftable(const RecipeRow& row) const;
  // Crafts one unit; true when the product was made.
  bool _attempt_craft(const RecipeRow& row);
  std::string _cost_string(const RecipeRow& row) const;
  std::string _item_name(int64_t id, int count) const;

  // Geometry, in the panel's frame (the whole view).
  eng::Rect2 _panel_rect() const;
  eng::Rect2 _button_rect(int li) const;
  eng::Rect2 _close_rect() const;
  eng::Rect2 _prev_rect() const;
  eng::Rect2 _next_rect() const;
  int buttons_on_page() const;
  double scale() const;

  std::vector<RecipeRow> RECIPES;
  int _page = 0;
  int _hover_idx = -1;
  BoxPanelHooks box_panel;

 private:
  Hotbar* hotbar() const;
  InventoryMenu* inventory() const;
};

}  // namespace game::items
