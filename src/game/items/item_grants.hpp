// Items given to this machine's own player without per-item data (`cli_give_item`, sent by the developer
// console's give): the hotbar takes what fits by its own add rules; what does not fit is dropped at the player
// when dropping exists, else the console's hint says how many found no room.
#pragma once
#include <string>

#include "engine/net/rpc_table.hpp"

namespace game {
class World;
}

namespace game::items {

// Gives `count` (1 … 999) of a known item here; returns how many found no room.
int cli_give_item(World& w, int64_t item_id, int64_t count);
// The hint for items that found no room.
std::string no_room_text(int64_t item_id, int rest);

void bind_item_grant_rpcs(eng::RpcTable<World>& t);

}  // namespace game::items
