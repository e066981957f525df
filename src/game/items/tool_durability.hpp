// Which items are tools, how long each lasts, the durability record a tool slot carries, and the wear of the
// tool in the hotbar's selected slot.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/record.hpp"
#include "engine/core/signal.hpp"
#include "engine/scene/node.hpp"

namespace eng {
class Context;
}

namespace game::items {

class Hotbar;

inline constexpr int DEFAULT_TOOL_MAX = 60;

bool is_tool_id(int64_t id);
std::optional<int> tool_max_durability(int64_t id);  // none for an id that is no tool
int max_for(int64_t id);                             // the table's value, DEFAULT_TOOL_MAX for any other id
// Completes a tool slot's {"max", "dur", "used"} in place, each key only when it is missing (a meta that is
// not a record starts over); any other slot is left as it is. Returns the same slot.
eng::Record& ensure_meta(eng::Record& slot);

// One for the whole run (a context singleton). Wear is ordered by the host and carried out here, on the
// machine that holds the hotbar.
class ToolDurability final : public eng::Node {
 public:
  ToolDurability() : eng::Node("ToolDurability") {}
  // Emitted when a wear breaks a tool: its item id and the hotbar slot it stood in.
  eng::Signal<int64_t, int> tool_broke;
  // Plays the tool-break sound for this machine's player; the running world installs it.
  std::function<void()> play_tool_break;

  // Wears the tool in the hotbar's selected slot by `amount`; at 0 it breaks and its slot empties. A slot
  // without a tool changes nothing. Wear asks for no player-file save: the next save of the slots carries it.
  void damage_selected_tool(Hotbar& hotbar, int amount = 1);
};

// The world's wear orders on the owner's machine, through this machine's hotbar (none: nothing to wear).
// cli_damage_selected_tool: wears whatever tool is selected; cli_consume_lighter_durability: wears by 1 only
// when the selected slot holds the lighter.
void cli_damage_selected_tool(eng::Context& ctx, int amount);
void cli_consume_lighter_durability(eng::Context& ctx);

}  // namespace game::items
