// The touch buttons, the layout of the touch controls at the view's bottom corners and their visibility.
#include "game/player/touch_controls.hpp"

#include <cmath>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"
#include "game/player/death_screen.hpp"
#include "game/player/virtual_stick.hpp"
#include "game/player/player_world.hpp"
#include "game/player/vitals_world.hpp"

namespace game {

namespace {

constexpr double MARGIN_PX = 40;
constexpr double BUTTON_GAP_PX = 28;

// The stick stands at the bottom left and the buttons at the bottom right, whatever the view's size.
class TouchLayout final : public eng::Entity2D {
 public:
  TouchLayout() : eng::Entity2D("TouchLayout") {}
  void update(double) override {
    const eng::Vec2 view = ctx().viewport().size().to_vec2();
    eng::Node* hud = parent();
    if (!hud) return;
    if (auto* stick = dynamic_cast<VirtualStick*>(hud->find(VirtualStick::NODE_NAME)))
      stick->position = {MARGIN_PX, view.y - MARGIN_PX - stick->size.y};
    if (auto* anchor = dynamic_cast<eng::Entity2D*>(hud->find(BUTTON_ANCHOR_NAME)))
      anchor->position = {view.x - MARGIN_PX, view.y - MARGIN_PX};
  }
};

}  // namespace

TouchActionButton::TouchActionButton(std::string name, std::string action_name, Glyph g)
    : eng::Widget(std::move(name)), action(std::move(action_name)), glyph(g) {
  size = {DIAMETER_PX, DIAMETER_PX};
}

bool TouchActionButton::has_point(eng::Vec2 local) const { return (local - size * 0.5).length() <= size.x / 2; }

void TouchActionButton::_on_pressed() {
  if (is_inside_tree()) press_named_action(ctx(), action, true);
}

void TouchActionButton::_on_released() {
  if (is_inside_tree()) press_named_action(ctx(), action, false);
}

// A button that leaves mid-press (the world screen closing) lets go of its action at once: no later frame of
// this screen would deliver a queued release.
void TouchActionButton::exit_tree() {
  if (held()) ctx().input().action_release(action);
  pointer_ = NONE;
  eng::Widget::exit_tree();
}

void TouchActionButton::gui_input(eng::InputEvent& ev) {
  using K = eng::InputEvent::Kind;
  int pointer = NONE;
  if (ev.kind == K::Touch) pointer = ev.index;
  else if (ev.kind == K::MouseButton && ev.button == eng::MouseButton::Left) pointer = MOUSE;
  else return;
  if (ev.pressed) {
    if (held()) return;  // a second finger on a held button changes nothing
    pointer_ = pointer;
    _on_pressed();
    ev.accept();
  } else if (pointer == pointer_) {
    pointer_ = NONE;
    _on_released();
    ev.accept();
  }
}

void TouchActionButton::draw(eng::DrawList& d) {
  const eng::Vec2 c = size * 0.5;
  const double r = size.x / 2;
  d.circle(c, r + 2, eng::Color{0, 0, 0, 0.45f});
  d.circle(c, r, eng::Color{1, 1, 1, held() ? 0.45f : 0.22f});
  const eng::Color mark{1, 1, 1, 0.8f};
  if (glyph == Glyph::UpArrow) {
    d.polygon({c + eng::Vec2{0, -r * 0.5}, c + eng::Vec2{r * 0.45, r * 0.1}, c + eng::Vec2{-r * 0.45, r * 0.1}}, mark);
    d.rect({c + eng::Vec2{-r * 0.15, r * 0.1}, {r * 0.3, r * 0.4}}, mark);
  } else {
    d.rect({c - eng::Vec2{r * 0.35, r * 0.35}, {r * 0.7, r * 0.7}}, mark);
    d.rect({c - eng::Vec2{r * 0.2, r * 0.2}, {r * 0.4, r * 0.4}}, eng::Color{0.25f, 0.55f, 0.3f, 0.9f});
  }
}

void build_touch_controls(eng::ScreenLayer& hud) {
  auto* stick = hud.add(std::make_unique<VirtualStick>());
  stick->visible = false;
  auto* anchor = hud.make_child<eng::Entity2D>(BUTTON_ANCHOR_NAME);
  anchor->visible = false;
  auto* jump = anchor->add(std::make_unique<JumpButton>());
  auto* place = anchor->add(std::make_unique<PlaceButton>());
  // Jump in the corner, where the right thumb rests; place above and to its left.
  jump->position = {-TouchActionButton::DIAMETER_PX, -TouchActionButton::DIAMETER_PX};
  place->position = jump->position - eng::Vec2{TouchActionButton::DIAMETER_PX + BUTTON_GAP_PX, 0.6 * TouchActionButton::DIAMETER_PX};
  hud.add(std::make_unique<TouchLayout>());
}

void show_touch_controls_for_platform(PlayerWorld& w) {
  eng::Node* hud = w.vitals_state().hud.get();
  if (!hud) return;
  const bool phone = !is_desktop_os(w.world_node().ctx().platform().os_name);
  for (const char* name : {VirtualStick::NODE_NAME, BUTTON_ANCHOR_NAME})
    if (auto* n = dynamic_cast<eng::Entity2D*>(hud->find(name))) n->visible = phone;
}

}  // namespace game
