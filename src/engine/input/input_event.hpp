// An input event as the tree sees it: keys, mouse buttons, motion, touch, drags and actions.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/types.hpp"

namespace eng {

enum class MouseButton { None = 0, Left = 1, Right = 2, Middle = 3, WheelUp = 4, WheelDown = 5 };

struct InputEvent {
  enum class Kind { Key, MouseButton, MouseMotion, Touch, Drag, Action } kind = Kind::Key;
  // Key
  int32_t keycode = 0;      // what the key means in the active layout: SDL keycode values (engine/input/keys.hpp)
  int32_t scancode = 0;     // where the key sits on the keyboard, whatever the layout: SDL scancode values; 0 if none
  uint32_t unicode = 0;     // the character typed, 0 if none
  bool echo = false;        // a key repeat
  uint16_t mods = 0;
  // Key, MouseButton, Touch, Action
  bool pressed = false;
  // MouseButton
  MouseButton button = MouseButton::None;
  // Mouse and touch, in screen pixels
  Vec2 position;
  Vec2 relative;
  int index = 0;            // touch finger
  // Action
  std::string action;
  float strength = 1;

  bool accepted = false;
  void accept() { accepted = true; }
};

}  // namespace eng
