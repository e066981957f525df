// Action state, press stamps and the per-event dispatch through the tree.
#include "engine/input/input.hpp"

#include <algorithm>

#include "engine/core/context.hpp"

namespace eng {

// Keeps the state of named actions, keys and mouse buttons, and passes queued events on to the
// scene tree. flush() takes events in order and runs apply() before dispatch(), so a node handling
// an event already sees its effect on the held state. Presses and releases from bindings, action
// events and direct calls all meet in set_action(), which stamps each change with a frame and a
// tick; the just-pressed and just-released queries compare those stamps with the tree's counters.
Input::Input(Context& ctx) : ctx_(ctx) {}

// An action that already exists keeps its bindings and state.
void Input::add_action(std::string name) { actions_.try_emplace(std::move(name)); }

bool Input::has_action(std::string_view name) const { return find(name) != nullptr; }

Input::ActionState* Input::find(std::string_view action) {
  auto it = actions_.find(action);
  return it == actions_.end() ? nullptr : &it->second;
}

const Input::ActionState* Input::find(std::string_view action) const {
  auto it = actions_.find(action);
  return it == actions_.end() ? nullptr : &it->second;
}

void Input::bind(std::string_view action, InputBinding b) {
  // Creates the action if it is missing; binding the same input twice leaves one entry.
  auto& a = actions_[std::string(action)];
  if (std::find(a.bindings.begin(), a.bindings.end(), b) == a.bindings.end()) a.bindings.push_back(b);
}

void Input::clear_bindings(std::string_view action) {
  if (ActionState* a = find(action)) a->bindings.clear();
}

// A press in the input phase belongs to the next fixed step (the tick counter is bumped as a step starts)
// and to this frame's update.
void Input::set_action(ActionState& a, bool down, float strength) {
  const SceneTree& t = ctx_.tree();
  if (down) {
    // Strength follows every press, but the stamps are set only on the change from up to down, so
    // a repeated press does not count as a new one.
    a.strength = strength;
    if (a.pressed) return;
    a.pressed = true;
    a.press_frame = t.process_frame();
    // With the counter at 41 the stamp is 42, which matches while step 42 runs.
    a.press_tick = t.physics_tick() + 1;
  } else {
    if (!a.pressed) return;
    a.pressed = false;
    a.strength = 0;
    a.release_frame = t.process_frame();
    a.release_tick = t.physics_tick() + 1;
  }
}

bool Input::stamped_now(uint64_t frame, uint64_t tick) const {
  const SceneTree& t = ctx_.tree();
  // Inside a fixed step the tick decides, so if a frame runs several steps, only the stamped one
  // sees the change. Elsewhere the frame number decides.
  return t.in_fixed_step() ? tick == t.physics_tick() : frame == t.process_frame();
}

bool Input::is_action_pressed(std::string_view action) const {
  const ActionState* a = find(action);
  return a && a->pressed;
}

bool Input::is_action_just_pressed(std::string_view action) const {
  const ActionState* a = find(action);
  // The held flag is not consulted, so a press and release within one frame still counts as just
  // pressed.
  return a && stamped_now(a->press_frame, a->press_tick);
}

bool Input::is_action_just_released(std::string_view action) const {
  const ActionState* a = find(action);
  return a && stamped_now(a->release_frame, a->release_tick);
}

float Input::action_strength(std::string_view action) const {
  const ActionState* a = find(action);
  return a && a->pressed ? a->strength : 0.f;
}

float Input::axis(std::string_view negative, std::string_view positive) const {
  // Both sides held at equal strength cancel to 0.
  return action_strength(positive) - action_strength(negative);
}

void Input::action_press(std::string_view action, float strength) {
  // Creates an unknown action, whereas action_release() ignores one.
  ActionState& a = actions_[std::string(action)];
  set_action(a, true, strength);
}

void Input::action_release(std::string_view action) {
  if (ActionState* a = find(action)) set_action(*a, false, 0);
}

bool Input::is_mouse_button_pressed(MouseButton b) const {
  return (mouse_buttons_ & (1u << unsigned(b))) != 0;
}

void Input::set_mouse_visible(bool on) {
  mouse_visible_ = on;
  if (mouse_hook_) mouse_hook_(on);
}

void Input::set_cursor_shape(CursorShape shape) {
  // The hook runs only on a real change, unlike the mouse visibility hook, which runs on every
  // call.
  if (shape == cursor_shape_) return;
  cursor_shape_ = shape;
  if (cursor_hook_) cursor_hook_(shape);
}

bool Input::binding_held(const InputBinding& b) const {
  switch (b.kind) {
    case InputBinding::Kind::Key: return is_key_pressed(b.keycode);
    case InputBinding::Kind::PhysicalKey: return is_physical_key_pressed(b.keycode);
    case InputBinding::Kind::Mouse: return is_mouse_button_pressed(b.button);
  }
  return false;
}

bool Input::event_is_action(const InputEvent& ev, std::string_view action) const {
  // An action event names its action directly, so bindings play no part.
  if (ev.kind == InputEvent::Kind::Action) return ev.action == action;
  const ActionState* a = find(action);
  if (!a) return false;
  for (const InputBinding& b : a->bindings) {
    // Code 0 never matches, so an event without a keycode cannot trigger a binding left at 0.
    if (b.kind == InputBinding::Kind::Key && ev.kind == InputEvent::Kind::Key && ev.keycode == b.keycode &&
        ev.keycode != 0)
      return true;
    if (b.kind == InputBinding::Kind::PhysicalKey && ev.kind == InputEvent::Kind::Key && ev.scancode == b.keycode &&
        ev.scancode != 0)
      return true;
    if (b.kind == InputBinding::Kind::Mouse && ev.kind == InputEvent::Kind::MouseButton && ev.button == b.button)
      return true;
  }
  return false;
}

void Input::inject(InputEvent ev) { queue_.push_back(std::move(ev)); }

// Updates the held state and the actions bound to what changed; echoes change nothing.
void Input::apply(const InputEvent& ev) {
  using K = InputEvent::Kind;
  if (ev.kind == K::MouseButton || ev.kind == K::MouseMotion) mouse_ = ev.position;
  if (ev.kind == K::Action) {
    if (ev.pressed)
      action_press(ev.action, ev.strength);
    else
      action_release(ev.action);
    // Action events leave the held keys and buttons alone and skip the binding scan below.
    return;
  }
  if (ev.echo) return;
  if (ev.kind == K::Key && (ev.keycode != 0 || ev.scancode != 0)) {
    auto hold = [&](std::unordered_set<int32_t>& held, int32_t code) {
      if (code == 0) return;
      if (ev.pressed)
        held.insert(code);
      else
        held.erase(code);
    };
    // Both codes are recorded because a binding may refer to either one.
    hold(keys_, ev.keycode);
    hold(physical_keys_, ev.scancode);
  } else if (ev.kind == K::MouseButton) {
    uint32_t bit = 1u << unsigned(ev.button);
    mouse_buttons_ = ev.pressed ? (mouse_buttons_ | bit) : (mouse_buttons_ & ~bit);
  } else {
    return;
  }
  for (auto& [name, a] : actions_) {
    if (!event_is_action(ev, name)) continue;
    if (ev.pressed) {
      set_action(a, true, 1);
    } else {
      // An action with several bindings stays down until the last one is let go: with two keys
      // bound and both held, releasing one changes nothing. The held sets were updated above, so
      // the key just released no longer counts.
      bool still = std::any_of(a.bindings.begin(), a.bindings.end(), [&](const InputBinding& b) { return binding_held(b); });
      if (!still) set_action(a, false, 0);
    }
  }
}

void Input::dispatch(InputEvent& ev) {
  // References are collected up front because handlers may remove or destroy nodes; each one is
  // resolved and checked again just before its call.
  std::vector<NodeRef<Node>> order;
  for (Node* n : ctx_.tree().all_nodes()) order.push_back(n->ref());
  // Nodes are visited in the reverse of the tree's listing, and the first to accept the event ends
  // the whole dispatch.
  for (auto it = order.rbegin(); it != order.rend() && !ev.accepted; ++it)
    if (Node* n = it->get(); n && n->is_inside_tree()) n->on_input(ev);
  // The GUI hook comes between the two passes, so on_unhandled_input() sees only what neither
  // on_input() nor the GUI accepted.
  if (!ev.accepted && gui_) gui_(ev);
  for (auto it = order.rbegin(); it != order.rend() && !ev.accepted; ++it)
    if (Node* n = it->get(); n && n->is_inside_tree()) n->on_unhandled_input(ev);
}

void Input::flush() {
  if (pump_) pump_();
  // Events injected while dispatching wait for the next frame.
  size_t count = queue_.size();
  // The empty check covers a handler that drains the queue itself, for example by calling flush()
  // again.
  for (size_t i = 0; i < count && !queue_.empty(); ++i) {
    InputEvent ev = std::move(queue_.front());
    // Removed before dispatch, so a nested flush() cannot handle the same event twice.
    queue_.pop_front();
    apply(ev);
    dispatch(ev);
  }
  if (close_requested_) {
    // Cleared before the notification, so a close request raised by a handler is kept for the next
    // flush.
    close_requested_ = false;
    ctx_.tree().notify_all(Notification::WindowCloseRequest);
    ctx_.request_quit();
  }
}

}  // namespace eng
