// The touch stick's geometry, its one tracked finger (or the mouse), the actions it holds and its drawing.
#include "game/player/virtual_stick.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/render/draw_list.hpp"

namespace game {

namespace {

bool is_touch(const eng::InputEvent& ev) {
  return ev.kind == eng::InputEvent::Kind::Touch || ev.kind == eng::InputEvent::Kind::Drag;
}

}  // namespace

// Injecting an event rather than setting state directly sends the press through the input queue.
// Strength is 1 for a press and 0 for a release.
void press_named_action(eng::Context& ctx, std::string_view action, bool down) {
  eng::InputEvent ev;
  ev.kind = eng::InputEvent::Kind::Action;
  ev.action = std::string(action);
  ev.pressed = down;
  ev.strength = down ? 1.0f : 0.0f;
  ctx.input().inject(std::move(ev));
}

VirtualStick::VirtualStick() : eng::Widget(NODE_NAME) { mouse_filter = MouseFilter::Stop; }

void VirtualStick::ready() {
  mouse_filter = MouseFilter::Stop;
  _update_hitbox_to_bar();
  set_update_enabled(true);
}

// Leaving mid-drag (the world screen closing) lets go of the held actions at once.
void VirtualStick::exit_tree() {
  // The release goes straight to the input state, not through _press_action, whose injected event
  // would still be queued when this widget is gone. Each flag is cleared too, so a stick that
  // enters the tree again starts with nothing held.
  eng::Input& in = ctx().input();
  for (auto [action, held] : {std::pair{"right", &_pressed_right}, {"left", &_pressed_left}, {"ui_run", &_pressed_run}}) {
    if (*held) in.action_release(action);
    *held = false;
  }
  _active = false;
  _pointer_id = NO_POINTER;
  eng::Widget::exit_tree();
}

// A resize from outside re-centres the bar (a floating bar keeps the centre a touch gave it).
void VirtualStick::update(double) {
  // _update_hitbox_to_bar records the size it sets, so the stick's own layout does not count as a
  // resize here.
  if (size == laid_out_size_) return;
  laid_out_size_ = size;
  if (!floating) _center = size * 0.5;
}

// With the default settings this is 148 × 0.35 = 51.8; the floor of 6 keeps a thin bar touchable.
double VirtualStick::_bar_half_height() const { return std::max(6.0, radius * bar_thickness_ratio); }

// The bar is a rectangle with a round cap at each end, and the outline counts as part of it. By
// default h is 53.8: a point 180 right of the centre lies 32 from the cap's middle at 148 and
// hits, while one at 210 lies 62 away and misses.
bool VirtualStick::_is_point_on_bar(eng::Vec2 local) const {
  const double h = _bar_half_height() + outline_thickness_px;
  const eng::Vec2 d = local - _center;
  if (std::fabs(d.x) <= radius) return std::fabs(d.y) <= h;
  const eng::Vec2 end{d.x > 0 ? radius : -radius, 0};
  return (d - end).length() <= h;
}

bool VirtualStick::has_point(eng::Vec2 local) const {
  if (tap_must_be_on_bar) return _is_point_on_bar(local);
  return eng::Widget::has_point(local);
}

void VirtualStick::_update_hitbox_to_bar() {
  const double pad = 6 + knob_radius / 4 + outline_thickness_px;
  const double h = _bar_half_height();
  // The middle has to be taken before the size changes, since position is the top left corner and
  // is derived from it again below. The defaults give pad 20 and a size of 336 by 143.6.
  const eng::Vec2 middle = position + size * 0.5;
  size = {2 * radius + 2 * pad, std::max(2 * h, 2 * knob_radius) + 2 * pad};
  position = middle - size * 0.5;
  _center = size * 0.5;
  laid_out_size_ = size;
}

// Every knob movement passes through here, so the drawn offset and the held actions cannot
// disagree.
void VirtualStick::_update_offset_from_local(eng::Vec2 local) {
  eng::Vec2 raw = local - _center;
  if (horizontal_only) raw.y = 0;
  const double len = raw.length();
  // Shortens the offset to the bar's reach but keeps its direction: a finger 200 to the right
  // leaves the knob at 148.
  if (len > radius && len > 0) raw = raw * (radius / len);
  _offset = raw;
  _emit_actions();
}

void VirtualStick::_press_action(std::string_view action, bool down) {
  if (is_inside_tree()) press_named_action(ctx(), action, down);
}

// Turns the offset into up to two held actions, a direction and the run. By default a direction
// starts beyond 0.12 × 148 = 17.76 and running at 0.9 × 148 = 133.2, so an offset of 140 holds
// "right" and "ui_run", and one of 10 holds neither.
void VirtualStick::_emit_actions() {
  const double strength = radius > 0 ? std::clamp(_offset.length() / radius, 0.0, 1.0) : 0.0;
  const int dir = std::fabs(_offset.x) > deadzone * radius ? (_offset.x > 0 ? 1 : -1) : 0;
  const bool want_right = dir > 0, want_left = dir < 0, want_run = strength >= run_threshold;
  // Sends an event only when the wanted state differs from the held one. A drag calls this for
  // every movement, and repeated presses would look like new ones to handlers that react to the
  // event.
  auto follow = [this](std::string_view action, bool want, bool& held) {
    if (want == held) return;
    _press_action(action, want);
    held = want;
  };
  follow("right", want_right, _pressed_right);
  follow("left", want_left, _pressed_left);
  follow("ui_run", want_run, _pressed_run);
}

void VirtualStick::_reset_actions() {
  auto drop = [this](std::string_view action, bool& held) {
    if (held) _press_action(action, false);
    held = false;
  };
  drop("right", _pressed_right);
  drop("left", _pressed_left);
  drop("ui_run", _pressed_run);
}

// The actions are dropped first, while their flags still tell which ones are held. The centre is
// left alone, so a floating bar stays where the last touch put it.
void VirtualStick::release() {
  _reset_actions();
  _active = false;
  _pointer_id = NO_POINTER;
  _offset = {};
  _pressing_on_bar = false;
}

void VirtualStick::gui_input(eng::InputEvent& ev) {
  using K = eng::InputEvent::Kind;
  const eng::Vec2 local = ev.position;
  if (is_touch(ev)) {
    if (ev.kind == K::Touch && ev.pressed) {
      // One finger drives the stick; another one landing on it meanwhile is not its business.
      if (_active && _pointer_id != ev.index) return;
      // A floating bar moves under the finger before the bar test, so the tap counts as on the bar
      // and the knob starts with no offset.
      if (floating) _center = local;
      _pressing_on_bar = _is_point_on_bar(local);
      if (!_pressing_on_bar) return;
      _pointer_id = ev.index;
      _active = true;
      _snap_knob_to_tap(local);
      ev.accept();
    } else if (ev.kind == K::Touch && ev.index == _pointer_id) {
      // Lifting the driving finger ends the drag wherever it happens, on the bar or off it.
      release();
      ev.accept();
    } else if (ev.kind == K::Drag && _active && ev.index == _pointer_id) {
      // Sliding off the bar only turns the highlight off; the finger keeps driving the knob, whose
      // offset is limited to the radius.
      _pressing_on_bar = _is_point_on_bar(local);
      _update_offset_from_local(local);
      ev.accept();
    }
    return;
  }
  // The mouse stands in for a finger where there is no touch screen.
  if (ev.kind == K::MouseButton && ev.button == eng::MouseButton::Left) {
    if (ev.pressed) {
      if (tap_must_be_on_bar && !_is_point_on_bar(local)) return;
      _pointer_id = MOUSE_POINTER;
      _active = true;
      _pressing_on_bar = true;
      _update_offset_from_local(local);
      ev.accept();
    } else if (_pointer_id == MOUSE_POINTER) {
      release();
      ev.accept();
    }
  } else if (ev.kind == K::MouseMotion && _active && _pointer_id == MOUSE_POINTER) {
    _pressing_on_bar = _is_point_on_bar(local);
    _update_offset_from_local(local);
    ev.accept();
  }
}

void VirtualStick::_draw_semicircle(eng::DrawList& d, eng::Vec2 centre, double r, double from_deg, double to_deg,
                                    eng::Color c) const {
  // The polygon is a fan: the centre, then 33 points along the arc, both ends included. As y grows
  // downwards, 90 to 270 degrees is the left half and -90 to 90 the right.
  std::vector<eng::Vec2> pts{centre};
  for (int i = 0; i <= SEMICIRCLE_STEPS; ++i) {
    const double a = (from_deg + (to_deg - from_deg) * i / SEMICIRCLE_STEPS) * std::numbers::pi / 180.0;
    pts.push_back(centre + eng::Vec2{std::cos(a), std::sin(a)} * r);
  }
  d.polygon(std::move(pts), c);
}

// The rectangle and the half discs meet at the bar's ends without overlapping, so a translucent
// colour shows no darker seam.
void VirtualStick::capsule(eng::DrawList& d, double h, eng::Color c) const {
  d.rect({_center - eng::Vec2{radius, h}, {2 * radius, 2 * h}}, c);
  _draw_semicircle(d, _center - eng::Vec2{radius, 0}, h, 90, 270, c);
  _draw_semicircle(d, _center + eng::Vec2{radius, 0}, h, -90, 90, c);
}

// Painted from back to front: outline, bar, highlight, then the knob with its own outline, so the
// knob stays visible over everything else.
void VirtualStick::draw(eng::DrawList& d) {
  const double h = _bar_half_height(), o = outline_thickness_px;
  if (o > 0) capsule(d, h + o, outline_color);
  capsule(d, h, eng::Color{1, 1, 1, float(bar_alpha)});
  if (show_tap_highlight && _pressing_on_bar) capsule(d, h, tap_highlight_color);
  const eng::Vec2 knob = _center + _offset;
  if (o > 0) d.circle(knob, knob_radius + o, outline_color);
  d.circle(knob, knob_radius, eng::Color{1, 1, 1, float(knob_alpha)});
}

}  // namespace game
