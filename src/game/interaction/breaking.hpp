// The world's break facet: the host alone breaks a cell, decides its drop, leaves cave wall or an
// empty cell behind through the tile edits and wears the miner's tool.
#pragma once
#include <functional>
#include <optional>

#include "engine/core/record.hpp"
#include "engine/core/rng.hpp"
#include "engine/net/net_types.hpp"
#include "engine/net/rpc_table.hpp"
#include "game/interaction/interaction_state.hpp"
#include "game/world_model/tiles.hpp"

namespace eng {
class Entity2D;
class Node;
}

namespace game::interaction {
class TileEdits;
}

namespace game::interaction {

inline constexpr int LUCKY_MIN_STACK = 1;
inline constexpr int LUCKY_MAX_STACK = 20;

// What a broken tile drops: `units` dropped items of `item`, each showing `shown_ac` / `shown_alt`
// ((-1, -1) and 0 for an item shown by its sprite). `box` marks a storage box that drops with its contents.
struct BreakDrop {
  int item = 0;
  int units = 0;
  world_model::AtlasCoords shown_ac{-1, -1};
  int shown_alt = 0;
  bool box = false;
};
std::optional<BreakDrop> decide_break_drop(world_model::AtlasCoords ac, int alt, int item, bool suppress_drop,
                                           eng::Rng& rng);
// Uniform over every item id but none and the victory block.
int _random_item_id_like_wheel(eng::Rng& rng);

// Effects owned by other subsystems; each empty hook does nothing.
struct BreakHooks {
  std::function<void(eng::Vec2 center, world_model::AtlasCoords ac)> block_particles;  // to every peer
  std::function<void(world_model::TileMaterial, eng::Vec2 center)> dig_sound;          // to nearby players
  // One dropped item at a world position, with the slot meta it hands to its taker.
  std::function<void(int item, eng::Vec2 pos, world_model::AtlasCoords shown_ac, int shown_alt, const eng::Record& meta)>
      spawn_pickup;
  // The storage box of the cell leaves the host's container table: its `BoxRecord`, none when it had no record.
  std::function<std::optional<eng::Record>(world_model::Cell)> break_box;
  // The receiving machine's selected tool loses `amount` durability.
  std::function<void(int amount)> wear_selected_tool;
  // The receiving machine's lighter, when selected, loses one charge.
  std::function<void()> wear_lighter;
  // The peer's player object while it is listed and not freed; null otherwise.
  std::function<eng::Entity2D*(eng::PeerId)> live_player;
};

class Breaking {
 public:
  // `world`: the node the calls travel on; `st`: the protected cells; `rng`: the world's generator (drops).
  Breaking(eng::Node& world, world_model::Terrain& terrain, TileEdits& edits, InteractionState& st, eng::Rng& rng)
      : world_(world), terrain_(terrain), edits_(edits), st_(st), rng_(rng) {}
  BreakHooks hooks;
  InteractionState& state() { return st_; }
  // The host's tile changes, for the blasts and charges that change cells beside the break.
  TileEdits& edits() { return edits_; }

  static void register_rpcs(eng::RpcPart<Breaking>& t);

  // The cell's centre in world pixels, and the cell containing a world position.
  eng::Vec2 _cell_world_center(world_model::Cell c) const;
  world_model::Cell _world_to_cell(eng::Vec2 world_pos) const;

  bool _try_break_at_world(eng::Vec2 world_pos);
  bool _cell_is_breakable(world_model::Cell c) const;
  bool _server_break_cell(world_model::Cell c, eng::PeerId actor, int item, bool suppress_drop = false);

  void srv_request_break(world_model::Cell c, int item);
  void cli_damage_selected_tool(int amount);
  void cli_consume_lighter_durability();

 private:
  eng::Node& world_;
  world_model::Terrain& terrain_;
  TileEdits& edits_;
  InteractionState& st_;
  eng::Rng& rng_;
};

}  // namespace game::interaction
