// The hotbar's slots, selection, removals, input, name hint, drawing and desktop placement.
#include "game/items/hotbar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "game/session/game_session.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/items/panel_common.hpp"
#include "game/items/tool_durability.hpp"
#include "game/player/player.hpp"
#include "game/player/stats_hud.hpp"
#include "game/player/vitals_world.hpp"
#include "game/world_model/items.hpp"

namespace game::items {

namespace {
namespace wm = world_model;

// Keeps the hotbar's item slots and everything that reads, changes or shows them. Every change to
// the slots in this code ends in a request to save the player, and a change to the selected slot
// also brings the spyglass into line with what is now held. The name hint and the icon squeeze are
// optional timers that update advances and draw reads. On a desktop the bar also scales and places
// itself, then places the status widgets above it over several frames. Dropping, the spyglass and
// the inventory button work through hooks, which may be unset.
constexpr double HINT_IN = 0.1, HINT_HOLD = 0.9, HINT_OUT = 0.25;
constexpr double HINT_CORNER_RADIUS = 6;  // the name hint's curved corners
// The two phases of an icon's squeeze, in seconds: from narrow and tall to almost normal, then on
// to normal.
constexpr double SQUEEZE_A = 0.08, SQUEEZE_B = 0.12;
constexpr eng::Vec2 SQUEEZE_START{0.48, 1.56}, SQUEEZE_MID{0.98, 1.03};

// Fast at first, slow at the end: 0.5 gives 1 - 0.125 = 0.875. The input is clamped, so a late
// frame cannot overshoot.
double ease_out_cubic(double t) {
  const double u = 1 - std::clamp(t, 0.0, 1.0);
  return 1 - u * u * u;
}

eng::Vec2 lerp(eng::Vec2 a, eng::Vec2 b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Has to run before the slot is changed, since it copies the id and meta from it. `count` is what
// was taken, not what the slot holds.
Taken taken_of(const eng::Record& slot, int count) {
  Taken t;
  t.id = slot_id(slot);
  t.count = count;
  if (slot.contains("meta") && slot["meta"].is_object()) t.meta = slot["meta"];
  return t;
}
}  // namespace

Hotbar::Hotbar() : eng::Widget("itembar"), slots_(size_t(SLOT_COUNT), empty_slot()) {}

// The lookups that may need other nodes are deferred. The world can still be missing then, so
// _wait_for_world_ready keeps trying.
void Hotbar::enter_tree() {
  join_role("hotbar");
  eng::Input& input = ctx().input();
  if (!input.has_action("drop_one")) input.bind("drop_one", eng::InputBinding::key(eng::keys::Q));
  _ensure_icon_for(ITEM_CRAFT);
  // Unnamed items are left out, and display_name makes up a text for them.
  for (const auto& [id, name] : wm::name_map_for_hotbar())
    if (!name.empty()) name_by_item[id] = name;
  // Every panel and dropped item draws from this registry: it holds every item's icon, not only the slots'.
  defer([this] { _sync_icons_from_world(); });
  defer([this] { _wait_for_world_ready(); });
  // A first size for a bar that was given none: 8 slots of 60 and 7 gaps of 8 make 536. On a
  // desktop the scaling on the next line replaces it.
  if (size.x <= 0 || size.y <= 0) size = {8 * 60 + 7 * 8, 64};
  _apply_desktop_scaling();
  set_update_enabled(true);
}

// Tries again every WORLD_RETRY_SEC until a world node exists, then syncs the icons once more and
// sets the spyglass for the item selected at the start.
void Hotbar::_wait_for_world_ready() {
  if (!tree().first_in_role("world")) {
    tree().create_timer(WORLD_RETRY_SEC, false)->timeout.connect([this] { _wait_for_world_ready(); }, lifetime());
    return;
  }
  _sync_icons_from_world();
  defer([this] { _ensure_spyglass(); });
}

// An empty timer means that nothing is running, so a finished hint or squeeze is reset rather than
// left at its end value. The layout after them is for desktops only.
void Hotbar::update(double dt) {
  if (hint_time) {
    *hint_time += dt;
    // The hint lasts 0.1 + 0.9 + 0.25 = 1.25 seconds in all.
    if (*hint_time >= HINT_IN + HINT_HOLD + HINT_OUT) hint_time.reset();
  }
  for (auto& t : squeeze_time_)
    if (t && (*t += dt) >= SQUEEZE_A + SQUEEZE_B) t.reset();
  if (!_is_pc()) return;
  // After a resize the widgets are placed again and, a frame later, once more: by then they have redrawn at
  // the new scale.
  if (ctx().viewport().size() != last_view_) {
    _apply_desktop_scaling();
    request_status_layout(2);
  }
  _step_status_layout();
}

// Takes the larger number of passes, so a new request never shortens one still pending. Clearing
// the prepared flag makes the next pass apply the current scale before it measures.
void Hotbar::request_status_layout(int passes) {
  status_passes_due_ = std::max(status_passes_due_, passes);
  status_prepared_ = false;
}

// Each pass takes two steps in separate updates: set the widgets' scale, then measure and place
// them. Two passes thus need at least four updates. While a widget is missing, the step is
// repeated and no pass is used up.
void Hotbar::_step_status_layout() {
  if (status_passes_due_ <= 0) return;
  if (!status_prepared_) {
    status_prepared_ = _prepare_status_widgets();
    return;
  }
  status_prepared_ = false;
  if (_layout_status_over_slots()) --status_passes_due_;
}

// ---------------------------------------------------------------------------------------------------------
// Adding

int Hotbar::_stack_cap_for(int64_t id) const { return items::stack_cap_for(id); }
eng::Record Hotbar::_sanitize_slot(const eng::Record& slot) const { return items::sanitize_slot(slot); }

// Called by the adders for each slot they write. It records whether the selected slot was among
// them, which try_add and add_with_meta pass on to after_change.
void Hotbar::slot_written(int i) {
  _ensure_icon_for(slot_id(slots_[size_t(i)]));
  _kick_icon_squeeze(i);
  if (i == selected) written_selected_ = true;
}

// The closing step of each change. The spyglass check is needed only when the selected slot may
// hold something else now.
void Hotbar::after_change(bool spyglass_check) {
  _touch_player_save();
  if (spyglass_check) _ensure_spyglass();
}

// Returns how many did not fit, 0 when all did. The flag has to be cleared first, or an earlier
// add to the selected slot would count for this one.
int Hotbar::try_add(int64_t item_id, int amount) {
  written_selected_ = false;
  const int left = items::try_add(slots_, item_id, amount, [this](int i) { slot_written(i); });
  after_change(written_selected_);
  return left;
}

// As try_add, for a stack that carries meta.
int Hotbar::add_with_meta(int64_t item_id, int amount, const eng::Record& meta) {
  written_selected_ = false;
  const int left = items::add_with_meta(slots_, item_id, amount, meta, [this](int i) { slot_written(i); });
  after_change(written_selected_);
  return left;
}

int Hotbar::space_for(int64_t item_id, int amount) const { return items::space_for(slots_, item_id, amount); }
bool Hotbar::has_space_for(int64_t item_id, int amount) const { return space_for(item_id, amount) >= amount; }

int Hotbar::add(int64_t item_id, int amount) {
  _touch_player_save();
  return try_add(item_id, amount);
}

// ---------------------------------------------------------------------------------------------------------
// Reading and removing

int Hotbar::get_selected_item_id() const {
  const eng::Record& s = slots_[size_t(std::clamp(selected, 0, SLOT_COUNT - 1))];
  return slot_empty(s) ? 0 : slot_id(s);
}

// The basis of most removals. It takes at most what the slot holds: asking for 5 from a stack of 3
// gives a count of 3 and leaves the slot empty. A bad index, an empty slot or n of 0 or less gives
// a default Taken and changes nothing.
Taken Hotbar::consume_from_index(int idx, int n) {
  if (idx < 0 || idx >= SLOT_COUNT || n <= 0) return {};
  eng::Record& s = slots_[size_t(idx)];
  if (slot_empty(s)) return {};
  const int64_t count = items::slot_count(s);
  const int take = int(std::min<int64_t>(n, count));
  Taken t = taken_of(s, take);
  // A used-up stack is replaced by an empty slot, so no id or meta stays behind; a remaining stack
  // only gets its new count.
  if (count - take <= 0)
    s = empty_slot();
  else
    s["count"] = count - take;
  after_change(idx == selected);
  return t;
}

int Hotbar::consume_selected(int n) { return consume_from_index(selected, n).count; }

// Removes from the first slot onward until n are gone. With stacks of 3 and 4, asking for 5
// empties the first and leaves 2 in the second. When there are too few, what was found is still
// removed, so the caller must compare the result with n.
int Hotbar::consume_item_id(int64_t id, int n) {
  if (id == 0 || n <= 0) return 0;
  int removed = 0;
  bool touched_selected = false;
  for (int i = 0; i < SLOT_COUNT && removed < n; ++i) {
    eng::Record& s = slots_[size_t(i)];
    if (slot_empty(s) || slot_id(s) != id) continue;
    const int64_t count = items::slot_count(s);
    const int take = int(std::min<int64_t>(n - removed, count));
    removed += take;
    if (count - take <= 0)
      s = empty_slot();
    else
      s["count"] = count - take;
    touched_selected = touched_selected || i == selected;
  }
  // One save request and one spyglass check for the whole removal, not one per slot.
  if (removed > 0) after_change(touched_selected);
  return removed;
}

// Takes only if the selection still holds the item the caller expects. An expected id of 0 is
// refused because an empty slot also reads as 0.
Taken Hotbar::consume_selected_exact_id(int64_t expected_id, int n) {
  if (get_selected_item_id() != expected_id || expected_id == 0) return {};
  return consume_from_index(selected, n);
}

// Takes the one item that is placed, from the selected slot if that holds the item, else from the
// first slot that qualifies. Meta is compared when the caller asks for it or the item is of a kind
// that bears meta, and only if an expected meta was given.
Taken Hotbar::consume_for_place(int64_t item_id, bool require_meta, const eng::Record& expect_meta) {
  const bool meta_rule = require_meta || is_meta_bearing(item_id);
  auto holds = [&](int i) {
    const eng::Record& s = slots_[size_t(i)];
    return !slot_empty(s) && slot_id(s) == item_id;
  };
  auto qualifies = [&](int i) {
    if (!meta_rule || expect_meta.empty()) return true;
    const eng::Record& s = slots_[size_t(i)];
    return s.contains("meta") && s["meta"] == expect_meta;
  };
  // If the selected slot holds the item but its meta differs, nothing is taken; the search does
  // not go on to another slot that would match.
  if (holds(selected)) return qualifies(selected) ? consume_from_index(selected, 1) : Taken{};
  for (int i = 0; i < SLOT_COUNT; ++i)
    if (holds(i) && qualifies(i)) return consume_from_index(i, 1);
  return {};
}

// Removes one item but reports a count of 0. Callers have to tell success by the id, as drop_from
// does.
Taken Hotbar::consume_one_with_meta() {
  Taken t = consume_from_index(selected, 1);
  t.count = 0;
  return t;
}

Taken Hotbar::drop_one() { return consume_one_with_meta(); }

// Empties the inventory as well. If the node in that role is not an InventoryMenu, its slots are
// cleared directly and it is asked to redraw.
void Hotbar::clear_all() {
  for (eng::Record& s : slots_) s = empty_slot();
  hint_time.reset();
  if (auto* inv = tree().first_in_role_as<InventoryMenu>("inventory")) {
    inv->clear_all();
  } else if (auto* owner = tree().first_in_role_as<SaveSlots>("inventory")) {
    for (eng::Record& s : owner->slots()) s = empty_slot();
    owner->queue_redraw();
  }
  _touch_player_save();
}

// ---------------------------------------------------------------------------------------------------------
// Icons, names, save, spyglass, selection

void Hotbar::register_item_icon(int64_t item_id, std::shared_ptr<eng::Texture> tex) {
  if (!tex) return;
  icon_by_item.emplace(item_id, std::move(tex));
}

// Loads an icon only when the id has none, so it is cheap enough for draw to call for each filled
// slot.
void Hotbar::_ensure_icon_for(int64_t id) {
  if (id == 0 || icon_by_item.count(id)) return;
  register_item_icon(id, item_icons().icon(id));
}

void Hotbar::_sync_icons_from_world() {
  for (auto& [id, tex] : item_icons().all()) register_item_icon(id, tex);
  rehydrate_icons_from_slots();
}

// Gives null when no icon can be found; callers have to test for it.
std::shared_ptr<eng::Texture> Hotbar::icon_for(int64_t id) {
  _ensure_icon_for(id);
  auto it = icon_by_item.find(id);
  return it == icon_by_item.end() ? nullptr : it->second;
}

// Made on first use and kept, since it needs the context's assets.
ItemIcons& Hotbar::item_icons() {
  if (!item_icons_) item_icons_ = std::make_unique<ItemIcons>(ctx().assets());
  return *item_icons_;
}

void Hotbar::rehydrate_icons_from_slots() {
  for (const eng::Record& s : slots_)
    if (!slot_empty(s)) _ensure_icon_for(slot_id(s));
}

// Reads the selection now and calls the hook later. The hook is copied into the deferred call, so
// that call does not touch the hotbar.
void Hotbar::_ensure_spyglass() {
  if (!hooks.toggle_spyglass) return;
  const bool on = get_selected_item_id() == wm::ITEM_SPYGLASS;
  auto toggle = hooks.toggle_spyglass;
  tree().defer([toggle, on] { toggle(on); });
}

// Without a current world there is nothing to save the player under, so no save is queued.
void Hotbar::_touch_player_save() {
  if (ctx().singleton<GameSession>().current_world_id.empty()) return;
  ctx().singleton<PlayerSave>().queue_save();
}

// An item without a name is shown by its number, as in "Item 999"; id 0 has no name at all.
std::string Hotbar::display_name(int64_t id) const {
  if (id == 0) return {};
  auto it = name_by_item.find(id);
  if (it != name_by_item.end() && !it->second.empty()) return it->second;
  char buf[32];
  std::snprintf(buf, sizeof buf, "Item %lld", static_cast<long long>(id));
  return buf;
}

// Clamps the index and restarts the hint with the new item's name. An empty slot ends the hint.
// With `announce` false the hint is left as it is, which drop_from uses for its short change of
// selection.
void Hotbar::_set_selected(int i, bool announce) {
  const int old = selected;
  selected = std::clamp(i, 0, SLOT_COUNT - 1);
  if (announce) {
    hint_text = display_name(get_selected_item_id());
    if (hint_text.empty())
      hint_time.reset();
    else
      hint_time = 0.0;
  }
  // Mining progress is reset on every call, even when the same slot is chosen again.
  if (hooks.reset_local_mine_progress) tree().defer(hooks.reset_local_mine_progress);
  // The old slot is compared with the new one, so that the hook is called only when the spyglass
  // is picked up or put away.
  const bool was = slot_id(slots_[size_t(old)]) == wm::ITEM_SPYGLASS;
  const bool now = get_selected_item_id() == wm::ITEM_SPYGLASS;
  if (was != now && hooks.toggle_spyglass) {
    auto toggle = hooks.toggle_spyglass;
    tree().defer([toggle, now] { toggle(now); });
  }
}

// Rises from 0 to 1, stays there, then falls: 0.5 at 0.05 s, 1 from 0.1 s to 1.0 s, and 0.5 again
// at 1.125 s.
double Hotbar::hint_alpha() const {
  if (!hint_time) return 0;
  const double t = *hint_time;
  if (t < HINT_IN) return t / HINT_IN;
  if (t < HINT_IN + HINT_HOLD) return 1;
  return std::max(0.0, 1 - (t - HINT_IN - HINT_HOLD) / HINT_OUT);
}

// ---------------------------------------------------------------------------------------------------------
// Input

bool Hotbar::request_drop_at_player(int64_t id, int count, const eng::Record& meta) {
  Player* player = local_player(ctx());
  if (!player || !hooks.request_drop || id == 0 || count <= 0) return false;
  const double facing = player->sprite && player->sprite->flip_h ? -1 : 1;
  const double dx = double(ctx().rng().randi_range(120, 150)) * facing;
  hooks.request_drop(id, count, player->position + eng::Vec2{dx, -10}, meta);
  return true;
}

// drop_one works on the selected slot, so the wanted slot is selected for a moment and the old one
// restored, both without a hint. The item is removed before the drop is requested, which is why
// the first line makes sure a drop is possible at all.
void Hotbar::drop_from(int idx) {
  if (!local_player(ctx()) || !hooks.request_drop) return;  // nowhere to drop it: the item stays
  const int old = selected;
  _set_selected(idx, false);
  Taken t = drop_one();
  _set_selected(old, false);
  // The slot was empty. The id is tested because drop_one reports a count of 0 even on success.
  if (t.id == 0) return;
  request_drop_at_player(t.id, 1, t.meta);
}

// Number keys choose a slot, the wheel steps through them and the drop key drops one item. A
// handled event is accepted so that it does not act twice, and nothing is handled while the
// command box is open.
void Hotbar::on_input(eng::InputEvent& ev) {
  // Keys arrive once as themselves and once as the action they trigger; the raw press is the one read.
  if (ev.accepted || ev.kind == eng::InputEvent::Kind::Action) return;
  if (command_box_open(tree())) return;
  eng::Input& input = ctx().input();
  const bool key_press = ev.kind == eng::InputEvent::Kind::Key && ev.pressed && !ev.echo;
  // Slots count from 0 but their actions from 1, so "hotbar_slot_1" selects slot 0.
  for (int i = 0; i < SLOT_COUNT && key_press; ++i)
    if (input.event_is_action(ev, "hotbar_slot_" + std::to_string(i + 1))) {
      _set_selected(i);
      return ev.accept();
    }
  if (ev.kind == eng::InputEvent::Kind::MouseButton && ev.pressed) {
    if (ev.button == eng::MouseButton::WheelUp) {
      // Adding SLOT_COUNT before the modulo keeps the value from going negative: up from slot 0
      // leads to the last slot. The inventory button is not part of the cycle.
      _set_selected((selected + SLOT_COUNT - 1) % SLOT_COUNT);
      return ev.accept();
    }
    if (ev.button == eng::MouseButton::WheelDown) {
      _set_selected((selected + 1) % SLOT_COUNT);
      return ev.accept();
    }
  }
  if (key_press && input.event_is_action(ev, "drop_one")) {
    drop_from(selected);
    ev.accept();
  }
}

// Motion only changes the cursor. A press on a slot or the button is accepted; one in a gap or
// beside the bar is left for others.
void Hotbar::gui_input(eng::InputEvent& ev) {
  if (ev.kind == eng::InputEvent::Kind::MouseMotion) return point_hand(_index_at_pos(ev.position).has_value());
  const bool press = (ev.kind == eng::InputEvent::Kind::MouseButton || ev.kind == eng::InputEvent::Kind::Touch) &&
                     ev.pressed;
  if (!press) return;
  const auto idx = _index_at_pos(ev.position);
  if (!idx) return;
  ev.accept();
  const bool right = ev.kind == eng::InputEvent::Kind::MouseButton && ev.button == eng::MouseButton::Right;
  // The inventory button is not a slot, so it has to be dealt with before the code below uses the
  // index as one. A right click on it is swallowed without effect.
  if (*idx == INV_BTN_INDEX) {
    if (right) return;
    if (hooks.toggle_inventory) hooks.toggle_inventory();
    return;
  }
  if (right)
    drop_from(*idx);
  else if (ev.kind == eng::InputEvent::Kind::Touch || ev.button == eng::MouseButton::Left)
    _set_selected(*idx);
}

// ---------------------------------------------------------------------------------------------------------
// Squeeze, geometry, drawing

void Hotbar::_kick_icon_squeeze(int i) { squeeze_time_[size_t(i)] = 0.0; }

// Gives the factors for width and height, {1, 1} when no squeeze runs. It starts at 0.48 wide and
// 1.56 tall; after 0.04 s the eased share is 0.875, so the width is 0.48 + 0.5 * 0.875 = 0.9175.
eng::Vec2 Hotbar::squeeze_scale(int i) const {
  const auto& t = squeeze_time_[size_t(i)];
  if (!t) return {1, 1};
  if (*t < SQUEEZE_A) return lerp(SQUEEZE_START, SQUEEZE_MID, ease_out_cubic(*t / SQUEEZE_A));
  return lerp(SQUEEZE_MID, {1, 1}, ease_out_cubic((*t - SQUEEZE_A) / SQUEEZE_B));
}

// Centres the row of slots, inventory button included, in the widget. After the desktop scaling
// the widget is exactly as wide as the row, so slot 0 starts at 0. Drawing, clicks and the status
// layout all use this.
eng::Rect2 Hotbar::_slot_rect(int i) const {
  const double w = VISUAL_SLOTS * slot_size.x + (VISUAL_SLOTS - 1) * slot_gap;
  const double left = std::floor((size.x - w) / 2), top = std::floor((size.y - slot_size.y) / 2);
  return {{left + i * (slot_size.x + slot_gap), top}, slot_size};
}

// Gives nothing for a point in a gap between two slots.
std::optional<int> Hotbar::_index_at_pos(eng::Vec2 local) const {
  for (int i = 0; i < VISUAL_SLOTS; ++i)
    if (_slot_rect(i).has_point(local)) return i;
  return std::nullopt;
}

// A desktop tag decides by itself, so a desktop with a touchscreen still counts. Without that tag,
// the device must be neither mobile nor have a touchscreen.
bool Hotbar::_is_pc() const {
  const eng::PlatformInfo& p = const_cast<Hotbar*>(this)->ctx().platform();
  return p.tag_desktop || (!p.tag_mobile && !p.touchscreen);
}

// The sizes set at the start are remembered once, and each later scaling begins from them. Scaling
// the current values instead would make the bar grow or shrink with every resize.
void Hotbar::_apply_desktop_scaling() {
  if (!scaled_once_) {
    scaled_once_ = true;
    remembered_ = {slot_size, slot_gap, count_font_size, count_outline_size, status_pc_scale};
  }
  last_view_ = ctx().viewport().size();
  // Off the desktop the remembered values are put back, and the widget's size, its place and the
  // status widgets are left alone.
  if (!_is_pc()) {
    slot_size = remembered_.slot_size;
    slot_gap = remembered_.gap;
    count_font_size = remembered_.font;
    count_outline_size = remembered_.outline;
    status_pc_scale = remembered_.status;
    return;
  }
  slot_size = {remembered_.slot_size.x * desktop_slot_scale, remembered_.slot_size.y * desktop_slot_scale};
  slot_gap = remembered_.gap * desktop_gap_scale;
  count_font_size = int(std::lround(remembered_.font * desktop_font_scale));
  count_outline_size = std::max(1, int(std::lround(remembered_.outline * desktop_font_scale)));
  status_pc_scale = remembered_.status * desktop_status_scale;
  // The size has to be set before the bar is placed, as the placing centres it by its width.
  size = {VISUAL_SLOTS * slot_size.x + (VISUAL_SLOTS - 1) * slot_gap, std::max(48.0, slot_size.y)};
  _place_bottom_center_desktop();
  request_status_layout();
}

void Hotbar::_place_bottom_center_desktop() {
  const eng::Vec2 view = ctx().viewport().size().to_vec2();
  position = {std::floor((view.x - size.x) / 2), std::floor(view.y - size.y - bottom_margin_px)};
}

namespace {
// The drawn extent of a status widget in its own frame: its sprites' rectangles, nested children included.
std::optional<eng::Rect2> drawn_extent(const eng::Node& n, eng::Vec2 origin, eng::Vec2 scale) {
  // Stays empty until a textured sprite is found, so that a widget that draws nothing can be told
  // from one that does. Only children count, not a texture on the node passed in.
  std::optional<eng::Rect2> box;
  // Widens the box to hold both rectangles: 10 by 10 at {0, 0} joined with 10 by 10 at {5, -5}
  // gives 15 by 15 at {0, -5}.
  auto grow = [&box](eng::Rect2 r) {
    if (!box) return void(box = r);
    const double x0 = std::min(box->position.x, r.position.x), y0 = std::min(box->position.y, r.position.y);
    const double x1 = std::max(box->position.x + box->size.x, r.position.x + r.size.x);
    const double y1 = std::max(box->position.y + box->size.y, r.position.y + r.size.y);
    box = eng::Rect2{{x0, y0}, {x1 - x0, y1 - y0}};
  };
  for (eng::Node* c : n.children()) {
    auto* e = dynamic_cast<eng::Entity2D*>(c);
    if (!e) continue;
    const eng::Vec2 at{origin.x + e->position.x * scale.x, origin.y + e->position.y * scale.y};
    // A mirrored sprite has a negative scale; the absolute value keeps the sizes positive.
    // Rotation is not taken into account.
    const eng::Vec2 sc{scale.x * std::abs(e->scale.x), scale.y * std::abs(e->scale.y)};
    if (auto* s = dynamic_cast<eng::Sprite*>(e); s && s->texture) {
      const eng::Rect2 r = s->local_rect();
      grow({{at.x + r.position.x * sc.x, at.y + r.position.y * sc.y}, {r.size.x * sc.x, r.size.y * sc.y}});
    }
    if (auto inner = drawn_extent(*e, at, sc)) grow(*inner);
  }
  return box;
}
}  // namespace

// Sets the scale a step ahead of the measuring, so the widgets can redraw at it in between. False
// while one of the three is missing, which makes _step_status_layout try again.
bool Hotbar::_prepare_status_widgets() {
  eng::Node& root = tree().root();
  for (const char* name : {"health", "hunger", "oxygen"}) {
    auto* w = dynamic_cast<eng::Entity2D*>(root.find_named_anywhere(name));
    if (!w) return false;
    w->scale = {status_pc_scale, status_pc_scale};
  }
  return true;
}

// Puts health above the left end of the bar, and hunger over oxygen above its right end. Each
// widget is measured by what it draws, because its origin need not be the corner of its drawing.
// False, with nothing moved, when a widget is missing.
bool Hotbar::_layout_status_over_slots() {
  eng::Node& root = tree().root();
  auto find = [&](const char* name) { return dynamic_cast<eng::Entity2D*>(root.find_named_anywhere(name)); };
  eng::Entity2D* widgets[3] = {find("health"), find("hunger"), find("oxygen")};
  const eng::Vec2 overrides[3] = {health_visual_size_override, hunger_visual_size_override,
                                  oxygen_visual_size_override};
  const eng::Vec2 offsets[3] = {health_visual_offset, hunger_visual_offset, oxygen_visual_offset};
  for (eng::Entity2D* w : widgets)
    if (!w) return false;
  // Measured at rest: a shaking row would otherwise be placed by where its shake had it this frame.
  if (Player* me = local_player(ctx())) rest_status_rows(*me);
  const double k = status_pc_scale;
  eng::Rect2 box[3];
  for (int i = 0; i < 3; ++i) {
    widgets[i]->scale = {k, k};
    // A size set by hand replaces the measured one, but only when both its sides are positive.
    if (overrides[i].x > 0 && overrides[i].y > 0) {
      box[i] = {{0, 0}, {overrides[i].x * k, overrides[i].y * k}};
      continue;
    }
    // Measured at scale 1, without the widget's own scale; k is applied to the result just below.
    // Passing k here too would count it twice.
    const auto e = drawn_extent(*widgets[i], {0, 0}, {1, 1});
    // A widget that draws nothing yet is taken as 32 by 32, so the others still get a sensible
    // place.
    box[i] = e && e->size.x > 0 && e->size.y > 0 ? eng::Rect2{{e->position.x * k, e->position.y * k},
                                                              {e->size.x * k, e->size.y * k}}
                                                 : eng::Rect2{{0, 0}, {32 * k, 32 * k}};
  }
  const eng::Rect2 s0 = _slot_rect(0), inv = _slot_rect(INV_BTN_INDEX);
  const double inv_right = inv.position.x + inv.size.x;
  eng::Vec2 at[3];
  at[0] = {s0.position.x, s0.position.y - status_margin_y - box[0].size.y};
  // Hunger is raised by oxygen's height and the gap, so that the bottom of the oxygen row ends
  // status_margin_y above the slots.
  at[1] = {inv_right - box[1].size.x,
           inv.position.y - status_margin_y - (box[1].size.y + status_gap_y + box[2].size.y)};
  at[2] = {inv_right - box[2].size.x, at[1].y + box[1].size.y + status_gap_y};
  const eng::Vec2 origin = global_position();
  for (int i = 0; i < 3; ++i) {
    // The point is the visual box's top-left corner; the widget's origin sits where its drawing starts.
    const eng::Vec2 p{origin.x + at[i].x + offsets[i].x * k - box[i].position.x,
                      origin.y + at[i].y + offsets[i].y * k - box[i].position.y};
    // Rounded to whole pixels in the view's frame, after all offsets have been added.
    widgets[i]->set_global_position({std::round(p.x), std::round(p.y)});
  }
  return true;
}

std::shared_ptr<eng::Font> Hotbar::count_font() {
  if (!count_font_) count_font_ = panel_font(ctx());
  return count_font_;
}

// Draws the slots and the inventory button first and the name hint last, so that the hint lies on
// top.
void Hotbar::draw(eng::DrawList& d) {
  for (int i = 0; i < VISUAL_SLOTS; ++i) {
    const eng::Rect2 r = _slot_rect(i);
    const bool inv = i == INV_BTN_INDEX, sel = i == selected;
    d.rect(r, inv ? rgba(0.08, 0.08, 0.08, 0.85) : sel ? rgba(0.15, 0.15, 0.15, 0.9) : rgba(0, 0, 0, 0.45));
    d.rect_outline(r, rgba(1, 1, 1, sel ? 1.0 : inv ? 0.55 : 0.45), sel ? 4.0f : 2.0f);
    if (sel) d.rect({r.position, {r.size.x, 3}}, rgba(1, 1, 1, 0.85));
    // The button shows three dots and has no entry in the slots, so the loop moves on before
    // reading one.
    if (inv) {
      const eng::Vec2 c{r.position.x + r.size.x / 2, r.position.y + r.size.y / 2};
      for (double dx : {-10.0, 0.0, 10.0}) d.circle({c.x + dx, c.y}, 3, rgba(1, 1, 1, 0.85));
      continue;
    }
    const eng::Record& s = slots_[size_t(i)];
    if (slot_empty(s)) continue;
    const int64_t id = slot_id(s), count = items::slot_count(s);
    _ensure_icon_for(id);
    auto it = icon_by_item.find(id);
    if (it != icon_by_item.end() && it->second->width() > 0 && it->second->height() > 0) {
      const auto& tex = it->second;
      // Fits the icon into the slot with 4 pixels free on each side, keeping its proportions. The
      // squeeze is applied on top, and as the result is centred, the icon deforms about its
      // middle.
      const double k = std::min((r.size.x - 8) / tex->width(), (r.size.y - 8) / tex->height());
      const eng::Vec2 sq = squeeze_scale(i);
      const eng::Vec2 wh{tex->width() * k * sq.x, tex->height() * k * sq.y};
      d.texture(tex, {{r.position.x + (r.size.x - wh.x) / 2, r.position.y + (r.size.y - wh.y) / 2}, wh});
    } else {
      // An item without a usable icon is shown as a plain box with its id, so the slot does not
      // look empty.
      const eng::Rect2 inner{{r.position.x + 6, r.position.y + 6}, {r.size.x - 12, r.size.y - 12}};
      d.rect(inner, rgba(0.2, 0.2, 0.25, 0.7));
      d.rect_outline(inner, rgba(1, 1, 1, 0.35), 2);
      d.text(count_font(), {r.position.x + 10, r.position.y + r.size.y - 10}, std::to_string(id),
             std::max(14, count_font_size), rgba(1, 1, 1, 0.85));
    }
    draw_count(d, count_font(), r, count, count_font_size, count_outline_size);
    draw_durability_bar(d, r, s);
  }
  const double a = hint_alpha();
  if (a > 0 && !hint_text.empty()) {
    const int px = std::max(16, count_font_size + 2);
    const eng::Vec2 text = count_font()->string_size(hint_text, px);
    const double w = text.x + 16, h = px + 10;
    const eng::Rect2 sr = _slot_rect(selected);
    // Centred over the selected slot, 10 above it, in the bar's own frame.
    double x = sr.position.x + sr.size.x / 2 - w / 2, y = sr.position.y - 10 - h;
    // Keeps the hint within the bar's width. The inner max keeps the upper bound from falling
    // below 0 when the hint is wider than the bar; it then starts at the left edge.
    x = std::clamp(x, 0.0, std::max(0.0, size.x - w));
    y = std::max(y, -position.y);  // kept inside the view rather than over the slots
    d.rounded_rect({{x, y}, {w, h}}, HINT_CORNER_RADIUS, rgba(0.05, 0.05, 0.08, 0.8 * a));
    d.text(count_font(), {x + w / 2, y + h - 7}, hint_text, px, rgba(1, 1, 1, a), eng::HAlign::Center);
  }
}

}  // namespace game::items
