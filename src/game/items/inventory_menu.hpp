// The inventory: the player's second container of 32 slots (8 columns by 4 rows) beside the hotbar, and the
// panel that shows it, exchanges stacks with the hotbar's selected slot, splits a stack into a carry that
// follows the pointer, and makes a crafting table from 10 logs anywhere.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/record.hpp"
#include "engine/ui/widget.hpp"
#include "game/session/player_save.hpp"
#include "game/items/item_slot.hpp"
#include "game/items/panel_common.hpp"
#include "game/player/death_screen.hpp"

namespace game::items {

class Hotbar;

class InventoryMenu final : public eng::Widget, public SaveSlots, public PanelToggle {
 public:
  static constexpr int COLS = 8, ROWS = 4, SLOT_COUNT = COLS * ROWS;
  static constexpr int CRAFT_COST_LOGS = 10;
  static constexpr eng::Vec2 CRAFT_BUTTON_SIZE{270, 60};
  static constexpr const char* CRAFT_TABLE_TEXT = "Craft Crafting Table  (10 logs of any variant)";

  InventoryMenu();
  void enter_tree() override;
  void update(double dt) override;
  void on_input(eng::InputEvent& ev) override;
  void gui_input(eng::InputEvent& ev) override;
  void draw(eng::DrawList& d) override;

  // SaveSlots
  int slot_count() const override { return SLOT_COUNT; }
  std::vector<eng::Record>& slots() override { return slots_; }
  std::optional<int64_t> stack_cap_for(int64_t id) const override { return _stack_cap_for(id); }
  std::optional<eng::Record> sanitize_slot(const eng::Record& s) const override { return slot_from_file(s); }
  void fold_held_into(std::vector<eng::Record>& hotbar_slots, std::vector<eng::Record>& own_slots) const override;
  // PanelToggle
  bool panel_open() const override { return is_open(); }
  void toggle_visible() override;

  // The container (the add rules of item_slot.hpp over the 32 slots).
  int _stack_cap_for(int64_t id) const;
  eng::Record _sanitize_slot(const eng::Record& slot) const;
  int try_add(int64_t item_id, int amount = 1);
  int add_with_meta(int64_t item_id, int amount = 1, const eng::Record& meta = eng::Record::object());
  int space_for(int64_t item_id, int amount) const;
  int take_item(int64_t item_id, int amount = 1);
  int _count_in_inventory(int64_t item_id) const;
  void clear_all();
  void _touch_player_save();
  bool is_open() const { return visible; }

  // The panel's actions, also reached by the pointer.
  void _swap_with_hotbar(int i);    // left button on slot i
  void _carry_click(int i);         // right button on slot i
  bool _attempt_craft_table();      // the craft button; true when a table was made
  int _count_total(int64_t id) const;
  int _count_total_any_of(const std::vector<int64_t>& ids) const;
  // Gives the carry back, hotbar first; what neither container takes is dropped at the player through the
  // hotbar's drop request, or stays carried while nothing can drop it.
  void _return_carry();

  // Geometry, in the panel's frame (the whole view).
  eng::Rect2 _panel_rect() const;
  eng::Rect2 _slot_rect(int i) const;
  eng::Rect2 _craft_button_rect() const;
  std::optional<int> _slot_at(eng::Vec2 local) const;
  double scale() const;

  eng::Record carry;  // {"id", "count"}; id 0 when nothing is carried
  int hover = -1;
  bool hover_craft = false;
  eng::Vec2 pointer;
  BoxPanelHooks box_panel;

  // Settings.
  eng::Vec2 slot_size{60, 60};
  eng::Vec2 slot_gap{8, 8};
  eng::Vec2 panel_pad{12, 12};
  eng::Color bg_color{0, 0, 0, 0.65f};
  eng::Color panel_outline{1, 1, 1, 0.25f};
  eng::Color slot_fill{0.1f, 0.1f, 0.1f, 0.85f};
  eng::Color slot_outline{1, 1, 1, 0.45f};
  eng::Color carry_tint{1, 1, 1, 0.95f};
  int count_font_size = 16;
  int count_outline_size = 4;

 private:
  Hotbar* hotbar() const;
  void after_change();
  void open();
  void close();
  std::vector<eng::Record> slots_;
};

// The four log variants, in the order their units are taken.
const std::vector<int64_t>& log_variants();

}  // namespace game::items
