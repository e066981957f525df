// Routing of input events to widgets: the pointer to the top-most widget under it, keys to the focus.
#pragma once
#include "engine/input/input_event.hpp"

namespace eng {

class SceneTree;
class Widget;

// Offers `ev` to the widgets of `tree`; ev.accepted is set when a widget takes it. Events no widget
// takes stay unaccepted so they reach the game. Pointer positions are read as layer coordinates
// (screen pixels for fixed layers).
void gui_dispatch(SceneTree& tree, InputEvent& ev);

// The widget with keyboard focus, if it is still alive and visible.
Widget* gui_focused(SceneTree& tree);
void gui_set_focus(SceneTree& tree, Widget* w);

// A widget makes the pointer a pointing hand while it lies over something to press (`over`), and only the
// widget that made it a hand turns it back to the arrow, so widgets the pointer is not over leave it alone.
// A motion that no longer reaches that widget (it has gone, or another lies under the pointer) turns it back
// to the arrow as well, unless the widget reached makes it a hand again.
void gui_point_hand(SceneTree& tree, Widget& w, bool over);

// The top-most visible widget whose filter is not Ignore and whose has_point holds at `point`.
Widget* gui_widget_at(SceneTree& tree, Vec2 point);

}  // namespace eng
