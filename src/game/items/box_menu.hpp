// The storage-box panel: the 32 slots of one placed box, shown from the host's answers, and the moves between
// the box, the hotbar and the inventory. Items that go into the box leave this machine's slots at once and
// travel to the host, which stores what fits and sends back the rest; items that come out arrive when the host
// sends them. The panel shows only what the host reports, so no click can make or lose an item.
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/record.hpp"
#include "engine/ui/widget.hpp"
#include "game/items/box_table.hpp"
#include "game/player/death_screen.hpp"

namespace game::items {

class Hotbar;
class InventoryMenu;

class VorbliteBoxMenu final : public eng::Widget {
 public:
  static constexpr double REFRESH_SEC = 1.0;  // while shown, the host's contents are asked for this often

  VorbliteBoxMenu();
  void enter_tree() override;
  void update(double dt) override;
  void on_input(eng::InputEvent& ev) override;
  void gui_input(eng::InputEvent& ev) override;
  void draw(eng::DrawList& d) override;
  // While shown, the panel and its close button; a press anywhere else reaches what lies beneath.
  bool has_point(eng::Vec2 local) const override;

  BoxTable* table = nullptr;  // the world's, set by the wiring
  // Whether a placement on its way still counts on this hotbar slot's item to pay for it; unset: none does.
  std::function<bool(int slot_index, int64_t item)> slot_promised;

  // The host's answers.
  void open_for_world(world_model::Cell c, const eng::Record& snapshot);
  void _on_box_slot(world_model::Cell c, int idx, const eng::Record& stack, int64_t new_rev);
  void _on_box_snapshot(world_model::Cell c, const eng::Record& snapshot);
  void _on_box_return(world_model::Cell c, const eng::Record& stack, BoxDest dest);

  bool is_open() const { return visible; }
  void _commit_and_close();
  // The carry goes back to the player (the hotbar, then the inventory), else drops at the player, else back
  // into the box. At closing, at Leave and at death.
  void _return_carry();
  // Asks the host to open the box at the cell; its answer opens the panel.
  void request_open(world_model::Cell c);
  std::string current_box_id() const { return _box_uuid; }
  std::optional<world_model::Cell> _nearest_vorblite_box_cell() const;

  // The moves, by box slot.
  void _swap_with_hotbar_from_box(int idx);  // left
  void _quick_move_to_player(int idx);       // shift and left
  void _quick_move_one_to_player(int idx);   // shift and right
  void _click_slot(int idx);                 // right: the carry

  eng::Rect2 _panel_rect() const;
  eng::Rect2 _slot_rect(int i) const;
  eng::Rect2 _close_rect() const;
  std::optional<int> _slot_at(eng::Vec2 p) const;
  // The slot and the close button under the pointer; the pointer is a hand over them.
  void _hover_at(eng::Vec2 p);

  world_model::Cell cell{0, 0};
  bool has_world_box = false;
  eng::Record box;  // the host's contents as last reported
  int64_t _box_rev = 0;
  std::string _box_uuid;
  eng::Record _carry;
  int hover = -1;
  bool hover_close = false;
  eng::Vec2 pointer;
  int close_radius_cells = 2;

 private:
  Hotbar* hotbar() const;
  InventoryMenu* inventory() const;
  void _ensure_grid_size();
  const eng::Record& slot_at(int idx) const;
  // The room the player's slots have for an item, less what is already on its way here.
  int _player_room(int64_t id) const;
  // The requests that go to the host; each is settled by its one answer, in the order they went.
  void _send_put(int idx, const eng::Record& stack, BoxDest dest);
  void _send_swap(int idx, const eng::Record& expect, const eng::Record& stack, BoxDest dest);
  void _send_take(int idx, int64_t id, int64_t count, BoxDest dest, int room_held);
  // Gives a stack to the player: the hotbar, then the inventory; returns what neither took.
  int _player_try_add(int64_t id, int amount, const eng::Record& meta);
  // What this machine cannot hold goes to the ground, or back into the box.
  void _give_or_put_back(const eng::Record& stack);
  void _take(int idx, int64_t count, BoxDest dest);
  double refresh_left_ = 0;
  struct Pending {
    int64_t id = 0;
    int room_held = 0;  // room in the player's slots kept for what this request brings
  };
  std::deque<Pending> pending_;  // requests sent and not yet answered, oldest first
};

}  // namespace game::items
