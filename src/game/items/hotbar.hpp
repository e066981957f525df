// The hotbar: the seven carried item slots at the bottom of the screen, the selection, the icon and name
// registries every panel draws with, and its drawing and desktop placement.
#pragma once
#include "game/interaction/selected_item.hpp"
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/record.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/widget.hpp"
#include "game/player/carried_items.hpp"
#include "game/session/player_save.hpp"
#include "game/items/item_icons.hpp"
#include "game/items/item_slot.hpp"
#include "game/world_model/items.hpp"

namespace game::items {

// What the hotbar asks of the world; the world fills in what it offers, an unset call is skipped.
struct HotbarHooks {
  std::function<void()> reset_local_mine_progress;        // cli_reset_local_mine_progress
  std::function<void(bool on)> toggle_spyglass;           // cli_toggle_spyglass
  std::function<void()> toggle_inventory;                 // the inventory's toggle_visible
  // srv_request_drop(item_id, count, world position, meta); unset: nothing can be dropped and the item stays.
  std::function<void(int64_t id, int count, eng::Vec2 pos, const eng::Record& meta)> request_drop;
  // How many units of a slot's item the placements on their way still count on to pay for them; unset: none.
  std::function<int(int slot_index, int64_t item)> promised;
};

// A removal's result: id 0 and count 0 when nothing was removed.
struct Taken {
  int64_t id = 0;
  int count = 0;
  eng::Record meta = eng::Record::object();
};

class Hotbar final : public eng::Widget,
                     public SaveSlots,
                     public interaction::SelectedItemSource,
                     public CarriedItems {
 public:
  static constexpr int SLOT_COUNT = 7;
  static constexpr int VISUAL_SLOTS = 8;
  static constexpr int INV_BTN_INDEX = 7;
  static constexpr int ITEM_CRAFT = world_model::ITEM_CRAFT;
  static constexpr double WORLD_RETRY_SEC = 0.5;  // how often the start-up looks again for the world object

  Hotbar();
  void enter_tree() override;
  void update(double dt) override;
  void on_input(eng::InputEvent& ev) override;
  void gui_input(eng::InputEvent& ev) override;
  void draw(eng::DrawList& d) override;

  // SaveSlots
  int slot_count() const override { return SLOT_COUNT; }
  std::vector<eng::Record>& slots() override { return slots_; }
  int* selected_slot() override { return &selected; }
  void queue_redraw() override {}
  std::optional<int64_t> stack_cap_for(int64_t id) const override { return _stack_cap_for(id); }
  std::optional<eng::Record> sanitize_slot(const eng::Record& s) const override { return slot_from_file(s); }

  // Adding (the container rules of item_slot.hpp).
  int _stack_cap_for(int64_t id) const;
  eng::Record _sanitize_slot(const eng::Record& slot) const;
  int try_add(int64_t item_id, int amount = 1);
  int add_with_meta(int64_t item_id, int amount = 1, const eng::Record& meta = eng::Record::object());
  int space_for(int64_t item_id, int amount = 1) const;
  bool has_space_for(int64_t item_id, int amount = 1) const;
  int add(int64_t item_id, int amount = 1);

  // Reading and removing.
  int get_selected_item_id() const override;  // 0 when the selected slot is empty
  int consume_selected(int n = 1) override;
  int consume_item_id(int64_t id, int n = 1);
  Taken consume_from_index(int idx, int n = 1);
  Taken consume_selected_exact_id(int64_t expected_id, int n = 1);
  Taken consume_for_place(int64_t item_id, bool require_meta = false,
                          const eng::Record& expect_meta = eng::Record::object());
  Taken consume_one_with_meta();
  Taken drop_one();

  void clear_all() override;
  // Asks the host to drop `count` of an item beside this machine's player, as the drop key does; false when
  // nothing can drop it here (no player, or no way to ask the host), and the caller keeps the items.
  bool request_drop_at_player(int64_t id, int count, const eng::Record& meta);
  void register_item_icon(int64_t item_id, std::shared_ptr<eng::Texture> tex);
  void _ensure_icon_for(int64_t id);
  void rehydrate_icons_from_slots();
  // Registers the icon of every item of the catalogue (the panels draw any item).
  void _sync_icons_from_world();
  // Once the world object exists (asked again every WORLD_RETRY_SEC until then): its icons, and the spyglass
  // re-checked for the slots the player file brought.
  void _wait_for_world_ready();
  // The registered icon of an item, registering it first when missing; null when it has none.
  std::shared_ptr<eng::Texture> icon_for(int64_t id);
  void _ensure_spyglass();
  void _touch_player_save();
  void _set_selected(int i, bool announce = true);
  std::string display_name(int64_t id) const;

  // Drawing geometry in the hotbar's frame; pointer input uses the same cells.
  eng::Rect2 _slot_rect(int i) const;
  std::optional<int> _index_at_pos(eng::Vec2 local) const;
  bool _is_pc() const;
  void _apply_desktop_scaling();
  void _place_bottom_center_desktop();
  // Asks for the status widgets to be laid out over the row: prepared at the next step, measured and placed a
  // frame later, once their pictures have settled; `passes` 2 lays them out once more a frame after that.
  // The world asks again when its local player appears, whose start gives the rows their pictures.
  void request_status_layout(int passes = 1);
  // Finds the three status widgets and scales them; false while one is missing.
  bool _prepare_status_widgets();
  // Places the hearts over slot 0 and hunger and oxygen over the inventory button; false while one is missing.
  bool _layout_status_over_slots();

  int selected = 0;
  std::map<int64_t, std::shared_ptr<eng::Texture>> icon_by_item;
  std::map<int64_t, std::string> name_by_item;
  HotbarHooks hooks;

  // Settings.
  eng::Vec2 slot_size{60, 60};
  double slot_gap = 8;
  int count_font_size = 16;
  int count_outline_size = 4;
  double status_pc_scale = 0.7;
  double desktop_slot_scale = 0.8, desktop_gap_scale = 0.8, desktop_font_scale = 0.8, desktop_status_scale = 0.8;
  double bottom_margin_px = 0;
  double status_margin_y = 6, status_gap_y = 4;
  eng::Vec2 health_visual_offset{0, -90}, hunger_visual_offset{12, -50}, oxygen_visual_offset{12, -90};
  eng::Vec2 health_visual_size_override{}, hunger_visual_size_override{}, oxygen_visual_size_override{};

  // The name hint over the selected slot: its text and the time since it started fading in (none: hidden).
  std::string hint_text;
  std::optional<double> hint_time;
  double hint_alpha() const;
  eng::Vec2 squeeze_scale(int i) const;

 private:
  void slot_written(int i);
  void after_change(bool spyglass_check);
  void drop_from(int idx);
  void _kick_icon_squeeze(int i);
  std::shared_ptr<eng::Font> count_font();

  std::vector<eng::Record> slots_;
  std::array<std::optional<double>, SLOT_COUNT> squeeze_time_{};  // since the squeeze started
  bool written_selected_ = false;
  bool scaled_once_ = false;
  struct Remembered {
    eng::Vec2 slot_size;
    double gap;
    int font, outline;
    double status;
  } remembered_{};
  eng::Vec2i last_view_{};
  // The status layout's passes still to run, and whether the next one has its widgets prepared.
  int status_passes_due_ = 0;
  bool status_prepared_ = false;
  void _step_status_layout();
  ItemIcons& item_icons();
  std::unique_ptr<ItemIcons> item_icons_;
  std::shared_ptr<eng::Font> count_font_;
};

}  // namespace game::items
