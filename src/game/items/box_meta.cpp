// Box records: new ones with their uuid, and old ones fitted to the grid.
#include "game/items/box_meta.hpp"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/core/rng.hpp"
#include "game/items/item_slot.hpp"
#include "game/world_model/items.hpp"

namespace game::items {

namespace {

// The Unix time in seconds with its fraction, "-", a random number: unique enough for boxes made on one machine
// or another. (It carried whole seconds only before; the text is an identity nobody reads apart.)
std::string new_uuid() {
  static eng::Rng rng = [] {
    eng::Rng r;
    r.seed((uint64_t(std::random_device{}()) << 32) ^ uint64_t(std::random_device{}()));
    return r;
  }();
  char secs[32];
  std::snprintf(secs, sizeof secs, "%.6f", eng::system_unix_seconds());
  return std::string(secs) + "-" + std::to_string(rng.next_u32());
}
int box_levels_below(const eng::Record& stack, int limit) {
  if (limit <= 0 || !stack.is_object() || eng::rec::get_int(stack, "id", 0) != world_model::ITEM_VORBLITE_BOX) return 0;
  int inner = 0;
  auto m = stack.find("meta");
  if (m != stack.end() && m->is_object())
    if (auto b = m->find("box"); b != m->end() && b->is_object())
      if (auto sl = b->find("slots"); sl != b->end() && sl->is_array())
        for (const eng::Record& s : *sl) inner = std::max(inner, box_levels_below(s, limit - 1));
  return 1 + inner;
}
}  // namespace

int box_levels(const eng::Record& stack) { return box_levels_below(stack, BOX_NEST_MAX + 1); }

eng::Record ensure_for_slot(const eng::Record& slot) {
  eng::Record out = slot;
  if (!out.is_object() || eng::rec::get_int(out, "id", 0) != world_model::ITEM_VORBLITE_BOX) return out;
  if (!out.contains("meta") || !out["meta"].is_object()) out["meta"] = eng::Record::object();
  eng::Record& meta = out["meta"];
  const size_t n = size_t(BOX_COLS * BOX_ROWS);
  if (!meta.contains("box") || !meta["box"].is_object() || !meta["box"].contains("slots") ||
      !meta["box"]["slots"].is_array()) {
    eng::Record box = {{"box_v", BOX_RECORD_VERSION}, {"cols", BOX_COLS}, {"rows", BOX_ROWS},
                       {"slots", eng::Record::array()}, {"uuid", new_uuid()}};
    for (size_t i = 0; i < n; ++i) box["slots"].push_back(empty_stack());
    meta["box"] = std::move(box);
    return out;
  }
  eng::Record& box = meta["box"];
  box["cols"] = BOX_COLS;
  box["rows"] = BOX_ROWS;
  eng::Record& slots = box["slots"];
  while (slots.size() > n) slots.erase(slots.size() - 1);
  while (slots.size() < n) slots.push_back(empty_stack());
  // A box's contents come from files and other machines: a slot naming no item of the catalogue, or holding
  // more than a box slot can, is refused or cut.
  for (eng::Record& s : slots) {
    const int64_t id = s.is_object() ? eng::rec::get_int(s, "id", 0) : 0;
    const int64_t count = s.is_object() ? eng::rec::get_int(s, "count", 0) : 0;
    if (id <= 0 || count <= 0 || !world_model::item_def(int(std::min<int64_t>(id, world_model::ITEM_COUNT)))) {
      s = empty_stack();
      continue;
    }
    s["id"] = id;
    s["count"] = std::min<int64_t>(count, BOX_SLOT_MAX);
  }
  return out;
}

}  // namespace game::items
