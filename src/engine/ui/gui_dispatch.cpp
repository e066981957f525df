// Widget hit testing in draw order, pointer capture and focus routing.
#include "engine/ui/gui_dispatch.hpp"

#include <algorithm>
#include <tuple>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/gui_state.hpp"
#include "engine/ui/widget.hpp"

namespace eng {

namespace {

// Offers input events to widgets: a pointer event goes to the widget that captured that pointer,
// or else to the top-most one under it and on through its parents, and other events go to the
// focused widget. Focus, captures and the hand's owner share one GuiState per tree. They are held
// as NodeRef and tested again after handlers run, because a handler may free widgets.
GuiState& state(SceneTree& tree) { return tree.ctx().singleton<GuiState>(); }

// Queries must not create the state: they may run while the tree is being walked (drawing).
GuiState* existing_state(SceneTree& tree) {
  // Only direct children of the root are searched; callers treat null as nothing focused, captured
  // or pointed at.
  Node& root = tree.root();
  for (size_t i = 0; i < root.child_count(); ++i)
    if (auto* st = dynamic_cast<GuiState*>(root.child(i))) return st;
  return nullptr;
}

// The nearest ScreenLayer above the node decides; a node without one counts as layer 0.
int layer_of(const Node* n) {
  for (const Node* p = n->parent(); p; p = p->parent())
    if (auto* l = dynamic_cast<const ScreenLayer*>(p)) return l->layer;
  return 0;
}

bool usable(const Widget* w) { return w && w->is_inside_tree() && !w->is_queued_for_free() && w->is_visible_in_tree(); }

// Widgets from the top-most (drawn last) to the bottom-most.
std::vector<Widget*> widgets_top_first(SceneTree& tree) {
  struct Entry {
    Widget* w;
    int layer, z;
    size_t order;
  };
  std::vector<Entry> all;
  auto nodes = tree.all_nodes();
  for (size_t i = 0; i < nodes.size(); ++i)
    if (auto* w = dynamic_cast<Widget*>(nodes[i]); w && w->is_visible_in_tree())
      all.push_back({w, layer_of(w), w->absolute_z(), i});
  std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
    // The reversed comparison puts the highest first: layer 1 with z 0 comes before layer 0 with z
    // 9, and on a tie the later node in the tree wins.
    return std::tie(a.layer, a.z, a.order) > std::tie(b.layer, b.z, b.order);
  });
  std::vector<Widget*> out;
  out.reserve(all.size());
  for (auto& e : all) out.push_back(e.w);
  return out;
}

Widget* parent_widget(const Widget* w) {
  for (Node* p = w->parent(); p; p = p->parent()) {
    // Events don't climb out of a screen layer, even when the layer itself sits under a widget.
    if (dynamic_cast<ScreenLayer*>(p)) return nullptr;
    if (auto* pw = dynamic_cast<Widget*>(p)) return pw;
  }
  return nullptr;
}

bool is_pointer(const InputEvent& ev) {
  using K = InputEvent::Kind;
  return ev.kind == K::MouseButton || ev.kind == K::MouseMotion || ev.kind == K::Touch || ev.kind == K::Drag;
}
bool is_touch(const InputEvent& ev) {
  return ev.kind == InputEvent::Kind::Touch || ev.kind == InputEvent::Kind::Drag;
}
// Wheel steps arrive as mouse buttons; keeping them out of press and release stops them from
// moving the focus or starting and ending captures.
bool is_wheel(const InputEvent& ev) {
  return ev.kind == InputEvent::Kind::MouseButton &&
         (ev.button == MouseButton::WheelUp || ev.button == MouseButton::WheelDown);
}
bool is_press(const InputEvent& ev) {
  return (ev.kind == InputEvent::Kind::MouseButton || ev.kind == InputEvent::Kind::Touch) && ev.pressed &&
         !is_wheel(ev);
}
bool is_release(const InputEvent& ev) {
  return (ev.kind == InputEvent::Kind::MouseButton || ev.kind == InputEvent::Kind::Touch) && !ev.pressed &&
         !is_wheel(ev);
}

// Gives the event to one widget in its own frame. True when the widget took it.
bool deliver(Widget* w, InputEvent& ev) {
  // Works on a copy, so ev keeps the tree's position for the next parent to convert into its own
  // frame.
  InputEvent local = ev;
  local.accepted = false;
  if (is_pointer(ev)) local.position = w->to_local(ev.position);
  auto ref = w->ref();
  w->gui_input_signal.emit(local);
  // Listeners of the signal come first: one that accepts the event, or frees the widget, keeps
  // gui_input from running.
  if (!local.accepted && ref) w->gui_input(local);
  if (local.accepted) ev.accept();
  return local.accepted;
}

// From the hit widget up through its parents while they pass. Returns the widget that ended it.
Widget* deliver_up(Widget* w, InputEvent& ev) {
  for (Widget* cur = w; cur; cur = parent_widget(cur)) {
    // An ignoring widget is skipped, but its parents still get their turn.
    if (cur->mouse_filter == Widget::MouseFilter::Ignore) continue;
    auto ref = cur->ref_as<Widget>();
    // Null if the handler freed the widget, so no capture is made for it although the event was
    // taken.
    if (deliver(cur, ev)) return ref.get();
    // Without the widget its parents can't be looked up, so the climb ends here.
    if (!ref) return nullptr;
    // Stop ends the climb and marks the event as taken even if the widget did nothing with it.
    if (cur->mouse_filter == Widget::MouseFilter::Stop) {
      ev.accept();
      return cur;
    }
  }
  return nullptr;
}

