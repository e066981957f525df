// What a container slot holds, how many items share one, and the one way items enter a container's slots.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/record.hpp"

namespace game::items {

inline constexpr int STACK_MAX = 64;

// 1 for tools, then the few items with their own cap, else STACK_MAX (unknown ids included).
int stack_cap_for(int64_t id);
// Items whose cap is 1 keep the per-item data they bring into a container.
bool is_meta_bearing(int64_t id);
// An item of the catalogue (ids 1 ... 78): only those enter a container.
bool is_catalogue_item(int64_t id);

eng::Record empty_slot();  // {"id": 0, "count": 0, "meta": {}}
// {"id": 0, "count": 0}: an empty place as boxes, the oven and a carry keep it (and files and messages hold it).
eng::Record empty_stack();
// Whether the stack carries per-item data (a non-empty "meta" record).
bool has_meta(const eng::Record& stack);
// A deep copy with integer "id" and "count" (missing: 0) and a "meta" record; counts are not clamped.
eng::Record sanitize_slot(const eng::Record& slot);
// The slot form of a slot read from the player file: an id the catalogue does not know cannot be shown, used
// or given back, so such a slot holds nothing.
eng::Record slot_from_file(const eng::Record& slot);
int64_t slot_id(const eng::Record& slot);
int64_t slot_count(const eng::Record& slot);
bool slot_empty(const eng::Record& slot);

// Called with the index of every slot an add writes, right after writing it.
using SlotWritten = std::function<void(int index)>;

// Tops up stacks below the cap (try_add only when the cap is above 1), then fills empty slots in index order.
// Returns how many did not fit. An amount below 1, or an id outside the catalogue, changes nothing and is
// returned as is.
int try_add(std::vector<eng::Record>& slots, int64_t item_id, int amount, const SlotWritten& written = {});
int add_with_meta(std::vector<eng::Record>& slots, int64_t item_id, int amount, const eng::Record& meta,
                  const SlotWritten& written = {});
// How many of amount the slots would take now (0 ... amount).
int space_for(const std::vector<eng::Record>& slots, int64_t item_id, int amount);

}  // namespace game::items
