// Which items are tools, their maximum durability, and the fresh durability record a new tool slot gets.
#pragma once
#include <cstdint>
#include <optional>

#include "engine/core/record.hpp"

namespace game::items {

bool is_tool_id(int64_t id);
std::optional<int> tool_max_durability(int64_t id);
// Gives a tool slot {"max", "dur" = "max", "used": false} when its meta has no "max" yet.
void ensure_meta(eng::Record& slot);

}  // namespace game::items
