// The give without meta on the taker's machine.
#include "game/items/item_grants.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "game/hosting/dev_command.hpp"
#include "game/items/hotbar.hpp"
#include "game/world.hpp"
#include "game/world_model/items.hpp"

namespace game::items {

std::string no_room_text(int64_t item_id, int rest) {
  const world_model::ItemDef* d = world_model::item_def(int(item_id));
  return "No room for " + std::to_string(rest) + " " + std::string(d ? d->name : "items") + " in the hotbar";
}

int cli_give_item(World& w, int64_t item_id, int64_t count) {
  // The host checks the command too, but this call arrives from the network: only known items, at most 999.
  if (item_id == world_model::ITEM_NONE || !world_model::item_def(int(item_id))) return 0;
  const int n = int(std::clamp<int64_t>(count, hosting::GIVE_COUNT_MIN, hosting::GIVE_COUNT_MAX));
  auto* hotbar = w.ctx().tree().first_in_role_as<Hotbar>("hotbar");
  const int rest = hotbar ? hotbar->add(item_id, n) : n;
  if (rest <= 0) return 0;
  // What the hotbar cannot take is dropped at the player, as any grant's rest is, once dropping exists.
  if (hotbar && hotbar->hooks.request_drop)
    if (eng::Entity2D* me = w.st.hosting._target.get()) {
      hotbar->hooks.request_drop(item_id, rest, me->global_position(), eng::Record::object());
      return 0;
    }
  w.console._show_cmd_info(no_room_text(item_id, rest));
  return rest;
}

void bind_item_grant_rpcs(eng::RpcTable<World>& t) {
  using eng::RpcMode, eng::Transfer;
  const eng::RpcSpec local_u{RpcMode::AnyPeer, true, Transfer::Unreliable};
  t.bind_call<int64_t, int64_t>("cli_give_item", local_u,
                                [](World& w, int64_t item, int64_t count) { cli_give_item(w, item, count); });
}

}  // namespace game::items
