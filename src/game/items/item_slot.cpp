// The stack caps and the add algorithm shared by the hotbar and the inventory.
#include "game/items/item_slot.hpp"

#include <algorithm>
#include <array>

#include "game/items/box_meta.hpp"
#include "game/items/tool_durability.hpp"
#include "game/world_model/items.hpp"

namespace game::items {

namespace {
namespace wm = world_model;

struct ItemCap {
  int id;
  int cap;
};

// A cap of 1 here also makes the item meta-bearing through is_meta_bearing(), so changing a cap
// between 1 and more also changes whether the item's data is kept on an add.
constexpr std::array<ItemCap, 4> STACK_CAP_BY_ITEM{{
    {wm::ITEM_ZOU, 16},
    {wm::ITEM_VORBLITE_PEARL, 16},
    {wm::ITEM_VORBLITE_BOX, 1},
    {wm::ITEM_SPYGLASS, 1},
}};

// Offered data that is not a record counts as an empty one, so the update in add_impl gets a
// record to merge.
eng::Record meta_of(const eng::Record& r) {
  return r.is_object() ? r : eng::Record::object();
}

// `meta` null: a plain add (fresh durability for tools); else the per-item data offered with the items.
int add_impl(std::vector<eng::Record>& slots, int64_t item_id, int amount, const eng::Record* meta,
             const SlotWritten& written) {
  if (amount <= 0) return amount;
  // Items come from other machines (grants, gifts, boxes) as well: an id the catalogue does not know is
  // nothing a player could hold, and none of it enters.
  if (!is_catalogue_item(item_id)) return amount;
  const int cap = stack_cap_for(item_id);
  int left = amount;
  // The slot is put in its normal form before the callback runs, so the callback finds integer
  // fields and a meta record.
  auto report = [&](size_t i) {
    slots[i] = sanitize_slot(slots[i]);
    if (written) written(int(i));
  };
  // With a cap of 64, slots holding 60 and nothing, and 10 to add, this pass puts 4 in the first
  // slot and the next pass puts 6 in the second. With a cap of 1 no slot can match, since a count
  // above 0 is already at the cap, so per-item data of two items is never merged.
  if (meta || cap > 1) {
    for (size_t i = 0; i < slots.size() && left > 0; ++i) {
      const int64_t count = slot_count(slots[i]);
      if (slot_id(slots[i]) != item_id || count <= 0 || count >= cap) continue;
      const int take = int(std::min<int64_t>(cap - count, left));
      slots[i]["count"] = count + take;
      left -= take;
      report(i);
    }
    if (left == 0) return 0;
  }
  for (size_t i = 0; i < slots.size() && left > 0; ++i) {
    if (!slot_empty(slots[i])) continue;
    const int take = std::min(cap, left);
    eng::Record slot = {{"id", item_id}, {"count", take}, {"meta", eng::Record::object()}};
    // Data offered with a stackable item is left out. For a cap of 1 the offered data is used as
    // it came, and ensure_meta() runs only for a plain add.
    if (is_meta_bearing(item_id)) {
      if (meta)
        slot["meta"].update(meta_of(*meta));
      else
        ensure_meta(slot);
    }
    slots[i] = std::move(slot);
    left -= take;
    report(i);
  }
  return left;
}
}  // namespace

int stack_cap_for(int64_t id) {
  if (is_tool_id(id)) return 1;
  for (const ItemCap& c : STACK_CAP_BY_ITEM)
    if (c.id == id) return c.cap;
  return STACK_MAX;
}

bool is_meta_bearing(int64_t id) { return stack_cap_for(id) == 1; }

bool is_catalogue_item(int64_t id) { return id > 0 && id < wm::ITEM_COUNT; }

eng::Record empty_slot() { return {{"id", 0}, {"count", 0}, {"meta", eng::Record::object()}}; }

// Works on a copy, so keys other than the three survive. A box makes one more pass through
// ensure_for_slot(), after its meta is known to be a record.
eng::Record sanitize_slot(const eng::Record& slot) {
  eng::Record out = slot.is_object() ? slot : eng::Record::object();
  out["id"] = eng::rec::get_int(out, "id", 0);
  out["count"] = eng::rec::get_int(out, "count", 0);
  if (!out.contains("meta") || !out["meta"].is_object()) out["meta"] = eng::Record::object();
  if (out["id"] == world_model::ITEM_VORBLITE_BOX) return ensure_for_slot(out);
  return out;
}

// Sanitizing comes first so that a missing id reads as 0, which is outside the catalogue and gives
// an empty slot.
eng::Record slot_from_file(const eng::Record& slot) {
  eng::Record out = sanitize_slot(slot);
  return is_catalogue_item(slot_id(out)) ? out : empty_slot();
}

eng::Record empty_stack() { return {{"id", 0}, {"count", 0}}; }
bool has_meta(const eng::Record& s) { return s.contains("meta") && s["meta"].is_object() && !s["meta"].empty(); }

int64_t slot_id(const eng::Record& slot) { return eng::rec::get_int(slot, "id", 0); }
int64_t slot_count(const eng::Record& slot) { return eng::rec::get_int(slot, "count", 0); }
// Either sign is enough: a slot with an id but no count is empty too, and an add may overwrite it.
bool slot_empty(const eng::Record& slot) { return slot_id(slot) == 0 || slot_count(slot) <= 0; }

int try_add(std::vector<eng::Record>& slots, int64_t item_id, int amount, const SlotWritten& written) {
  return add_impl(slots, item_id, amount, nullptr, written);
}

int add_with_meta(std::vector<eng::Record>& slots, int64_t item_id, int amount, const eng::Record& meta,
                  const SlotWritten& written) {
  return add_impl(slots, item_id, amount, &meta, written);
}

// Repeats the two passes of add_impl without writing, so the two must change together. With a cap
// of 16, slots holding 10 and nothing, and an amount of 30, it finds 6 and then 16, leaving 8, and
// returns 22.
int space_for(const std::vector<eng::Record>& slots, int64_t item_id, int amount) {
  if (amount <= 0 || !is_catalogue_item(item_id)) return 0;
  const int cap = stack_cap_for(item_id);
  int64_t left = amount;
  for (const eng::Record& s : slots) {
    const int64_t count = slot_count(s);
    if (slot_id(s) == item_id && count > 0 && count < cap) left -= std::min<int64_t>(cap - count, left);
    if (left <= 0) return amount;
  }
  for (const eng::Record& s : slots) {
    if (slot_empty(s)) left -= std::min<int64_t>(cap, left);
    if (left <= 0) return amount;
  }
  return int(amount - left);
}

}  // namespace game::items
