// The touch stick of phones: a horizontal bar with a knob that one finger drags, pressing and releasing the
// named actions "left", "right" and "ui_run" that the keyboard drives, so the player's step reads it as keys.
#pragma once
#include <string_view>

#include "engine/core/types.hpp"
#include "engine/ui/widget.hpp"

namespace game {

class VirtualStick final : public eng::Widget {
 public:
  static constexpr const char* NODE_NAME = "VirtualStick";
  static constexpr int NO_POINTER = -1;
  static constexpr int MOUSE_POINTER = -42;
  static constexpr int SEMICIRCLE_STEPS = 32;

  VirtualStick();

  // Settings.
  double radius = 148.0;
  double bar_thickness_ratio = 0.35;
  double bar_alpha = 0.22;
  double knob_alpha = 0.55;
  double knob_radius = 48.0;
  bool horizontal_only = true;
  bool floating = false;
  double deadzone = 0.12;
  double run_threshold = 0.9;
  bool tap_must_be_on_bar = true;
  eng::Color tap_highlight_color{0.4f, 0.8f, 1.0f, 0.28f};
  bool show_tap_highlight = true;
  double outline_thickness_px = 2.0;
  eng::Color outline_color{0, 0, 0, 0.45f};

  // State.
  eng::Vec2 _center;
  eng::Vec2 _offset;
  bool _active = false;
  int _pointer_id = NO_POINTER;
  bool _pressing_on_bar = false;
  bool _pressed_left = false, _pressed_right = false, _pressed_run = false;

  void ready() override;
  void exit_tree() override;
  void update(double dt) override;
  void gui_input(eng::InputEvent& ev) override;
  void draw(eng::DrawList& d) override;
  bool has_point(eng::Vec2 local) const override;

  double _bar_half_height() const;
  bool _is_point_on_bar(eng::Vec2 local) const;
  // Fits the size to the bar, keeping the stick's centre where it was.
  void _update_hitbox_to_bar();
  void _update_offset_from_local(eng::Vec2 local);
  void _snap_knob_to_tap(eng::Vec2 local) { _update_offset_from_local(local); }
  void _emit_actions();
  void _reset_actions();
  void release();

 private:
  void _press_action(std::string_view action, bool down);
  void capsule(eng::DrawList& d, double half_height, eng::Color c) const;
  void _draw_semicircle(eng::DrawList& d, eng::Vec2 centre, double r, double from_deg, double to_deg,
                        eng::Color c) const;
  eng::Vec2 laid_out_size_;
};

// Presses or releases a named action the way the keyboard does: as an action event, so that handlers that
// react to the event (build mode's toggle) see it too.
void press_named_action(eng::Context& ctx, std::string_view action, bool down);

}  // namespace game