// After a motion: a hand made by a widget that the motion did not reach (`reached` or a widget it passed the
// event up to) goes back to the arrow.
void hand_follows_motion(SceneTree& tree, Widget* reached) {
  Input& input = tree.ctx().input();
  if (input.cursor_shape() != CursorShape::PointingHand) return;
  GuiState* st = existing_state(tree);
  Widget* owner = st ? st->hand.get() : nullptr;
  // An owner anywhere on the path up from `reached` keeps the hand; if the owner is gone the loop
  // is skipped and the arrow returns.
  for (Widget* w = reached; w && owner; w = parent_widget(w))
    if (w == owner) return;
  if (st) st->hand.reset();
  input.set_cursor_shape(CursorShape::Arrow);
}

void dispatch_pointer(SceneTree& tree, InputEvent& ev) {
  const bool motion = ev.kind == InputEvent::Kind::MouseMotion;
  const bool touch = is_touch(ev);
  const int index = touch ? ev.index : 0;
  // A finger and the mouse can share index 0, so the touch flag is part of the match.
  auto same = [&](const GuiState::Capture& c) { return c.touch == touch && c.index == index; };
  if (GuiState* st = existing_state(tree)) {
    // Dropping captures of freed or hidden widgets first lets their pointer go back to normal hit
    // testing.
    std::erase_if(st->captures, [](const GuiState::Capture& c) { return !usable(c.widget.get()); });
    auto cap = std::find_if(st->captures.begin(), st->captures.end(), same);
    // A press or wheel step goes by position even while the pointer is captured.
    if (cap != st->captures.end() && !is_press(ev) && !is_wheel(ev)) {
      // Keeps its own reference, since erasing the capture leaves `cap` invalid before the release
      // is delivered.
      auto w = cap->widget;
      if (is_release(ev)) st->captures.erase(cap);
      deliver(w.get(), ev);
      // Taken even if the widget declined it, so a drag begun on a widget doesn't leak into the
      // game.
      ev.accept();
      if (motion) hand_follows_motion(tree, w.get());
      return;
    }
  }
  Widget* hit = gui_widget_at(tree, ev.position);
  if (!hit) {
    if (motion) hand_follows_motion(tree, nullptr);
    return;
  }
  // Focus moves before delivery, so the widget handles the press already focused; pressing one
  // that can't take focus leaves the focus where it was.
  if (is_press(ev) && hit->focusable) gui_set_focus(tree, hit);
  auto hit_ref = hit->ref_as<Widget>();
  Widget* taker = deliver_up(hit, ev);
  if (motion) hand_follows_motion(tree, hit_ref.get());
  if (is_press(ev) && taker) {
    GuiState& st = state(tree);
    // One capture per pointer: a new press replaces the old one.
    std::erase_if(st.captures, same);
    st.captures.push_back({touch, index, taker->ref_as<Widget>()});
  }
}

}  // namespace

Widget* gui_widget_at(SceneTree& tree, Vec2 point) {
  // Each widget is tested on its own, so a child can be hit outside its parent's box.
  for (Widget* w : widgets_top_first(tree)) {
    if (w->mouse_filter == Widget::MouseFilter::Ignore) continue;
    if (w->has_point(w->to_local(point))) return w;
  }
  return nullptr;
}

Widget* gui_focused(SceneTree& tree) {
  GuiState* st = existing_state(tree);
  if (!st) return nullptr;
  Widget* w = st->focus.get();
  if (w && !usable(w)) {
    // Cleared before the callback, so a nested call from there finds no focus and doesn't notify
    // again.
    st->focus.reset();
    w->focus_changed(false);
    return nullptr;
  }
  return w;
}

void gui_set_focus(SceneTree& tree, Widget* w) {
  if (!w && !existing_state(tree)) return;
  GuiState& st = state(tree);
  Widget* old = st.focus.get();
  if (old == w) return;
  // Stored before both callbacks, so each of them already sees the new focus; the old widget hears
  // first.
  st.focus = w ? w->ref_as<Widget>() : NodeRef<Widget>{};
  if (old) old->focus_changed(false);
  if (w) w->focus_changed(true);
}

void gui_point_hand(SceneTree& tree, Widget& w, bool over) {
  if (over) {
    state(tree).hand = w.ref_as<Widget>();
  } else {
    GuiState* st = existing_state(tree);
    if (!st || st->hand.get() != &w) return;
    st->hand.reset();
  }
  tree.ctx().input().set_cursor_shape(over ? CursorShape::PointingHand : CursorShape::Arrow);
}

void gui_dispatch(SceneTree& tree, InputEvent& ev) {
  if (ev.accepted) return;
  if (is_pointer(ev)) {
    dispatch_pointer(tree, ev);
    return;
  }
  // Unlike pointer events, these are not passed up to parents.
  if (Widget* f = gui_focused(tree)) deliver(f, ev);
}

}  // namespace eng
