// The storage-box panel's moves, its closing rules and its drawing.
#include "game/items/box_menu.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "engine/render/viewport.hpp"
#include "game/items/box_meta.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/items/panel_common.hpp"
#include "game/items/panel_sounds.hpp"
#include "game/player/player.hpp"
#include "game/player/player_world.hpp"
#include "game/player/vitals_world.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/tiles.hpp"

namespace game::items {

using eng::Record;

namespace {
// Shows this machine's copy of a storage box and turns clicks into requests to the host. A click
// never edits the shown slots itself: they change when the host's slot change or snapshot arrives.
// What the player gives leaves the hand or the carry before the request goes out, and what comes
// back arrives through _on_box_return, which hands it to the carry, the selected slot or the
// player's slots. pending_ lists the unanswered requests in sending order, so each must be queued
// exactly once. Closing returns the carry first and then commits the box.
Record meta_of(const Record& s) { return has_meta(s) ? s["meta"] : Record::object(); }
constexpr int BOX_SLOTS = BOX_COLS * BOX_ROWS;
}  // namespace

VorbliteBoxMenu::VorbliteBoxMenu() : eng::Widget("VorbliteBoxMenu"), _carry(empty_stack()) {
  visible = false;
  focusable = true;
  mouse_filter = MouseFilter::Pass;
  // slot_at and draw index the full grid without a check, so it has to exist before the first box
  // arrives.
  _ensure_grid_size();
}

void VorbliteBoxMenu::enter_tree() {
  eng::Input& input = ctx().input();
  // Bound only when the action is missing, so a binding made earlier is kept.
  if (!input.has_action("toggle_box")) input.bind("toggle_box", eng::InputBinding::key(eng::keys::F));
  set_update_enabled(true);
}

// Null outside the tree or when no such node has joined, so callers test the result each time.
Hotbar* VorbliteBoxMenu::hotbar() const { return is_inside_tree() ? tree().first_in_role_as<Hotbar>("hotbar") : nullptr; }
InventoryMenu* VorbliteBoxMenu::inventory() const {
  return is_inside_tree() ? tree().first_in_role_as<InventoryMenu>("inventory") : nullptr;
}

// Brings the record to exactly BOX_SLOTS entries: surplus ones fall off the end, missing ones are
// filled with empty stacks. It must run after each replacement of `box`, since the unchecked
// indexing elsewhere relies on that length.
void VorbliteBoxMenu::_ensure_grid_size() {
  if (!box.is_object()) box = Record::object();
  Record slots = box.contains("slots") && box["slots"].is_array() ? box["slots"] : Record::array();
  while (slots.size() > size_t(BOX_SLOTS)) slots.erase(slots.size() - 1);
  while (slots.size() < size_t(BOX_SLOTS)) slots.push_back(empty_stack());
  box["cols"] = BOX_COLS;
  box["rows"] = BOX_ROWS;
  box["slots"] = std::move(slots);
}

// The index must already lie within the grid. The reference points into `box` and does not outlive
// its replacement, so the click handlers copy the stack.
const Record& VorbliteBoxMenu::slot_at(int idx) const { return box["slots"][size_t(idx)]; }

// ---------------------------------------------------------------------------------------------------------
// The host's answers

void VorbliteBoxMenu::open_for_world(world_model::Cell c, const Record& snapshot) {
  // Worked out before the cell and visibility are overwritten. For a box already on show only the
  // contents are renewed; the other panels, the focus and the sound are left alone.
  const bool refresh = visible && has_world_box && c == cell;
  cell = c;
  has_world_box = true;
  box = snapshot.is_object() ? snapshot : Record::object();
  _box_rev = eng::rec::get_int(box, "_rev", 0);
  _box_uuid = box.contains("uuid") && box["uuid"].is_string() ? box["uuid"].get<std::string>() : std::string();
  if (_box_uuid.empty()) {
    // A box without an identity gets one by making up a single box item and borrowing the uuid
    // that ensure_for_slot gives it.
    _box_uuid = ensure_for_slot({{"id", world_model::ITEM_VORBLITE_BOX}, {"count", 1}})["meta"]["box"]["uuid"];
    box["uuid"] = _box_uuid;
  }
  _ensure_grid_size();
  if (refresh) return;
  // Opening exclusively: every other item panel closes.
  for (const char* role : {"inventory", "crafting", "oven", "wheel_menu"}) {
    auto* panel = dynamic_cast<PanelToggle*>(tree().first_in_role(role));
    // toggle_visible would open a closed panel, hence the test first.
    if (panel && panel->panel_open()) panel->toggle_visible();
  }
  if (!has_role("vorblite_box_menu")) join_role("vorblite_box_menu");
  z_index = 900;
  visible = true;
  grab_focus();
  refresh_left_ = REFRESH_SEC;
  play_panel_sound(*this, BOX_OPEN_SOUND_PLAYER, BOX_OPEN_SOUND_PATH);
}

void VorbliteBoxMenu::_on_box_slot(world_model::Cell c, int idx, const Record& stack, int64_t new_rev) {
  // Messages for a box other than the last one opened are dropped.
  if (!has_world_box || c != cell) return;
  // An index outside the grid changes no slot, but its revision still counts below.
  if (idx >= 0 && idx < BOX_SLOTS) box["slots"][size_t(idx)] = stack;
  // A revision that skips one means a change went missing: ask for the whole box.
  if (new_rev != _box_rev + 1 && visible && table) table->send_refresh(cell);
  // Taken over even after a gap, so one gap asks once: holding 7, a change numbered 10 asks for a
  // refresh, and 11 after it does not.
  _box_rev = new_rev;
}

void VorbliteBoxMenu::_on_box_snapshot(world_model::Cell c, const Record& snapshot) {
  if (!has_world_box || c != cell || !snapshot.is_object()) return;
  // A snapshot without a revision keeps the one already held.
  const int64_t rev = eng::rec::get_int(snapshot, "_rev", _box_rev);
  box = snapshot;
  _box_rev = rev;
  _ensure_grid_size();
}

void VorbliteBoxMenu::_on_box_return(world_model::Cell, const Record& stack, BoxDest dest) {
  // Every request has exactly one answer, in order: this one settles the oldest.
  if (!pending_.empty()) pending_.pop_front();
  const int64_t id = slot_id(stack);
  // Clamped while still 64 bits wide, so the narrowing to int cannot overflow.
  int n = int(std::clamp<int64_t>(slot_count(stack), 0, STACK_MAX));
  // An empty answer has still settled its request above. Were this return to come before the pop,
  // every later answer would settle the wrong entry.
  if (id <= 0 || n <= 0) return;
  // The carry and the selected slot belong to the shown panel: an answer that arrives after it closed goes
  // to the player's slots as any other.
  if (!visible) dest = BoxDest::Player;
  const Record meta = meta_of(stack);
  const int cap = stack_cap_for(id);
  // Moves as much of n as fits into one slot and leaves the rest in n. Stacks merge only when
  // neither side has metadata, because a merged stack could keep just one of them. With a cap of
  // 20, a slot of 15 and 8 coming back, 5 go in and n stays 3.
  auto into = [&](Record& slot) {
    if (slot_empty(slot)) {
      const int k = std::min(n, cap);
      slot = Record{{"id", id}, {"count", k}};
      if (!meta.empty()) slot["meta"] = meta;
      n -= k;
    } else if (slot_id(slot) == id && cap > 1 && !has_meta(slot) && meta.empty()) {
      const int k = std::min<int>(n, std::max<int>(0, cap - int(slot_count(slot))));
      slot["count"] = slot_count(slot) + k;
      n -= k;
    }
  };
  Hotbar* hb = hotbar();
  if (dest == BoxDest::Carry) into(_carry);
  if (dest == BoxDest::Selected && hb) {
    // This is the slot selected now, not when the request was made. If it holds something else,
    // `into` takes nothing and the stack goes on to the player's other slots.
    Record& sel = hb->slots()[size_t(hb->selected)];
    into(sel);
    sel = hb->_sanitize_slot(sel);
    hb->_sync_icons_from_world();
    hb->_ensure_spyglass();
    hb->_touch_player_save();
  }
  // Takes both the stacks meant for the player and whatever the carry or selected slot could not
  // hold.
  if (n > 0) n = _player_try_add(id, n, meta);
  if (n > 0) {
    Record rest = stack;
    rest["count"] = n;
    _give_or_put_back(rest);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Giving and taking

int VorbliteBoxMenu::_player_room(int64_t id) const {
  int room = 0;
  // The amount asked about is as large as all the slots could hold, so the answer is the true free
  // space and not cut short by the question.
  if (Hotbar* hb = hotbar()) room += hb->space_for(id, STACK_MAX * Hotbar::SLOT_COUNT);
  if (InventoryMenu* inv = inventory()) room += inv->space_for(id, STACK_MAX * InventoryMenu::SLOT_COUNT);
  // Takes still under way have claimed their room: with space for 30 and 20 of the same item
  // requested, only 10 may be asked for now. Without this, two quick clicks would count the same
  // space twice.
  for (const Pending& p : pending_)
    if (p.id == id) room -= p.room_held;
  // The player's slots may have filled since those requests, which could push the sum below zero.
  return std::max(0, room);
}

// Queued before sending, so an answer delivered during the call finds its own entry. Every put,
// swap and take must pass through one of these three helpers, or the oldest-first matching in
// _on_box_return slips.
void VorbliteBoxMenu::_send_put(int idx, const Record& stack, BoxDest dest) {
  pending_.push_back({slot_id(stack), 0});
  table->send_put(cell, idx, stack, dest);
}

void VorbliteBoxMenu::_send_swap(int idx, const Record& expect, const Record& stack, BoxDest dest) {
  pending_.push_back({slot_id(stack), 0});
  table->send_swap(cell, idx, expect, stack, dest);
}

// room_held is the space _player_room keeps back until the answer comes. A take into the carry
// holds none, as the carry is not one of the player's slots.
void VorbliteBoxMenu::_send_take(int idx, int64_t id, int64_t count, BoxDest dest, int room_held) {
  pending_.push_back({id, room_held});
  table->send_take(cell, idx, id, count, dest);
}

// Fills the hotbar before the inventory and returns what found no place; with neither present that
// is the whole amount.
int VorbliteBoxMenu::_player_try_add(int64_t id, int amount, const Record& meta) {
  int rest = amount;
  if (Hotbar* hb = hotbar()) rest = hb->add_with_meta(id, rest, meta);
  if (rest > 0)
    if (InventoryMenu* inv = inventory()) rest = inv->add_with_meta(id, rest, meta);
  return rest;
}

// The last resort for items without a slot: dropped at the player first, and only if that is
// refused sent back to the box. The index -1 names no slot of the grid.
void VorbliteBoxMenu::_give_or_put_back(const Record& stack) {
  if (slot_empty(stack)) return;
  Hotbar* hb = hotbar();
  if (hb && hb->request_drop_at_player(slot_id(stack), int(slot_count(stack)), meta_of(stack))) return;
  if (table && has_world_box && fits_into_box(stack)) _send_put(-1, stack, BoxDest::Player);
}

void VorbliteBoxMenu::_take(int idx, int64_t count, BoxDest dest) {
  // A quick move with no room arrives here with a count of 0 and sends nothing.
  if (!table || !has_world_box || count <= 0) return;
  _send_take(idx, slot_id(slot_at(idx)), count, dest, int(count));
}

void VorbliteBoxMenu::_swap_with_hotbar_from_box(int idx) {
  Hotbar* hb = hotbar();
  if (!hb || !table || !has_world_box || idx < 0 || idx >= BOX_SLOTS) return;
  const Record b = slot_at(idx);
  // A reference into the live hotbar, so the changes below take effect at once, while `b` is a
  // copy that stays as the player saw it.
  Record& h = hb->slots()[size_t(hb->selected)];
  const int64_t cap = std::min<int64_t>(hb->_stack_cap_for(slot_id(b)), BOX_SLOT_MAX);
  if (slot_empty(b) && slot_empty(h)) return;
  // A box at the nesting limit stays in the hand: in the box it would make one level too many. So does an item
  // a placement on its way will pay with: given away too, the placement found nothing to take, and its block
  // stood in the world for free.
  if (!fits_into_box(h)) return;
  if (!slot_empty(h) && slot_promised && slot_promised(hb->selected, slot_id(h))) return;
  if (slot_empty(h)) {
    // The whole box stack into the selected slot.
    _take(idx, slot_count(b), BoxDest::Selected);
    return;
  }
  Record given;
  if (!slot_empty(b) && slot_id(b) == slot_id(h) && cap > 1) {
    // Only what the box stack can still take is given: with a cap of 60, 50 in the box and 12 in
    // the hand, 10 go and 2 stay. A full box stack leaves both sides as they were.
    const int64_t k = std::min<int64_t>(slot_count(h), std::max<int64_t>(0, cap - slot_count(b)));
    if (k <= 0) return;
    given = Record{{"id", slot_id(h)}, {"count", k}};
    h["count"] = slot_count(h) - k;
    if (slot_count(h) <= 0) h = empty_slot();
    _send_put(idx, given, BoxDest::Selected);
  } else {
    // Copied before the hand is emptied. The items leave the hand ahead of the request, so they
    // cannot be spent again while it travels.
    given = Record{{"id", slot_id(h)}, {"count", slot_count(h)}};
    if (has_meta(h)) given["meta"] = h["meta"];
    h = empty_slot();
    // An empty box slot needs only a put; otherwise the stack shown here goes along as the one
    // expected in exchange.
    if (slot_empty(b))
      _send_put(idx, given, BoxDest::Selected);
    else
      _send_swap(idx, b, given, BoxDest::Selected);
  }
  // Reached only when the hand has changed. For the take into an empty hand, _on_box_return does
  // the same work once the stack arrives.
  hb->_sync_icons_from_world();
  hb->_ensure_spyglass();
  hb->_touch_player_save();
}

void VorbliteBoxMenu::_quick_move_to_player(int idx) {
  if (idx < 0 || idx >= BOX_SLOTS || slot_empty(slot_at(idx))) return;
  // Asks for no more than the player can hold: from a stack of 40 with room for 15, 15 are
  // requested and 25 stay in the box.
  const int64_t n = std::min<int64_t>(slot_count(slot_at(idx)), _player_room(slot_id(slot_at(idx))));
  _take(idx, n, BoxDest::Player);
}

void VorbliteBoxMenu::_quick_move_one_to_player(int idx) {
  if (idx < 0 || idx >= BOX_SLOTS || slot_empty(slot_at(idx))) return;
  if (_player_room(slot_id(slot_at(idx))) < 1) return;
  _take(idx, 1, BoxDest::Player);
}

void VorbliteBoxMenu::_click_slot(int idx) {
  if (!table || !has_world_box || idx < 0 || idx >= BOX_SLOTS) return;
  const Record s = slot_at(idx);
  if (slot_empty(_carry)) {
    // The carry stays empty until the answer comes, so a second click can send another take;
    // whatever the carry cannot hold by then goes to the player's slots.
    if (!slot_empty(s)) _send_take(idx, slot_id(s), slot_count(s), BoxDest::Carry, 0);  // into the carry
    return;
  }
  if (!fits_into_box(_carry)) return;
  const int64_t id = slot_id(_carry);
  const int64_t cap = std::min<int64_t>(stack_cap_for(id), BOX_SLOT_MAX);
  // An empty slot takes any carry up to the cap; a filled one only more of the same item, and only
  // from a carry without metadata. With a cap of 20, 15 in the slot and 8 carried, 5 are sent and
  // 3 stay on the pointer.
  if (slot_empty(s) || (slot_id(s) == id && slot_count(s) < cap && !has_meta(_carry))) {
    const int64_t room = slot_empty(s) ? cap : cap - slot_count(s);
    const int64_t k = std::min(room, slot_count(_carry));
    Record given = Record{{"id", id}, {"count", k}};
    if (has_meta(_carry)) given["meta"] = _carry["meta"];
    _carry["count"] = slot_count(_carry) - k;
    if (slot_count(_carry) <= 0) _carry = empty_stack();
    _send_put(idx, given, BoxDest::Carry);
    return;
  }
  // A different item, a full stack or a carry with metadata ends here. The whole carry is offered
  // for the slot's stack, and the answer fills the carry again.
  Record given = _carry;
  _carry = empty_stack();
  _send_swap(idx, s, given, BoxDest::Carry);
}

void VorbliteBoxMenu::_return_carry() {
  if (slot_empty(_carry)) return;
  const int rest = _player_try_add(slot_id(_carry), int(slot_count(_carry)), meta_of(_carry));
  Record left = _carry;
  left["count"] = rest;
  // Emptied before the remainder is passed on, so the same items are never held in two places.
  _carry = empty_stack();
  if (rest > 0) _give_or_put_back(left);
}

void VorbliteBoxMenu::request_open(world_model::Cell c) {
  // Nothing is shown yet; the panel appears when the answer calls open_for_world.
  if (table) table->send_open(c);
}

void VorbliteBoxMenu::_commit_and_close() {
  // Comes before the commit, since returning the carry may itself send a put to this box, and
  // before hiding the panel.
  _return_carry();
  // The identity and revision are tracked outside the record, and a snapshot may have replaced it
  // without them, so they are written back before it is sent.
  box["uuid"] = _box_uuid;
  box["_rev"] = _box_rev;
  if (has_world_box && table) table->send_commit(cell, box);
  play_panel_sound(*this, BOX_CLOSE_SOUND_PLAYER, BOX_CLOSE_SOUND_PATH);
  // From here on, late answers meant for the carry or the selected slot go to the player's slots
  // instead.
  visible = false;
  release_focus();
  // update stops tracking the pointer once the panel is hidden, so the hover and the hand cursor
  // have to be reset here.
  hover = -1;
  hover_close = false;
  point_hand(false);
}

// ---------------------------------------------------------------------------------------------------------
// Frames and input

std::optional<world_model::Cell> VorbliteBoxMenu::_nearest_vorblite_box_cell() const {
  auto* world = tree().first_in_role_as<PlayerWorld>("world");
  eng::TileLayer* ground = world ? world->ground_layer() : nullptr;
  Player* me = local_player(const_cast<VorbliteBoxMenu*>(this)->ctx());
  if (!ground || !me) return std::nullopt;
  const eng::Vec2i at = ground->world_to_cell(me->global_position());
  std::optional<world_model::Cell> best;
  int best_d = 0;
  // Searches the square around the player and compares squared distances, which order the same as
  // real ones. On a tie the first one found stays: the leftmost, then the topmost.
  for (int dx = -close_radius_cells; dx <= close_radius_cells; ++dx)
    for (int dy = -close_radius_cells; dy <= close_radius_cells; ++dy) {
      const eng::Vec2i c{at.x + dx, at.y + dy};
      if (ground->cell_source(c) != world_model::SRC || ground->cell_atlas(c) != world_model::T_VORBLITE_BOX) continue;
      const int d = dx * dx + dy * dy;
      if (!best || d < best_d) {
        best = c;
        best_d = d;
      }
    }
  return best;
}

void VorbliteBoxMenu::update(double dt) {
  position = {0, 0};
  // Kept up while hidden too, as the panel is centred in this size and must be right in the frame
  // it opens.
  size = ctx().viewport().size().to_vec2();
  if (!visible) return;
  // The pointer moves over the panel without an event reaching it (from outside, or as the window resizes).
  _hover_at(ctx().input().mouse_position());
  for (const char* role : {"inventory", "crafting", "oven", "wheel_menu"}) {
    auto* panel = dynamic_cast<PanelToggle*>(tree().first_in_role(role));
    if (panel && panel->panel_open()) {
      // The other half of opening exclusively: when another item panel opens over this one, this
      // one gives way.
      _commit_and_close();
      return;
    }
  }
  auto* world = tree().first_in_role_as<PlayerWorld>("world");
  eng::TileLayer* ground = world ? world->ground_layer() : nullptr;
  if (has_world_box) {
    // Closes when the box's tile has been removed or changed. The null test comes first, and the
    // distance check below relies on it.
    if (!ground || ground->cell_source(cell) != world_model::SRC || ground->cell_atlas(cell) != world_model::T_VORBLITE_BOX) {
      _commit_and_close();
      return;
    }
    if (Player* me = local_player(ctx())) {
      const eng::Vec2i at = ground->world_to_cell(me->global_position());
      // The larger of the two offsets counts, which is the same square that
      // _nearest_vorblite_box_cell searches. With a radius of 3, a box at (3, 3) stays open and
      // one at (4, 0) closes.
      if (std::max(std::abs(at.x - cell.x), std::abs(at.y - cell.y)) > close_radius_cells) {
        _commit_and_close();
        return;
      }
    }
    // A lost change can leave this copy behind the host's: ask for the whole box now and then.
    refresh_left_ -= dt;
    if (refresh_left_ <= 0 && table) {
      refresh_left_ = REFRESH_SEC;
      table->send_refresh(cell);
    }
  }
}

void VorbliteBoxMenu::on_input(eng::InputEvent& ev) {
  if (ev.accepted || ev.kind != eng::InputEvent::Kind::Key || !ev.pressed || ev.echo) return;
  // While the command box is open, the keys are text for it and must not toggle the panel.
  if (command_box_open(tree())) return;
  eng::Input& input = ctx().input();
  if (input.event_is_action(ev, "toggle_box")) {
    if (visible) {
      _commit_and_close();
      ev.accept();
    } else if (auto c = _nearest_vorblite_box_cell(); c && table) {
      // Accepted only when a box is near; otherwise the key press stays free for others.
      request_open(*c);
      ev.accept();
    }
  } else if (visible && input.event_is_action(ev, "ui_cancel")) {
    _commit_and_close();
    ev.accept();
  }
}

void VorbliteBoxMenu::gui_input(eng::InputEvent& ev) {
  using K = eng::InputEvent::Kind;
  if (!visible) return;
  if (ev.kind != K::MouseButton && ev.kind != K::MouseMotion && ev.kind != K::Touch) return;
  // Has to run before the press is judged, because hover_close below is read from this very
  // position.
  _hover_at(ev.position);
  const std::optional<int> at = _slot_at(ev.position);
  if (!((ev.kind == K::MouseButton || ev.kind == K::Touch) && ev.pressed)) return;
  // A touch counts as a left click, so the carry and the single-item move need a mouse.
  const bool left = ev.kind == K::Touch || ev.button == eng::MouseButton::Left;
  const bool right = ev.kind == K::MouseButton && ev.button == eng::MouseButton::Right;
  const bool shift = (ev.mods & eng::keys::MOD_SHIFT) != 0;
  if (left && hover_close) {
    ev.accept();
    _commit_and_close();
    return;
  }
  // A press in the gap between slots is left unaccepted.
  if (!at) return;
  ev.accept();
  if (left && shift)
    _quick_move_to_player(*at);
  else if (left)
    _swap_with_hotbar_from_box(*at);
  else if (right && shift)
    _quick_move_one_to_player(*at);
  else if (right)
    _click_slot(*at);
}

eng::Rect2 VorbliteBoxMenu::_panel_rect() const {
  // Slots are 60 wide with gaps of 8, plus 12 on the left, right and bottom and 20 on top. Four
  // columns would give 4 * 60 + 3 * 8 = 264, or 288 with margins. _slot_rect uses the same
  // numbers, so change both together.
  const eng::Vec2 grid{BOX_COLS * 60.0 + (BOX_COLS - 1) * 8.0, BOX_ROWS * 60.0 + (BOX_ROWS - 1) * 8.0};
  const eng::Vec2 wh{grid.x + 24, grid.y + 12 + 20};
  return {{std::floor((size.x - wh.x) / 2), std::floor((size.y - wh.y) / 2)}, wh};
}

eng::Rect2 VorbliteBoxMenu::_slot_rect(int i) const {
  const eng::Rect2 p = _panel_rect();
  // 68 is a slot plus its gap. In a grid four wide, slot 5 is column 1, row 1, and starts 80 right
  // of and 88 below the panel's corner.
  return {{p.position.x + 12 + (i % BOX_COLS) * 68.0, p.position.y + 20 + (i / BOX_COLS) * 68.0}, {60, 60}};
}

eng::Rect2 VorbliteBoxMenu::_close_rect() const {
  const eng::Rect2 p = _panel_rect();
  // The button sits outside the panel, 8 to its right, so has_point must test it separately.
  return {{p.position.x + p.size.x + 8, p.position.y - 8}, {24, 24}};
}

void VorbliteBoxMenu::_hover_at(eng::Vec2 p) {
  // Also kept for draw, which hangs the carried stack on this point.
  pointer = p;
  hover = _slot_at(p).value_or(-1);
  hover_close = _close_rect().has_point(p);
  point_hand(hover >= 0 || hover_close);
}

bool VorbliteBoxMenu::has_point(eng::Vec2 local) const {
  // The widget spans the whole view, so without this narrower test it would catch the pointer
  // everywhere.
  return visible && (_panel_rect().has_point(local) || _close_rect().has_point(local));
}

std::optional<int> VorbliteBoxMenu::_slot_at(eng::Vec2 p) const {
  for (int i = 0; i < BOX_SLOTS; ++i)
    if (_slot_rect(i).has_point(p)) return i;
  return std::nullopt;
}

void VorbliteBoxMenu::draw(eng::DrawList& d) {
  Hotbar* hb = hotbar();
  InventoryMenu* inv = inventory();
  const auto font = panel_font(ctx());
  const eng::Rect2 panel = _panel_rect();
  // Colours come from the inventory when there is one, so the two panels match; the fixed values
  // serve otherwise.
  d.rect(panel, inv ? inv->bg_color : rgba(0, 0, 0, 0.65));
  d.rect_outline(panel, inv ? inv->panel_outline : rgba(1, 1, 1, 0.25), 2);
  const eng::Rect2 x = _close_rect();
  d.rect(x, rgba(0.1, 0.1, 0.1, hover_close ? 0.98 : 0.85));
  d.rect_outline(x, rgba(1, 1, 1, 0.6), 2);
  d.line(x.position + eng::Vec2{6, 6}, x.position + eng::Vec2{18, 18}, rgba(1, 1, 1, 1), 2);
  d.line(x.position + eng::Vec2{18, 6}, x.position + eng::Vec2{6, 18}, rgba(1, 1, 1, 1), 2);
  for (int i = 0; i < BOX_SLOTS; ++i) {
    const eng::Rect2 r = _slot_rect(i);
    eng::Color fill = inv ? inv->slot_fill : rgba(0.1, 0.1, 0.1, 0.85);
    if (i == hover) fill.a = 0.95f;
    d.rect(r, fill);
    d.rect_outline(r, inv ? inv->slot_outline : rgba(1, 1, 1, 0.45), 2);
    const Record& s = slot_at(i);
    if (slot_empty(s)) continue;
    // An item without an icon still shows as a pale square, so its slot does not look empty.
    if (auto icon = hb ? hb->icon_for(slot_id(s)) : nullptr)
      draw_icon_in_slot(d, icon, r);
    else
      d.rect({r.position + eng::Vec2{6, 6}, r.size - eng::Vec2{12, 12}}, rgba(1, 1, 1, 0.2));
    draw_count(d, font, r, slot_count(s), 16, 4);
    draw_durability_bar(d, r, s);
  }
  // Drawn last so that it lies over the slots.
  if (!slot_empty(_carry)) {
    if (auto icon = hb ? hb->icon_for(slot_id(_carry)) : nullptr; icon && icon->width() > 0 && icon->height() > 0) {
      // Fits the icon into 52 by 52 without distortion: 26 by 13 gives min(2, 4) = 2 and is drawn
      // 52 by 26. The test above keeps a zero side from being divided by.
      const double ik = std::min(52.0 / icon->width(), 52.0 / icon->height());
      const eng::Vec2 wh{icon->width() * ik, icon->height() * ik};
      d.texture(icon, {{pointer.x - wh.x / 2, pointer.y - wh.y / 2}, wh}, std::nullopt,
                inv ? inv->carry_tint : rgba(1, 1, 1, 0.95));
    }
    draw_count(d, font, {pointer + eng::Vec2{12, 10}, {60, 60}}, slot_count(_carry), 16, 4);
  }
}

}  // namespace game::items
