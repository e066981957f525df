// Input of one instance: named actions with key and mouse bindings, held state, presses stamped with the
// frame and fixed step they belong to, and dispatch of each event through the tree.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/input/input_event.hpp"

namespace eng {

class Context;

// A key binds by its meaning (the key code the layout gives it) or by its place on the keyboard (its scan code).
struct InputBinding {
  enum class Kind { Key, PhysicalKey, Mouse } kind = Kind::Key;
  int32_t keycode = 0;  // Key: a key code; PhysicalKey: a scan code
  MouseButton button = MouseButton::None;
  static InputBinding key(int32_t k) { return {Kind::Key, k, MouseButton::None}; }
  static InputBinding physical_key(int32_t scancode) { return {Kind::PhysicalKey, scancode, MouseButton::None}; }
  static InputBinding mouse(MouseButton b) { return {Kind::Mouse, 0, b}; }
  bool operator==(const InputBinding&) const = default;
};

// The pointer's shape over the window.
enum class CursorShape { Arrow, PointingHand };

class Input {
 public:
  explicit Input(Context& ctx);

  // Actions.
  void add_action(std::string name);
  bool has_action(std::string_view name) const;
  void bind(std::string_view action, InputBinding b);  // adds the action when missing
  void clear_bindings(std::string_view action);
  bool is_action_pressed(std::string_view action) const;
  // In a fixed step: true only in the first fixed step after the press. Elsewhere: only in the press's frame.
  bool is_action_just_pressed(std::string_view action) const;
  bool is_action_just_released(std::string_view action) const;
  float action_strength(std::string_view action) const;
  float axis(std::string_view negative, std::string_view positive) const;
  void action_press(std::string_view action, float strength = 1);
  void action_release(std::string_view action);
  // A key or button press (not an echo) of one of the action's bindings, or an action event of that name.
  bool event_is_action(const InputEvent& ev, std::string_view action) const;

  // Raw state.
  bool is_key_pressed(int32_t keycode) const { return keys_.count(keycode) > 0; }
  bool is_physical_key_pressed(int32_t scancode) const { return physical_keys_.count(scancode) > 0; }
  bool is_mouse_button_pressed(MouseButton b) const;
  Vec2 mouse_position() const { return mouse_; }
  void set_mouse_visible(bool on);
  bool mouse_visible() const { return mouse_visible_; }
  // The pointer's shape; widgets set it through gui_point_hand as the pointer moves over what they offer to press.
  void set_cursor_shape(CursorShape shape);
  CursorShape cursor_shape() const { return cursor_shape_; }

  // Events wait in a queue and are dispatched in the next input phase, in order.
  void inject(InputEvent ev);
  // Set by the window layer: the window's close button (WindowCloseRequest to every node, then quit).
  void inject_close_request() { close_requested_ = true; }

  // Set by the window layer: pulls the platform's events into the queue at the start of the input phase.
  void set_event_source(std::function<void()> pump) { pump_ = std::move(pump); }
  void set_mouse_visibility_hook(std::function<void(bool)> fn) { mouse_hook_ = std::move(fn); }
  void set_cursor_shape_hook(std::function<void(CursorShape)> fn) { cursor_hook_ = std::move(fn); }
  // Set by the widget layer: runs between on_input and on_unhandled_input.
  void set_gui_dispatch(std::function<void(InputEvent&)> fn) { gui_ = std::move(fn); }

  // The input phase of the frame.
  void flush();

 private:
  struct ActionState {
    std::vector<InputBinding> bindings;
    bool pressed = false;
    float strength = 0;
    uint64_t press_frame = UINT64_MAX, press_tick = UINT64_MAX;
    uint64_t release_frame = UINT64_MAX, release_tick = UINT64_MAX;
  };
  ActionState* find(std::string_view action);
  const ActionState* find(std::string_view action) const;
  void set_action(ActionState& a, bool down, float strength);
  bool binding_held(const InputBinding& b) const;
  void apply(const InputEvent& ev);
  void dispatch(InputEvent& ev);
  bool stamped_now(uint64_t frame, uint64_t tick) const;

  Context& ctx_;
  std::map<std::string, ActionState, std::less<>> actions_;
  std::unordered_set<int32_t> keys_;
  std::unordered_set<int32_t> physical_keys_;
  uint32_t mouse_buttons_ = 0;
  Vec2 mouse_;
  bool mouse_visible_ = true;
  CursorShape cursor_shape_ = CursorShape::Arrow;
  bool close_requested_ = false;
  std::deque<InputEvent> queue_;
  std::function<void()> pump_;
  std::function<void(bool)> mouse_hook_;
  std::function<void(CursorShape)> cursor_hook_;
  std::function<void(InputEvent&)> gui_;
};

}  // namespace eng
