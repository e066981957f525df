// Station pins: a map pin above the nearest crafting table, oven and vorblite box within two cells of this
// machine's player; pressing a pin opens that station's panel (a box through the host). The pins change
// nothing in the world.
#pragma once
#include <array>
#include <optional>

#include "engine/ui/widget.hpp"
#include "game/world_model/terrain.hpp"

namespace game::items {

class BoxTable;

enum class PinKind : int { Crafting = 0, Oven = 1, Box = 2 };

class PinsOverlay final : public eng::Widget {
 public:
  static constexpr int NEAR_RADIUS_CELLS = 2;
  static constexpr double PIN_BOX = 36;  // the pin size, 28, plus 8
  static constexpr double PIN_GAP_Y = 20;

  PinsOverlay();
  void update(double dt) override;
  void gui_input(eng::InputEvent& ev) override;
  void draw(eng::DrawList& d) override;
  // Only a pin's box is the overlay's: a press anywhere else reaches what lies beneath.
  bool has_point(eng::Vec2 local) const override;

  BoxTable* table = nullptr;  // the world's, set by the wiring

  // The nearest station of each kind this frame (ties: the leftmost column, then the topmost row).
  std::array<std::optional<world_model::Cell>, 3> targets;
  std::array<bool, 3> hovered{};
  void _scan();
  std::optional<eng::Rect2> _pin_rect(PinKind k) const;
  // Opens the station of the pin under a left press; false when no pin is there.
  bool press_at(eng::Vec2 screen_pos);
  // Which pins lie under the pointer; the pointer is a hand over any of them.
  void _hover_at(eng::Vec2 screen_pos);
};

}  // namespace game::items
