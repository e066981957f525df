// The widgets' flat look: colours and spacing in one place.
#pragma once
#include "engine/core/types.hpp"

namespace eng::theme {

// These are inline constexpr, so sources that include the header share one definition and may use
// the values in constant expressions. A changed number reaches a widget only when that widget's
// source is compiled again.
inline constexpr Color PANEL = Color::rgb8(40, 44, 52, 230);
inline constexpr Color BUTTON = Color::rgb8(66, 74, 88);
inline constexpr Color BUTTON_DOWN = Color::rgb8(44, 50, 60);
inline constexpr Color BUTTON_DISABLED = Color::rgb8(58, 60, 64, 160);
inline constexpr Color BORDER = Color::rgb8(110, 118, 132);
inline constexpr Color FOCUS = Color::rgb8(120, 170, 255);
inline constexpr Color TEXT = Color::rgb8(235, 235, 235);
inline constexpr Color TEXT_DISABLED = Color::rgb8(140, 140, 140);
inline constexpr Color PLACEHOLDER = Color::rgb8(150, 150, 150, 200);
inline constexpr Color SELECTION = Color::rgb8(70, 110, 190, 200);
inline constexpr Color FIELD = Color::rgb8(24, 26, 30, 230);
inline constexpr Color CHECK = Color::rgb8(120, 200, 120);
// A double, while BORDER_WIDTH is a float: adding the two gives a double.
inline constexpr double PADDING = 4;
inline constexpr float BORDER_WIDTH = 1;

}  // namespace eng::theme
