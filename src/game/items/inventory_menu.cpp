// The inventory's container rules, its exchanges with the hotbar, the carry, the crafting-table button and
// its drawing.
#include "game/items/inventory_menu.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "game/session/game_session.hpp"
#include "game/items/box_menu.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/item_slot.hpp"
#include "game/items/oven_menu.hpp"
#include "game/world_model/items.hpp"

namespace game::items {

namespace {
namespace wm = world_model;


// Releases, motion and drags fail this test, so only the moment a button or finger goes down can
// act on a slot or the craft button.
bool is_pointer_press(const eng::InputEvent& ev) {
  return (ev.kind == eng::InputEvent::Kind::MouseButton || ev.kind == eng::InputEvent::Kind::Touch) && ev.pressed;
}

// What one crafting-table craft took of one log variant, so that a failed craft gives it back.
struct Taking {
  int64_t id;
  // Units that came from this inventory and from the hotbar, kept apart because a refund returns
  // each share to the container it left.
  int inv = 0, hb = 0;
};
}  // namespace

// The order matters: a craft spends the variants from first to last, so plain logs go before dark
// ones and bush logs go last. The list is built once, and the returned reference stays valid.
const std::vector<int64_t>& log_variants() {
  static const std::vector<int64_t> ids{wm::ITEM_LOG, wm::ITEM_DARK_LOG, wm::ITEM_VORBLE_LOG, wm::ITEM_BUSH_LOG};
  return ids;
}

// The slot vector gets its full length here and the indexing elsewhere relies on it, so slots are
// emptied in place and never erased.
InventoryMenu::InventoryMenu()
    : eng::Widget("InventoryMenu"), carry(empty_stack()), slots_(size_t(SLOT_COUNT), empty_slot()) {
  visible = false;
  focusable = true;
}

void InventoryMenu::enter_tree() {
  join_role("inventory");
  eng::Input& input = ctx().input();
  // Z is bound only when the action does not exist yet, so a binding made earlier is kept.
  if (!input.has_action("toggle_inventory")) input.bind("toggle_inventory", eng::InputBinding::key(eng::keys::Z));
  set_update_enabled(true);
}

// Covers the whole viewport again at each update, so the centred panel follows a window resize and
// pointer positions can be compared directly with the rectangles below.
void InventoryMenu::update(double) {
  position = {0, 0};
  size = ctx().viewport().size().to_vec2();
}

// Looked up afresh on each call instead of being cached. It is null outside the tree or while
// nothing holds the role, so callers must check it.
Hotbar* InventoryMenu::hotbar() const {
  return is_inside_tree() ? tree().first_in_role_as<Hotbar>("hotbar") : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// The container

int InventoryMenu::_stack_cap_for(int64_t id) const {
  // While a hotbar exists its cap is used, so stacks on both sides of an exchange obey the same
  // limit; the shared rule is the fallback.
  if (Hotbar* hb = hotbar()) return hb->_stack_cap_for(id);
  return items::stack_cap_for(id);
}

eng::Record InventoryMenu::_sanitize_slot(const eng::Record& slot) const { return items::sanitize_slot(slot); }

// Queues a save only inside the tree and while a world id is set; otherwise the change stays in
// memory.
void InventoryMenu::_touch_player_save() {
  if (!is_inside_tree() || ctx().singleton<GameSession>().current_world_id.empty()) return;
  ctx().singleton<PlayerSave>().queue_save();
}

void InventoryMenu::after_change() { _touch_player_save(); }

// Returns the units that found no room, so 0 means everything was stored. The caller still owns
// whatever is returned.
int InventoryMenu::try_add(int64_t item_id, int amount) {
  const int left = items::try_add(slots_, item_id, amount);
  after_change();
  return left;
}

int InventoryMenu::add_with_meta(int64_t item_id, int amount, const eng::Record& meta) {
  const int left = items::add_with_meta(slots_, item_id, amount, meta);
  after_change();
  return left;
}

int InventoryMenu::space_for(int64_t item_id, int amount) const { return items::space_for(slots_, item_id, amount); }

// Empties matching slots in slot order until the amount is reached, and returns what was really
// removed, which may be less than asked. Asking for 4 with stacks of 3 and 5 takes 3, then 1,
// leaving an empty slot and a stack of 4.
int InventoryMenu::take_item(int64_t item_id, int amount) {
  int removed = 0;
  for (eng::Record& s : slots_) {
    if (removed >= amount) break;
    if (slot_empty(s) || slot_id(s) != item_id) continue;
    const int64_t count = items::slot_count(s);
    const int take = int(std::min<int64_t>(count, amount - removed));
    removed += take;
    s["count"] = count - take;
    if (count - take <= 0) s["id"] = 0;
    // Sanitized after the count and id are updated, so a slot that ran out is stored in the normal
    // form and not as a leftover with count 0.
    s = _sanitize_slot(s);
  }
  _touch_player_save();
  return removed;
}

int InventoryMenu::_count_in_inventory(int64_t item_id) const {
  int64_t n = 0;
  for (const eng::Record& s : slots_)
    if (!slot_empty(s) && slot_id(s) == item_id) n += items::slot_count(s);
  // Summed in 64 bits and clamped, so very large stacks cannot wrap to a negative count.
  return int(std::min<int64_t>(n, INT32_MAX));
}

// The carry is wiped as well; otherwise closing the panel later would put the carried units back
// into the cleared slots.
void InventoryMenu::clear_all() {
  for (eng::Record& s : slots_) s = empty_slot();
  carry = empty_stack();
  _touch_player_save();
}

// Works on the slot lists passed in and leaves the live carry and panels untouched, so the player
// keeps holding the items while the lists include them. Each stack goes to the hotbar list first,
// and only its remainder to the inventory list.
void InventoryMenu::fold_held_into(std::vector<eng::Record>& hotbar_slots, std::vector<eng::Record>& own) const {
  std::vector<eng::Record> held{carry};
  // The oven's slots end with the world screen; the file gets them back as if taken out.
  if (const auto* oven = is_inside_tree() ? tree().first_in_role_as<OvenMenu>("oven") : nullptr)
    for (const eng::Record* s : {&oven->slot_input, &oven->slot_fuel, &oven->slot_out}) held.push_back(*s);
  // So is what the box panel carries, meta and all (a tool's wear, a box's contents): it used to be in no
  // save, and Leave destroyed it.
  if (const auto* box = is_inside_tree() ? tree().first_in_role_as<VorbliteBoxMenu>("vorblite_box_menu") : nullptr)
    held.push_back(box->_carry);
  for (const eng::Record& s : held) {
    if (slot_empty(s)) continue;
    const eng::Record meta = has_meta(s) ? s["meta"] : eng::Record::object();
    const int left = items::add_with_meta(hotbar_slots, slot_id(s), int(items::slot_count(s)), meta);
    if (left > 0) items::add_with_meta(own, slot_id(s), left, meta);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Exchanges, the carry and the crafting-table button

void InventoryMenu::_swap_with_hotbar(int i) {
  Hotbar* hb = hotbar();
  if (!hb || i < 0 || i >= SLOT_COUNT) return;
  eng::Record& a = slots_[size_t(i)];
  // The clamp keeps the index valid whatever the selection holds. Both references point into live
  // slots, so the writes below change the two containers directly.
  eng::Record& b = hb->slots()[size_t(std::clamp(hb->selected, 0, Hotbar::SLOT_COUNT - 1))];
  const int64_t id = slot_id(a);
  const int cap = _stack_cap_for(id);
  // Equal stackable items merge into the inventory slot instead of swapping. With a cap of 10, 7
  // here and 6 in the hotbar become 10 here and 3 there. Items with a cap of 1 take the swap
  // branch even when the ids match.
  if (!slot_empty(a) && !slot_empty(b) && id == slot_id(b) && cap > 1) {
    const int64_t total = items::slot_count(a) + items::slot_count(b);
    const int64_t kept = std::min<int64_t>(total, cap);
    a["count"] = kept;
    if (total - kept > 0)
      b["count"] = total - kept;
    else
      b = empty_slot();
  } else {
    std::swap(a, b);
  }
  a = _sanitize_slot(a);
  b = hb->_sanitize_slot(b);
  // The selected hotbar slot may now hold another item, so the spyglass state has to be checked
  // again after the exchange.
  hb->_ensure_spyglass();
  after_change();
}

// With nothing carried, picks up half a stack; with something carried, puts down one unit on an
// empty slot or on a stack of the same item below its cap. Any other slot leaves both sides
// unchanged.
void InventoryMenu::_carry_click(int i) {
  if (i < 0 || i >= SLOT_COUNT) return;
  eng::Record& s = slots_[size_t(i)];
  const int64_t held = items::slot_count(carry);
  if (slot_empty(carry)) {
    const int64_t count = items::slot_count(s);
    if (slot_empty(s) || count <= 1) return;
    // Rounds up, so a stack of 5 gives 3 to the carry and keeps 2. Single units were turned away
    // above, so the slot always keeps at least one.
    const int64_t take = (count + 1) / 2;
    carry = {{"id", slot_id(s)}, {"count", take}};
    s["count"] = count - take;
  } else if (slot_empty(s)) {
    s = _sanitize_slot({{"id", slot_id(carry)}, {"count", 1}});
    carry["count"] = held - 1;
  } else if (slot_id(s) == slot_id(carry) && items::slot_count(s) < _stack_cap_for(slot_id(s))) {
    s["count"] = items::slot_count(s) + 1;
    carry["count"] = held - 1;
  }
  // Putting down the last unit must reset the carry, so that the next click picks up again.
  if (items::slot_count(carry) <= 0) carry = empty_stack();
}

// Adds the hotbar's slots to the inventory's. Carried units are in neither, so logs held on the
// pointer do not count towards a craft.
int InventoryMenu::_count_total(int64_t id) const {
  int64_t n = _count_in_inventory(id);
  if (Hotbar* hb = hotbar())
    for (const eng::Record& s : hb->slots())
      if (!slot_empty(s) && slot_id(s) == id) n += items::slot_count(s);
  return int(std::min<int64_t>(n, INT32_MAX));
}

int InventoryMenu::_count_total_any_of(const std::vector<int64_t>& ids) const {
  int64_t n = 0;
  for (int64_t id : ids) n += _count_total(id);
  return int(std::min<int64_t>(n, INT32_MAX));
}

// Pays from the inventory first and the hotbar second, then stores the table. It returns true only
// once the table is in a slot; the failures after payment run the refund.
bool InventoryMenu::_attempt_craft_table() {
  Hotbar* hb = hotbar();
  // A hotbar is found only inside the tree, so testing it first makes the tree() call valid.
  if (!hb || !tree().first_in_role("world")) return false;
  if (_count_total_any_of(log_variants()) < CRAFT_COST_LOGS) return false;
  hb->_ensure_icon_for(wm::ITEM_CRAFT);
  std::vector<Taking> taken;
  int need = CRAFT_COST_LOGS;
  for (int64_t v : log_variants()) {
    if (need <= 0) break;
    const int t = take_item(v, need);
    need -= t;
    // Recorded even when nothing was taken: if the inventory cannot pay in full, every variant is
    // listed, and the next loop uses that list to search the hotbar. With a cost of 4, 1 log here
    // and 5 dark logs in the hotbar, this pass takes 1 and the next takes 3 dark logs.
    taken.push_back({v, t, 0});
  }
  for (Taking& t : taken) {
    if (need <= 0) break;
    const int got = hb->consume_item_id(t.id, need);
    need -= got;
    t.hb = got;
  }
  // Captures the list by reference, so it sees the hotbar amounts filled in above.
  auto refund = [&] {
    for (const Taking& t : taken) {
      if (t.inv > 0) try_add(t.id, t.inv);
      if (t.hb > 0) hb->try_add(t.id, t.hb);
    }
  };
  if (need > 0) {
    refund();
    return false;
  }
  // Stored only after the logs are gone, so a slot they emptied can take the table. The inventory
  // is tried when the hotbar has no room.
  int left = hb->try_add(wm::ITEM_CRAFT, 1);
  if (left > 0) left = try_add(wm::ITEM_CRAFT, left);
  if (left > 0) {
    refund();
    return false;
  }
  _touch_player_save();
  return true;
}

// Tries the hotbar, then the inventory, then a drop beside the player. If 10 are carried and the
// hotbar takes 6, the inventory is offered 4. Whatever nobody accepts stays in the carry, even
// with the panel closed, and the next close tries again.
void InventoryMenu::_return_carry() {
  if (slot_empty(carry)) {
    carry = empty_stack();
    return;
  }
  const int64_t id = slot_id(carry);
  Hotbar* hb = hotbar();
  int left = int(items::slot_count(carry));
  if (hb) left = hb->try_add(id, left);
  if (left > 0) left = try_add(id, left);
  if (left > 0 && hb && hb->request_drop_at_player(id, left, eng::Record::object())) left = 0;
  carry = left > 0 ? eng::Record{{"id", id}, {"count", left}} : empty_stack();
}

// ---------------------------------------------------------------------------------------------------------
// Opening, closing, input

void InventoryMenu::open() {
  close_other_panels(tree(), "inventory", box_panel);
  visible = true;
  grab_focus();
}

// Hiding the panel must go through here: setting the visibility alone would leave the carry
// unreturned and an old hover to be drawn at the next opening.
void InventoryMenu::close() {
  visible = false;
  release_focus();
  _return_carry();
  hover = -1;
  hover_craft = false;
  point_hand(false);
}

void InventoryMenu::toggle_visible() {
  if (visible)
    close();
  else
    open();
}

void InventoryMenu::on_input(eng::InputEvent& ev) {
  // Echoes are ignored, so holding the key toggles the panel once and does not make it flicker.
  if (ev.accepted || ev.kind != eng::InputEvent::Kind::Key || !ev.pressed || ev.echo) return;
  // Keys typed into the console's line are the console's.
  if (command_box_open(tree())) return;
  eng::Input& input = ctx().input();
  if (input.event_is_action(ev, "toggle_inventory"))
    toggle_visible();
  else if (visible && input.event_is_action(ev, "ui_cancel"))
    close();
}

void InventoryMenu::gui_input(eng::InputEvent& ev) {
  using K = eng::InputEvent::Kind;
  if (ev.kind != K::MouseButton && ev.kind != K::MouseMotion && ev.kind != K::Touch && ev.kind != K::Drag) return;
  // Accepted even between slots and outside the panel, since the widget fills the viewport.
  ev.accept();
  // Kept for drawing, where the carried stack is placed at this position.
  pointer = ev.position;
  const std::optional<int> at = _slot_at(ev.position);
  hover = at.value_or(-1);
  hover_craft = _craft_button_rect().has_point(ev.position);
  point_hand(at || hover_craft);
  if (!is_pointer_press(ev)) return;
  // A touch counts as a left press, so it can exchange with the hotbar or craft, while splitting a
  // stack needs the right mouse button.
  const bool left = ev.kind == K::Touch || ev.button == eng::MouseButton::Left;
  const bool right = ev.kind == K::MouseButton && ev.button == eng::MouseButton::Right;
  if (left && hover_craft) {
    _attempt_craft_table();
  } else if (at && left) {
    _swap_with_hotbar(*at);
  } else if (at && right) {
    _carry_click(*at);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Geometry and drawing

double InventoryMenu::scale() const {
  const eng::Vec2 grid{COLS * slot_size.x + (COLS - 1) * slot_gap.x, ROWS * slot_size.y + (ROWS - 1) * slot_gap.y};
  const eng::Vec2 panel{grid.x + 2 * panel_pad.x, grid.y + 2 * panel_pad.y};
  return panel_scale(const_cast<InventoryMenu*>(this)->ctx(),
                     {std::max(panel.x, CRAFT_BUTTON_SIZE.x), panel.y + 10 + CRAFT_BUTTON_SIZE.y});
}

eng::Rect2 InventoryMenu::_panel_rect() const {
  const double k = scale();
  const eng::Vec2 grid{COLS * slot_size.x + (COLS - 1) * slot_gap.x, ROWS * slot_size.y + (ROWS - 1) * slot_gap.y};
  const eng::Vec2 wh{(grid.x + 2 * panel_pad.x) * k, (grid.y + 2 * panel_pad.y) * k};
  // The craft button below belongs to the block that is centred.
  const double block_h = wh.y + (10 + CRAFT_BUTTON_SIZE.y) * k;
  // Floored so the panel starts on a whole pixel: a width of 501 in a view of 1280 gives 389, not
  // 389.5.
  return {{std::floor((size.x - wh.x) / 2), std::floor((size.y - block_h) / 2)}, wh};
}

// Slots run left to right, then down. With 9 columns, slot 11 would be column 2, row 1. The pads
// and gaps are scaled together with the slots.
eng::Rect2 InventoryMenu::_slot_rect(int i) const {
  const double k = scale();
  const eng::Rect2 p = _panel_rect();
  const int col = i % COLS, row = i / COLS;
  return {{p.position.x + (panel_pad.x + col * (slot_size.x + slot_gap.x)) * k,
           p.position.y + (panel_pad.y + row * (slot_size.y + slot_gap.y)) * k},
          {slot_size.x * k, slot_size.y * k}};
}

// Centred under the panel; a button wider than the panel sticks out equally on both sides.
eng::Rect2 InventoryMenu::_craft_button_rect() const {
  const double k = scale();
  const eng::Rect2 p = _panel_rect();
  const eng::Vec2 wh{CRAFT_BUTTON_SIZE.x * k, CRAFT_BUTTON_SIZE.y * k};
  return {{p.position.x + (p.size.x - wh.x) / 2, p.position.y + p.size.y + 10 * k}, wh};
}

// Tests the same rectangles that are drawn. A point in the gap between slots gives no slot, so a
// press there does nothing.
std::optional<int> InventoryMenu::_slot_at(eng::Vec2 local) const {
  for (int i = 0; i < SLOT_COUNT; ++i)
    if (_slot_rect(i).has_point(local)) return i;
  return std::nullopt;
}

namespace {
// Shrinks the text from 16 down to 8 while it is wider than the box, then cuts it with "..." until it fits.
void draw_label_fit(eng::DrawList& d, const std::shared_ptr<eng::Font>& font, eng::Rect2 box, std::string text,
                    double k, eng::Color c) {
  // Both limits follow the panel scale: at 1.5 the text starts at 24 and stops shrinking at 12.
  int px = int(std::lround(16 * k));
  const int smallest = int(std::lround(8 * k));
  while (px > smallest && font->string_size(text, px).x > box.size.x) --px;
  if (font->string_size(text, px).x > box.size.x) {
    // The dots are measured with the text, so the finished label fits. In a box too narrow even
    // for the dots, the text runs out and the dots alone are drawn.
    while (!text.empty() && font->string_size(text + "...", px).x > box.size.x) {
      text.pop_back();
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    }
    text += "...";
  }
  d.text_outlined(font, {box.position.x, box.position.y + box.size.y * 0.65}, text, px, c, 2, rgba(0, 0, 0, 0.85));
}
}  // namespace

// Paints back to front, so the carried stack, drawn last, lies over the slots and the button.
// Without a hotbar there is no icon registry, and the counts and bars are drawn alone.
void InventoryMenu::draw(eng::DrawList& d) {
  const double k = scale();
  Hotbar* hb = hotbar();
  const auto font = panel_font(ctx());
  const int count_px = int(std::lround(count_font_size * k)), outline = int(std::lround(count_outline_size * k));
  const eng::Rect2 panel = _panel_rect();
  d.rect(panel, bg_color);
  d.rect_outline(panel, panel_outline, 2);
  for (int i = 0; i < SLOT_COUNT; ++i) {
    const eng::Rect2 r = _slot_rect(i);
    eng::Color fill = slot_fill;
    if (i == hover) fill.a = 0.95f;
    d.rect(r, fill);
    d.rect_outline(r, slot_outline, 2);
    const eng::Record& s = slots_[size_t(i)];
    if (slot_empty(s)) continue;
    if (hb) draw_icon_in_slot(d, hb->icon_for(slot_id(s)), r);
    draw_count(d, font, r, items::slot_count(s), count_px, outline);
    draw_durability_bar(d, r, s);
  }
  // The crafting-table button.
  const eng::Rect2 b = _craft_button_rect();
  // Only changes the look; a press on the dimmed button still reaches the craft attempt, which
  // counts the logs itself.
  const bool craftable = _count_total_any_of(log_variants()) >= CRAFT_COST_LOGS;
  d.rect(b, craftable && hover_craft ? rgba(0.18, 0.18, 0.18, 0.98) : rgba(0.12, 0.12, 0.12, craftable ? 0.95 : 0.45));
  d.rect_outline(b, rgba(1, 1, 1, 0.45), 2);
  double text_x = b.position.x + 10 * k;
  if (auto icon = hb ? hb->icon_for(wm::ITEM_CRAFT) : nullptr; icon && icon->height() > 0) {
    // Shrinks a tall icon but never enlarges one: at scale 1, a button 40 high and an icon 60 high
    // give 30 / 60 = 0.5.
    const double ik = std::min(1.0, (b.size.y - 10 * k) / icon->height());
    const eng::Vec2 wh{icon->width() * ik, icon->height() * ik};
    d.texture(icon, {{b.position.x + 6 * k, b.position.y + (b.size.y - wh.y) / 2}, wh});
    text_x = b.position.x + 6 * k + wh.x + 14 * k;
  }
  draw_label_fit(d, font, {{text_x, b.position.y}, {b.position.x + b.size.x - 10 * k - text_x, b.size.y}},
                 CRAFT_TABLE_TEXT, k, rgba(1, 1, 1, craftable ? 0.95 : 0.6));
  // The carry follows the pointer.
  if (!slot_empty(carry)) {
    const eng::Vec2 ss{slot_size.x * k, slot_size.y * k};
    if (auto icon = hb ? hb->icon_for(slot_id(carry)) : nullptr; icon && icon->width() > 0 && icon->height() > 0) {
      // Fits the icon inside a slot less 4 pixels on each side and, unlike the button's icon, may
      // enlarge it: in a slot of 60, a square icon of 26 is drawn at 52.
      const double ik = std::min((ss.x - 8) / icon->width(), (ss.y - 8) / icon->height());
      const eng::Vec2 wh{icon->width() * ik, icon->height() * ik};
      d.texture(icon, {{pointer.x - wh.x / 2, pointer.y - wh.y / 2}, wh}, std::nullopt, carry_tint);
    }
    draw_count(d, font, {{pointer.x + 12, pointer.y + 10}, ss}, items::slot_count(carry), count_px, outline);
  }
}

}  // namespace game::items
