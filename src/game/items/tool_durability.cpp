// The tool table: the mining tools, the swords and the lighter, with their durability.
#include "game/items/tool_durability.hpp"

#include <array>

#include "game/world_model/items.hpp"

namespace game::items {

namespace {
namespace wm = world_model;

struct ToolMax {
  int id;
  int max;
};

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

void ensure_meta(eng::Record& slot) {
  const auto max = tool_max_durability(eng::rec::get_int(slot, "id", 0));
  if (!max) return;
  if (!slot.contains("meta") || !slot["meta"].is_object()) slot["meta"] = eng::Record::object();
  eng::Record& meta = slot["meta"];
  if (meta.contains("max")) return;
  meta["max"] = *max;
  meta["dur"] = *max;
  meta["used"] = false;
}

}  // namespace game::items
