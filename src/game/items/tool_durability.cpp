// The tool table: the mining tools, the swords and the lighter, with their durability, and their wear.
#include "game/items/tool_durability.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_tree.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/item_slot.hpp"
#include "game/world_model/items.hpp"

namespace game::items {

namespace {
namespace wm = world_model;

// Looks up how long a tool lasts and wears down the one selected in the hotbar. The wear path
// first lets ensure_meta complete the slot's record, then subtracts from it in place, so the
// hotbar's own slots hold the state and nothing is cached here. The two cli_ functions find the
// hotbar by its role and hand the order to the ToolDurability singleton. A tool that reaches 0 is
// announced first and removed afterwards.
struct ToolMax {
  int id;
  int max;
};

// The count must match the rows: with fewer rows than 17 the rest would be zero-filled, and id 0
// would pass for a tool that lasts 0.
constexpr std::array<ToolMax, 17> MAX{{
    {wm::ITEM_WOODEN_PICKAXE, 60},   {wm::ITEM_WOODEN_SWORD, 60},     {wm::ITEM_WOODEN_AXE, 60},
    {wm::ITEM_WOODEN_SHOVEL, 60},    {wm::ITEM_STONE_AXE, 132},       {wm::ITEM_STONE_PICKAXE, 132},
    {wm::ITEM_STONE_SHOVEL, 132},    {wm::ITEM_STONE_SWORD, 132},     {wm::ITEM_IRON_AXE, 251},
    {wm::ITEM_IRON_PICKAXE, 251},    {wm::ITEM_IRON_SHOVEL, 251},     {wm::ITEM_IRON_SWORD, 251},
    {wm::ITEM_VORBLITE_AXE, 640},    {wm::ITEM_VORBLITE_PICKAXE, 640}, {wm::ITEM_VORBLITE_SHOVEL, 640},
    {wm::ITEM_VORBLITE_SWORD, 640},  {wm::ITEM_LIGHTER, 64},
}};
}  // namespace

std::optional<int> tool_max_durability(int64_t id) {
  for (const ToolMax& t : MAX)
    if (t.id == id) return t.max;
  return std::nullopt;
}

bool is_tool_id(int64_t id) { return tool_max_durability(id).has_value(); }

int max_for(int64_t id) { return tool_max_durability(id).value_or(DEFAULT_TOOL_MAX); }

eng::Record& ensure_meta(eng::Record& slot) {
  if (!slot.is_object()) return slot;
  const int64_t id = eng::rec::get_int(slot, "id", 0);
  if (!is_tool_id(id)) return slot;
  if (!slot.contains("meta") || !slot["meta"].is_object()) slot["meta"] = eng::Record::object();
  eng::Record& meta = slot["meta"];
  // max is settled before dur because a new dur copies it: a fresh iron pickaxe gets 251 and 251.
  // A max already stored wins over the table.
  if (!meta.contains("max")) meta["max"] = max_for(id);
  if (!meta.contains("dur")) meta["dur"] = meta["max"];
  if (!meta.contains("used")) meta["used"] = false;
  return slot;
}

void ToolDurability::damage_selected_tool(Hotbar& hotbar, int amount) {
  if (amount <= 0) return;  // wear never mends a tool
  const int idx = std::clamp(hotbar.selected, 0, Hotbar::SLOT_COUNT - 1);
  eng::Record& slot = hotbar.slots()[size_t(idx)];
  const int64_t id = slot_id(slot);
  if (slot_empty(slot) || !is_tool_id(id)) return;
  ensure_meta(slot);
  eng::Record& meta = slot["meta"];
  const int64_t before = eng::rec::get_int(meta, "dur", 0);
  const int64_t max = eng::rec::get_int(meta, "max", max_for(id));
  // Wear past the end stops at 0: 3 left and a wear of 5 give 0, not -2.
  const int64_t after = std::max<int64_t>(0, before - amount);
  meta["dur"] = after;
  meta["used"] = true;
  hotbar.queue_redraw();
  // The step from above 0 down to 0 is what breaks a tool; a record already at 0 does not break
  // again.
  if (before > 0 && after == 0) {
    if (play_tool_break) play_tool_break();
    // Listeners run while the broken tool still stands in its slot, which is emptied just after.
    tool_broke.emit(id, idx);
    slot = hotbar._sanitize_slot(empty_slot());
    hotbar.queue_redraw();
    return;
  }
  hotbar.ctx().log().trace("[cli] DUR " + std::to_string(id) + ": " + std::to_string(after) + "/" +
                           std::to_string(max));
}

void cli_damage_selected_tool(eng::Context& ctx, int amount) {
  if (amount <= 0) return;
  if (auto* hotbar = ctx.tree().first_in_role_as<Hotbar>("hotbar"))
    ctx.singleton<ToolDurability>().damage_selected_tool(*hotbar, amount);
}

void cli_consume_lighter_durability(eng::Context& ctx) {
  auto* hotbar = ctx.tree().first_in_role_as<Hotbar>("hotbar");
  // Checked here because damage_selected_tool wears whatever tool is selected. At 1 a use, a full
  // lighter lasts 64 uses.
  if (!hotbar || hotbar->get_selected_item_id() != wm::ITEM_LIGHTER) return;
  ctx.singleton<ToolDurability>().damage_selected_tool(*hotbar, 1);
  ctx.log().trace("CONSUMED LIGHTER");
}

}  // namespace game::items
