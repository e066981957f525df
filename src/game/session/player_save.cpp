// Reading, sanitising and writing the player file, and the short delayed flush after slot changes.
#include "game/session/player_save.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/context.hpp"
#include "engine/platform/files.hpp"
#include "game/session/game_session.hpp"
#include "game/session/world_reach.hpp"

namespace game {

using eng::Record;

namespace {
// Keeps one JSON file per world id with the player's slots, selection, last position and
// statistics. Each writer reads the stored record, replaces its own part and writes the whole
// back, so the other parts survive. Loading moves stored slots into the nodes found under the
// roles hotbar and inventory, saving copies them out again, and both directions pass through the
// same cleaning. Slot changes can go through a delayed flush that gathers several into one write.
// A file that cannot be read is copied aside before any write, or else its id is held and write
// refuses it.
constexpr int64_t DEFAULT_STACK_CAP = 64;
constexpr int64_t MAX_HEALTH = 10, MAX_HUNGER = 10, MAX_OXYGEN = 5;

// Adds only the keys that are absent; stored values are not checked or changed.
void fill_stat_defaults(Record& stats) {
  if (!stats.contains("oxygen")) stats["oxygen"] = 5.0;
  if (!stats.contains("absorption")) stats["absorption"] = 0.0;
}

// The result has exactly `count` entries: with a count of 3 and two records, the third is an empty
// slot. Keys other than id, count and a non-empty meta are left out of the file.
Record export_slots(SaveSlots& owner, int count, const std::vector<Record>& slots) {
  Record out = Record::array();
  for (int i = 0; i < count; ++i) {
    const Record& raw = size_t(i) < slots.size() && slots[size_t(i)].is_object() ? slots[size_t(i)] : Record();
    Record s = PlayerSave::_sanitize_for_node(&owner, raw.is_object() ? raw : PlayerSave::empty_slot());
    Record entry = Record::object();
    entry["id"] = eng::rec::get_int(s, "id", 0);
    entry["count"] = eng::rec::get_int(s, "count", 0);
    if (s.contains("meta") && s["meta"].is_object() && !s["meta"].empty()) entry["meta"] = s["meta"];
    out.push_back(std::move(entry));
  }
  return out;
}

void apply_slots(SaveSlots& owner, int count, const Record& stored) {
  auto& slots = owner.slots();
  // Every slot is emptied first, so a stored list that is too short, or an entry that is not an
  // object, leaves no old item behind. Entries beyond `count` are dropped.
  slots.assign(size_t(count), PlayerSave::empty_slot());
  for (size_t i = 0; i < stored.size() && i < size_t(count); ++i)
    if (stored[i].is_object()) slots[i] = PlayerSave::_sanitize_for_node(&owner, stored[i]);
}
}  // namespace

void PlayerSave::enter_tree() { ctx().files().make_dirs(DIR); }

Record PlayerSave::default_stats() {
  return Record{{"health", 10}, {"hunger", 10}, {"saturation", 0.0},
                {"exhaustion", 0.0}, {"oxygen", 5.0}, {"absorption", 0.0}};
}

Record PlayerSave::empty_slot() { return Record{{"id", 0}, {"count", 0}}; }

// Does not check the id, which becomes part of a file name: call usable_id first, as the methods
// that read and write here do.
std::string PlayerSave::_path(std::string_view world_id) {
  return std::string(DIR) + "/" + std::string(world_id) + ".json";
}

bool PlayerSave::usable_id(std::string_view world_id) {
  if (GameSession::is_valid_world_id(world_id)) return true;
  ctx().log().warning("ignoring the player file of an invalid world id");
  return false;
}

SaveSlots* PlayerSave::find_slots(std::string_view role) const {
  return tree().first_in_role_as<SaveSlots>(role);
}

namespace {
// The slots are what the file is for: a file whose hotbar or inventory is not a list cannot be read either.
bool readable_form(const Record& j) {
  // A missing list is accepted, since the writers fill it in; only one of the wrong type makes the
  // file unreadable.
  if (!j.is_object()) return false;
  for (const char* key : {"hotbar", "inventory"})
    if (auto it = j.find(key); it != j.end() && !it->is_array()) return false;
  return true;
}
}  // namespace

std::optional<Record> PlayerSave::read_file(std::string_view world_id) {
  const std::string path = _path(world_id);
  eng::Files& files = ctx().files();
  // An absent file leaves before keep_unreadable, so a new world raises no notice.
  if (files.entry_kind(path) == eng::Files::EntryKind::None) return std::nullopt;
  auto text = files.read_text(path, eng::rec::MAX_DOC_BYTES);
  auto j = text ? eng::rec::parse(*text) : std::nullopt;
  if (j && readable_form(*j)) return j;
  keep_unreadable(world_id, text);
  return std::nullopt;
}

// A damaged file was once replaced by an empty inventory within the first frames, and nothing of it was kept.
// Now it is copied beside its name before anything is written; when no copy can be made it is never written.
void PlayerSave::keep_unreadable(std::string_view world_id, const std::optional<std::string>& text) {
  const std::string id(world_id);
  // A held id has had its notice already, and its file stays untouched.
  if (held_ids_.count(id)) return;
  // One save_now reads the file twice before it writes, directly and through get_stats.
  // Remembering the copied text keeps the second read from making another copy and notice; a
  // different damaged text is copied anew.
  if (auto kept = kept_texts_.find(id); kept != kept_texts_.end() && text && kept->second == *text) return;
  const std::string path = _path(world_id);
  auto copy = text ? ctx().files().keep_copy(path, *text, UNREADABLE_COPY_TAG) : std::nullopt;
  if (copy) {
    kept_texts_[id] = *text;
    ctx().log().warning("could not read " + path + "; kept it as " + *copy + " and starting afresh");
    notice_ = KEPT_NOTICE;
  } else {
    // From here on write skips this id, so the only remaining version of the file is not
    // overwritten. This is also the way taken when the text could not be read at all.
    held_ids_.insert(id);
    ctx().log().warning("could not read " + path + " nor keep a copy of it; it is left as it is");
    notice_ = HELD_NOTICE;
  }
}

// Hands the notice out once and clears it, so that the player is not told twice.
std::optional<std::string> PlayerSave::take_unreadable_notice() { return std::exchange(notice_, std::nullopt); }

Record PlayerSave::_read_or_default(std::string_view world_id) {
  Record defaults{{"version", 1},       {"world_id", std::string(world_id)}, {"selected", 0},
                  {"hotbar", Record::array()}, {"inventory", Record::array()}, {"stats", default_stats()}};
  // An invalid id still gets a complete record, but no path is ever built from it.
  if (!usable_id(world_id)) return defaults;
  auto j = read_file(world_id);
  if (!j) return defaults;
  if (!j->contains("stats")) (*j)["stats"] = default_stats();
  else if ((*j)["stats"].is_object()) fill_stat_defaults((*j)["stats"]);
  return *j;
}

Record PlayerSave::_sanitize_for_node(const SaveSlots* owner, const Record& slot) {
  auto cap_for = [owner](int64_t id) {
    // The cap is at least 1, because a clamp from 1 to anything lower would be undefined. Without
    // an owner, or when it names no cap, 64 applies.
    auto cap = owner ? owner->stack_cap_for(id) : std::nullopt;
    return std::max<int64_t>(1, cap.value_or(DEFAULT_STACK_CAP));
  };
  Record s = slot.is_object() ? slot : Record::object();
  int64_t id = eng::rec::get_int(s, "id", 0);
  int64_t count = eng::rec::get_int(s, "count", 0);
  // An empty slot has one form only: id 0 with count 5 and id 7 with count -3 both become id 0,
  // count 0.
  if (id == 0 || count <= 0) return empty_slot();
  s["id"] = id;
  // With a cap of 64, a stored count of 200 becomes 64.
  s["count"] = std::clamp<int64_t>(count, 1, cap_for(id));
  if (s.contains("meta") && !s["meta"].is_object()) s.erase("meta");
  if (owner) {
    // The owner may return a different item or count, so the empty test and the clamp are repeated
    // with the cap of the new id.
    if (auto cleaned = owner->sanitize_slot(s)) {
      s = cleaned->is_object() ? *cleaned : Record::object();
      id = eng::rec::get_int(s, "id", 0);
      count = eng::rec::get_int(s, "count", 0);
      if (id == 0 || count <= 0) return empty_slot();
      s["id"] = id;
      s["count"] = std::clamp<int64_t>(count, 1, cap_for(id));
    }
  }
  return s;
}

Record PlayerSave::_export_hotbar(SaveSlots& hotbar) {
  return export_slots(hotbar, hotbar.slot_count(), hotbar.slots());
}
Record PlayerSave::_export_inventory(SaveSlots& inventory) {
  return export_slots(inventory, inventory.slot_count(), inventory.slots());
}

void PlayerSave::_apply_slots_to_hotbar(SaveSlots& hotbar, const Record& stored) {
  apply_slots(hotbar, hotbar.slot_count(), stored);
  // A selection outside the bar would index past its slots, so it is pulled to the nearest end.
  // Slot owners without a selection return null.
  if (int* sel = hotbar.selected_slot()) *sel = std::clamp(*sel, 0, HOTBAR_SLOTS - 1);
  hotbar.queue_redraw();
}

void PlayerSave::_apply_slots_to_inventory(SaveSlots& inventory, const Record& stored) {
  apply_slots(inventory, inventory.slot_count(), stored);
  inventory.queue_redraw();
}

void PlayerSave::write(std::string_view world_id, const Record& j) {
  if (held_ids_.count(world_id)) return;
  // A failed write is only logged; callers get no result and carry on.
  if (!ctx().files().write_text(_path(world_id), eng::rec::dump_compact(j)))
    ctx().log().warning("could not write " + _path(world_id));
}

void PlayerSave::load_and_apply(std::string_view world_id) {
  if (!usable_id(world_id)) return;
  if (ctx().files().entry_kind(_path(world_id)) == eng::Files::EntryKind::None) {
    // No file yet: one is created from what the slot nodes hold now, and there is nothing to
    // apply.
    save_now(world_id);
    return;
  }
  // A file that cannot be read is kept aside here (or, without a copy, never written): the player starts
  // afresh with what they hold, and the next save writes it.
  auto j = read_file(world_id);
  if (!j) return;
  // A missing node is skipped, so the hotbar can be loaded without an inventory and the other way
  // round. Statistics are not applied here; they are fetched through get_stats.
  if (SaveSlots* hotbar = find_slots("hotbar")) {
    if ((*j)["hotbar"].is_array()) _apply_slots_to_hotbar(*hotbar, (*j)["hotbar"]);
    if (j->contains("selected"))
      if (int* sel = hotbar->selected_slot())
        *sel = int(std::clamp<int64_t>(eng::rec::get_int(*j, "selected", 0), 0, HOTBAR_SLOTS - 1));
    hotbar->queue_redraw();
  }
  if (SaveSlots* inventory = find_slots("inventory"))
    if (j->contains("inventory") && (*j)["inventory"].is_array()) _apply_slots_to_inventory(*inventory, (*j)["inventory"]);
}

void PlayerSave::save_now(std::string_view world_id) {
  if (!usable_id(world_id)) return;
  // Starting from the stored record keeps last_pos, and also the stored list of a hotbar or
  // inventory whose node is absent.
  Record j = _read_or_default(world_id);
  j["version"] = 1;
  j["world_id"] = std::string(world_id);
  SaveSlots* hotbar = find_slots("hotbar");
  SaveSlots* inventory = find_slots("inventory");
  // What the player holds in hand is written as if given back, so that no way of leaving loses it.
  std::vector<Record> hotbar_slots = hotbar ? hotbar->slots() : std::vector<Record>{};
  // These are copies: folding the held item into them changes what is written, not the live slots.
  // It must happen before the export, which reads them.
  std::vector<Record> inventory_slots = inventory ? inventory->slots() : std::vector<Record>{};
  if (inventory) inventory->fold_held_into(hotbar_slots, inventory_slots);
  if (hotbar) {
    j["hotbar"] = export_slots(*hotbar, hotbar->slot_count(), hotbar_slots);
    int* sel = hotbar->selected_slot();
    j["selected"] = sel ? *sel : 0;
  }
  if (inventory) j["inventory"] = export_slots(*inventory, inventory->slot_count(), inventory_slots);
  // Writes back the stored statistics with missing keys filled in; new values come in only through
  // set_stats.
  j["stats"] = get_stats(world_id);
  write(world_id, j);
}

void PlayerSave::queue_save() {
  dirty_ = true;
  // The delay counts from the first change and is not restarted, so ten quick changes give one
  // write and steady changes cannot put it off forever.
  if (flush_pending_) return;
  flush_pending_ = true;
  auto timer = tree().create_timer(FLUSH_DELAY_SEC);
  timer->timeout.connect([this] { flush(); }, lifetime());
}

void PlayerSave::flush() {
  flush_pending_ = false;
  // The id is read when the flush runs, not when the save was queued. While it is empty, nothing
  // is written.
  const std::string id = ctx().singleton<GameSession>().current_world_id;
  if (dirty_ && !id.empty()) save_now(id);
  dirty_ = false;
}

void PlayerSave::set_last_pos(std::string_view world_id, eng::Vec2 pos) {
  if (!usable_id(world_id)) return;
  Record j = _read_or_default(world_id);
  j["last_pos"] = Record::array({pos.x, pos.y});
  write(world_id, j);
}

std::optional<eng::Vec2> PlayerSave::get_last_pos(std::string_view world_id) {
  Record j = _read_or_default(world_id);
  auto it = j.find("last_pos");
  // No stored position gives nullopt, which a caller can tell apart from a real (0, 0). A
  // coordinate that is not a number counts as 0.
  if (it == j.end() || !it->is_array() || it->size() < 2) return std::nullopt;
  // A position beyond the world (a damaged or edited file) is brought back to its edge.
  return game::clamp_to_reach({eng::rec::as_real((*it)[0], 0.0), eng::rec::as_real((*it)[1], 0.0)});
}

void PlayerSave::set_stats(std::string_view world_id, int64_t health, int64_t hunger, double saturation,
                           double exhaustion, int64_t oxygen, double absorption) {
  if (!usable_id(world_id)) return;
  Record j = _read_or_default(world_id);
  const double stored_absorption =
      j["stats"].is_object() ? eng::rec::get_real(j["stats"], "absorption", 0.0) : 0.0;
  // A negative absorption means "leave it as stored": -1 with 3 in the file keeps 3, while 0
  // really clears it.
  const double new_absorption = absorption >= 0.0 ? absorption : stored_absorption;
  // The whole object is replaced, so a key not listed here does not survive. A health of 14 is
  // stored as 10, a hunger of -2 as 0.
  j["stats"] = Record{{"health", std::clamp<int64_t>(health, 0, MAX_HEALTH)},
                      {"hunger", std::clamp<int64_t>(hunger, 0, MAX_HUNGER)},
                      {"saturation", std::max(0.0, saturation)},
                      {"exhaustion", std::max(0.0, exhaustion)},
                      {"oxygen", std::clamp<int64_t>(oxygen, 0, MAX_OXYGEN)},
                      {"absorption", std::max(0.0, new_absorption)}};
  write(world_id, j);
}

Record PlayerSave::get_stats(std::string_view world_id) {
  Record j = _read_or_default(world_id);
  auto it = j.find("stats");
  // Statistics of the wrong type are replaced by the defaults, so callers always get an object.
  if (it == j.end() || !it->is_object()) return default_stats();
  Record stats = *it;
  fill_stat_defaults(stats);
  return stats;
}

}  // namespace game
