// The oven's smelting on its timer, its exchanges with the hotbar and its drawing.
#include "game/items/oven_menu.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/world_model/items.hpp"

namespace game::items {

namespace {
namespace wm = world_model;

// Frame times summed over many frames fall short of a whole item by a rounding error; without this slack a
// coal's ten seconds would end a hair before its second item and lose it.
constexpr double TIME_EPSILON_SEC = 1e-6;

// Clears the id together with the last unit, so a used-up stack does not keep the name of an item
// it no longer holds.
void set_count(eng::Record& s, int64_t n) {
  s["count"] = std::max<int64_t>(0, n);
  if (n <= 0) s["id"] = 0;
}

std::string id_list(const std::vector<int>& ids) {
  std::string out = "[";
  for (size_t i = 0; i < ids.size(); ++i) out += (i ? ", " : "") + std::to_string(ids[i]);
  return out + "]";
}
}  // namespace

// The input column also decides what the input slot admits, since _swap_with_hotbar_for() asks
// product_of().
const std::array<SmeltRow, 2> OvenMenu::RECIPES{{{wm::ITEM_RAW_IRON, wm::ITEM_IRON}, {wm::ITEM_RAW_GOLD, wm::ITEM_GOLD}}};
// Burning seconds per unit, so two sticks last as long as one log. A fuel needs a time above 0 to
// be admitted and burned.
const std::array<FuelRow, 6> OvenMenu::FUEL_TIME{{{wm::ITEM_COAL, 10.0},
                                                  {wm::ITEM_LOG, 1.0},
                                                  {wm::ITEM_DARK_LOG, 1.0},
                                                  {wm::ITEM_VORBLE_LOG, 1.0},
                                                  {wm::ITEM_BUSH_LOG, 1.0},
                                                  {wm::ITEM_STICK, 0.5}}};

OvenMenu::OvenMenu()
    : eng::Widget("OvenMenu"), slot_input(empty_stack()), slot_fuel(empty_stack()), slot_out(empty_stack()) {
  visible = false;
  focusable = true;
}

// An existing binding of the action is left alone. Updates are switched on here, and cook() does
// not look at visible, so smelting goes on while the panel is closed.
void OvenMenu::enter_tree() {
  join_role("oven");
  eng::Input& input = ctx().input();
  if (!input.has_action("toggle_oven")) input.bind("toggle_oven", eng::InputBinding::key(eng::keys::X));
  set_update_enabled(true);
}

Hotbar* OvenMenu::hotbar() const { return tree().first_in_role_as<Hotbar>("hotbar"); }

// 0 means that the item does not smelt; callers test for it before cooking or admitting an item.
int OvenMenu::product_of(int64_t input) {
  for (const SmeltRow& r : RECIPES)
    if (r.input == input) return r.product;
  return 0;
}

double OvenMenu::fuel_seconds(int64_t id) {
  if (id == 0) return 0;
  for (const FuelRow& f : FUEL_TIME)
    if (f.fuel == id) return std::max(0.0, f.seconds);
  return 0;
}

bool OvenMenu::_is_near_oven() { return station_within_reach(ctx(), OVEN_AC); }

// Takes one unit out of the slot at once and turns it into burning time, which is added to what is
// left. Returns false and changes nothing when the slot is empty or holds no fuel.
bool OvenMenu::_try_consume_one_fuel() {
  const double secs = slot_count(slot_fuel) > 0 ? fuel_seconds(slot_id(slot_fuel)) : 0;
  if (secs <= 0) return false;
  set_count(slot_fuel, slot_count(slot_fuel) - 1);
  fuel_time_left += secs;
  return true;
}

// An empty output takes any product; otherwise it must be the same product with fewer than
// STACK_MAX units, so 63 accepts one more and 64 stops the oven.
bool OvenMenu::_output_accepts(int product) const {
  if (product == 0) return false;
  if (slot_count(slot_out) > 0 && slot_id(slot_out) != product) return false;
  return slot_count(slot_out) < STACK_MAX;
}

void OvenMenu::cook(double dt) {
  if (fuel_time_left <= 0) _try_consume_one_fuel();
  const bool can = slot_count(slot_input) > 0 && product_of(slot_id(slot_input)) != 0 && fuel_time_left > 0 &&
                   _output_accepts(active_recipe_out);
  // Returning before the subtraction below keeps the burning time and the progress as they are
  // while the input is empty or the output is blocked.
  if (!can) return;
  fuel_time_left = std::max(0.0, fuel_time_left - dt);
  cook_progress += dt;
  // A loop, since one long frame can finish more than one item. Input and output are tested again
  // each round because the round before may have used the last unit or filled the output.
  while (cook_progress >= COOK_TIME - TIME_EPSILON_SEC && slot_count(slot_input) > 0 &&
         _output_accepts(active_recipe_out)) {
    // The slack lets an item finish a hair early, which would make the difference slightly
    // negative; the clamp keeps the progress at 0 or above.
    cook_progress = std::max(0.0, cook_progress - COOK_TIME);
    set_count(slot_input, slot_count(slot_input) - 1);
    if (slot_count(slot_out) <= 0) slot_out["id"] = active_recipe_out;
    slot_out["count"] = slot_count(slot_out) + 1;
  }
  if (slot_count(slot_input) <= 0) {
    slot_input = empty_stack();
    active_recipe_out = 0;
  }
  // The next unit is lit in the same frame, so an item can be cooked across several short fuels,
  // such as sticks of half a second each. Only when no unit follows is the partial progress lost.
  if (fuel_time_left <= 0 && !_try_consume_one_fuel()) cook_progress = 0;
}

// The size is refreshed first because the slot rectangles are centred in it, for drawing and for
// the pointer alike. Without a node in the "world" role nothing cooks, and a panel left open
// closes once the oven is out of reach.
void OvenMenu::update(double dt) {
  position = {0, 0};
  size = ctx().viewport().size().to_vec2();
  if (!tree().first_in_role("world")) return;
  if (visible && !_is_near_oven()) toggle_visible();
  cook(dt);
}

// Exchanges whole stacks between the selected hotbar slot and one oven slot. With 12 coal in hand
// and 3 logs as fuel, the oven ends with 12 coal and the hand with 3 logs; an empty hand simply
// takes the stack out.
void OvenMenu::_swap_with_hotbar_for(OvenSlot which) {
  Hotbar* hb = hotbar();
  if (!hb) {
    ctx().log().trace("[oven] hotbar not ready");
    return;
  }
  eng::Record& b = hb->slots()[size_t(std::clamp(hb->selected, 0, Hotbar::SLOT_COUNT - 1))];
  const int64_t hb_id = slot_empty(b) ? 0 : slot_id(b);
  // An empty hand is always allowed, or nothing could be taken out of the oven.
  const bool allowed = hb_id == 0 || (which == OvenSlot::Input ? product_of(hb_id) != 0 : fuel_seconds(hb_id) > 0);
  if (!allowed) {
    std::vector<int> inputs, fuels;
    for (const SmeltRow& r : RECIPES) inputs.push_back(r.input);
    for (const FuelRow& f : FUEL_TIME) fuels.push_back(f.fuel);
    ctx().log().trace(std::string("[oven] item not allowed into ") + (which == OvenSlot::Input ? "input" : "fuel") +
                      " (hb_id=" + std::to_string(hb_id) + ") | inputs=" + id_list(inputs) +
                      " | fuels=" + id_list(fuels));
    return;
  }
  eng::Record& o = which == OvenSlot::Input ? slot_input : slot_fuel;
  // A copy, since the next line overwrites the slot through the reference. Oven stacks carry id
  // and count only, so no per-item data passes through this exchange.
  const eng::Record oven_had = o;
  o = hb_id == 0 ? empty_stack() : eng::Record{{"id", hb_id}, {"count", items::slot_count(b)}};
  b = slot_count(oven_had) > 0 ? hb->_sanitize_slot({{"id", slot_id(oven_had)}, {"count", slot_count(oven_had)}})
                             : hb->_sanitize_slot(empty_slot());
  // A new input starts from zero, and cook() knows its product only from active_recipe_out, so
  // both must be set with the slot. A fuel swap leaves the progress and the time already burning
  // alone.
  if (which == OvenSlot::Input) {
    cook_progress = 0;
    active_recipe_out = product_of(slot_id(slot_input));
  }
  // These calls follow the write to b, because the icon is wanted for the item that has just come
  // into the hotbar.
  hb->_ensure_icon_for(slot_id(b));
  hb->_ensure_spyglass();
  hb->_touch_player_save();
}

// The hotbar takes first, then the inventory, and the rest stays in the output: of 20 units, 12
// and 5 taken leave 3. A container that is not there leaves the count unchanged.
void OvenMenu::_click_output_slot() {
  if (slot_count(slot_out) <= 0) return;
  const int64_t id = slot_id(slot_out);
  int left = int(slot_count(slot_out));
  if (Hotbar* hb = hotbar()) left = hb->try_add(id, left);
  if (left > 0)
    if (auto* inv = tree().first_in_role_as<InventoryMenu>("inventory")) left = inv->try_add(id, left);
  set_count(slot_out, left);
}

// Closing works at any distance, which update() relies on when the player walks away; only opening
// asks for an oven in reach. The other panels are closed before this one takes the focus.
void OvenMenu::toggle_visible() {
  if (visible) {
    visible = false;
    release_focus();
    point_hand(false);
    return;
  }
  if (!_is_near_oven()) return;
  close_other_panels(tree(), "oven", box_panel);
  visible = true;
  grab_focus();
}

// Key repeats are skipped, or holding the key would open and close the panel in turn. An open
// command box keeps its typing from toggling the oven, and the cancel key acts only while the
// panel is shown.
void OvenMenu::on_input(eng::InputEvent& ev) {
  if (ev.accepted || ev.kind != eng::InputEvent::Kind::Key || !ev.pressed || ev.echo) return;
  if (command_box_open(tree())) return;
  eng::Input& input = ctx().input();
  if (input.event_is_action(ev, "toggle_oven"))
    toggle_visible();
  else if (visible && input.event_is_action(ev, "ui_cancel"))
    toggle_visible();
}

void OvenMenu::gui_input(eng::InputEvent& ev) {
  using K = eng::InputEvent::Kind;
  if (ev.kind != K::MouseButton && ev.kind != K::MouseMotion && ev.kind != K::Touch && ev.kind != K::Drag) return;
  // Pointer events are accepted even beside the slots, so a click that misses does not pass on as
  // an unhandled one.
  ev.accept();
  // The order fixes the meaning of hover_: the cases below and draw() use the same 0 to 3.
  const eng::Rect2 rects[4] = {input_rect(), fuel_rect(), output_rect(), close_rect()};
  hover_ = -1;
  for (int i = 0; i < 4; ++i)
    if (rects[i].has_point(ev.position)) hover_ = i;
  point_hand(hover_ >= 0);
  const bool press = (ev.kind == K::MouseButton || ev.kind == K::Touch) && ev.pressed;
  if (!press || !(ev.kind == K::Touch || ev.button == eng::MouseButton::Left)) return;
  switch (hover_) {
    case 0: _swap_with_hotbar_for(OvenSlot::Input); break;
    case 1: _swap_with_hotbar_for(OvenSlot::Fuel); break;
    case 2: _click_output_slot(); break;
    case 3: toggle_visible(); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------------------
// Geometry and drawing

double OvenMenu::scale() const {
  // Measured unscaled: the 60 matches the 30 on either side in background_rect(), and the 28 the
  // side of the button in close_rect(). These have to change together for the panel to fit the
  // view.
  const eng::Vec2 block{2 * slot_size.x + 3 * slot_gap.x + 2 * margin.x, 2 * slot_size.y + slot_gap.y + 2 * margin.y};
  return panel_scale(const_cast<OvenMenu*>(this)->ctx(), {block.x + 60 + 2 * 28, block.y + 20 + 24 + 22 + 28});
}

// The anchor of the layout: the other rectangles are derived from this one. The block of slots is
// centred in size and its corner floored to whole pixels.
eng::Rect2 OvenMenu::input_rect() const {
  const double k = scale();
  const eng::Vec2 block{(2 * slot_size.x + 3 * slot_gap.x + 2 * margin.x) * k,
                        (2 * slot_size.y + slot_gap.y + 2 * margin.y) * k};
  const eng::Vec2 at{std::floor((size.x - block.x) / 2), std::floor((size.y - block.y) / 2)};
  return {{at.x + margin.x * k, at.y + margin.y * k}, {slot_size.x * k, slot_size.y * k}};
}

eng::Rect2 OvenMenu::fuel_rect() const {
  eng::Rect2 r = input_rect();
  r.position.y += r.size.y + slot_gap.y * scale();
  return r;
}

// For a slot of 60, a gap of 8 and a scale of 1, this lies 76 right of the input and 64 - 30 = 34
// below its top.
eng::Rect2 OvenMenu::output_rect() const {
  const double k = scale();
  const eng::Rect2 in = input_rect();
  // Right of the input, centred on the height of the two left slots.
  return {{in.position.x + (slot_size.x + 2 * slot_gap.x) * k,
           in.position.y + (2 * slot_size.y + slot_gap.y) * k / 2 - in.size.y / 2},
          in.size};
}

// Grown outwards from the slots: the output gives the right edge, the fuel slot the bottom, and
// the title's height is added on top.
eng::Rect2 OvenMenu::background_rect() const {
  const double k = scale();
  const eng::Rect2 in = input_rect(), fu = fuel_rect(), out = output_rect();
  const double title_h = title_font_size * k * 1.2;
  const double x0 = in.position.x - 30 * k, x1 = out.position.x + out.size.x + 30 * k;
  const double y0 = in.position.y - title_h - 22 * k, y1 = fu.position.y + fu.size.y + 12 * k + 20 * k;
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// Sits outside the background's upper right corner: its top is 32 above the panel and its side 28,
// which leaves a gap of 4, as on the left.
eng::Rect2 OvenMenu::close_rect() const {
  const double k = scale();
  const eng::Rect2 bg = background_rect();
  return {{bg.position.x + bg.size.x + 4 * k, bg.position.y - 32 * k}, {28 * k, 28 * k}};
}

void OvenMenu::draw(eng::DrawList& d) {
  const double k = scale();
  Hotbar* hb = hotbar();
  const auto font = panel_font(ctx());
  const eng::Rect2 bg = background_rect();
  d.rect(bg, rgba(0, 0, 0, 0.65));
  d.rect_outline(bg, rgba(1, 1, 1, 0.25), 2);
  // The title is in a plain system sans-serif; the counts keep the panels' display font.
  const auto title_font = ctx().assets().system_font({"Arial", "Arial Unicode MS", "Liberation Sans"});
  d.text_outlined(title_font, {bg.position.x + bg.size.x / 2, bg.position.y + title_font_size * k + 8 * k}, TITLE,
                  int(std::lround(title_font_size * k)), rgba(1.0, 0.6, 0.15, 1), 3, rgba(0.1, 0.05, 0, 0.9),
                  eng::HAlign::Center);
  const eng::Record* slots[3] = {&slot_input, &slot_fuel, &slot_out};
  const eng::Rect2 rects[3] = {input_rect(), fuel_rect(), output_rect()};
  // Goes in the order of hover_, so i == hover_ lights the slot under the pointer. Without a
  // hotbar there are no icons, but the counts are still drawn.
  for (int i = 0; i < 3; ++i) {
    const eng::Rect2 r = rects[i];
    d.rect(r, i == hover_ ? rgba(0.2, 0.2, 0.2, 0.95) : rgba(0.1, 0.1, 0.1, 0.85));
    d.rect_outline(r, rgba(1, 1, 1, 0.45), 2);
    const eng::Record& s = *slots[i];
    if (slot_count(s) <= 0 || slot_id(s) == 0) continue;
    if (hb) draw_icon_in_slot(d, hb->icon_for(slot_id(s)), r);
    draw_count(d, font, r, slot_count(s), int(std::lround(count_font_size * k)),
               int(std::lround(count_outline_size * k)));
  }
  // The fraction is clamped, so burning time beyond FUEL_BAR_FULL_SEC shows as a full bar and does
  // not run past the slot's width.
  auto bar = [&](eng::Rect2 under, double fraction, eng::Color c) {
    const eng::Rect2 b{{under.position.x, under.position.y + under.size.y + 6 * k}, {under.size.x, 6 * k}};
    d.rect(b, rgba(0, 0, 0, 0.5));
    d.rect({b.position, {b.size.x * std::clamp(fraction, 0.0, 1.0), b.size.y}}, c);
  };
  bar(rects[0], cook_progress / COOK_TIME, rgba(1.0, 0.75, 0.2, 0.95));
  // Measured against a fixed time and not the length of the unit now burning, so the bar shows
  // seconds left rather than the share of a unit.
  bar(rects[1], fuel_time_left / FUEL_BAR_FULL_SEC, rgba(1.0, 0.35, 0.1, 0.95));
  const eng::Rect2 c = close_rect();
  d.rect(c, rgba(0.12, 0.12, 0.12, hover_ == 3 ? 0.98 : 0.95));
  d.rect_outline(c, rgba(1, 1, 1, 0.75), 2);
  const eng::Vec2 cc{c.position.x + c.size.x / 2, c.position.y + c.size.y / 2};
  const double arm = 6 * k;
  d.line({cc.x - arm, cc.y - arm}, {cc.x + arm, cc.y + arm}, rgba(1, 1, 1, 1), 2);
  d.line({cc.x - arm, cc.y + arm}, {cc.x + arm, cc.y - arm}, rgba(1, 1, 1, 1), 2);
}

}  // namespace game::items
