// The oven panel: three slots (input, fuel, output) that belong to the panel rather than to an oven block,
// cooking every frame whether shown or not, and shown only beside an oven tile.
#pragma once
#include <array>
#include <cstdint>

#include "engine/core/record.hpp"
#include "engine/ui/widget.hpp"
#include "game/items/panel_common.hpp"
#include "game/player/death_screen.hpp"

namespace game::items {

class Hotbar;

struct SmeltRow {
  int input, product;
};
struct FuelRow {
  int fuel;
  double seconds;
};

class OvenMenu final : public eng::Widget, public PanelToggle {
 public:
  static constexpr double COOK_TIME = 5.0;
  static constexpr double FUEL_BAR_FULL_SEC = 10.0;
  static constexpr world_model::AtlasCoords OVEN_AC{3, 2};
  static const std::array<SmeltRow, 2> RECIPES;
  static const std::array<FuelRow, 6> FUEL_TIME;
  static constexpr const char* TITLE = "OVEN-O-TRON";

  OvenMenu();
  void enter_tree() override;
  void update(double dt) override;
  void on_input(eng::InputEvent& ev) override;
  void gui_input(eng::InputEvent& ev) override;
  void draw(eng::DrawList& d) override;

  bool panel_open() const override { return is_open(); }
  void toggle_visible() override;
  bool is_open() const { return visible; }

  // The cooking of one frame; runs whether the panel is shown or not.
  void cook(double dt);
  bool _is_near_oven();
  bool _try_consume_one_fuel();
  bool _output_accepts(int product) const;
  static int product_of(int64_t input);  // 0 when it does not smelt
  static double fuel_seconds(int64_t id);  // 0 when it is no fuel
  enum class OvenSlot { Input, Fuel };
  void _swap_with_hotbar_for(OvenSlot which);
  void _click_output_slot();

  // Geometry, in the panel's frame (the whole view).
  eng::Rect2 input_rect() const;
  eng::Rect2 fuel_rect() const;
  eng::Rect2 output_rect() const;
  eng::Rect2 close_rect() const;
  eng::Rect2 background_rect() const;
  double scale() const;

  eng::Record slot_input, slot_fuel, slot_out;  // {"id", "count"} each
  double cook_progress = 0;
  double fuel_time_left = 0;
  int active_recipe_out = 0;
  BoxPanelHooks box_panel;

  eng::Vec2 slot_size{60, 60};
  eng::Vec2 slot_gap{16, 18};
  eng::Vec2 margin{12, 12};
  int count_font_size = 16, count_outline_size = 4, title_font_size = 24;

 private:
  Hotbar* hotbar() const;
  int hover_ = -1;  // 0 input, 1 fuel, 2 output, 3 close
};

}  // namespace game::items
