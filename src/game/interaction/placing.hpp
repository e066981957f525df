// Placing blocks in build mode: the placing machine tests the cell, notes the placement as pending and asks
// the host; the host tests reach and the cell again and broadcasts the tile; the placing machine pays one item
// when the tile it asked for arrives, so a refused request costs nothing.
#pragma once
#include <functional>
#include <optional>
#include <unordered_map>

#include "engine/core/record.hpp"
#include "engine/net/net_types.hpp"
#include "engine/net/rpc_table.hpp"
#include "game/world_model/terrain.hpp"

namespace eng {
class Entity2D;
}

namespace game::interaction {

class Breaking;
class TileEdits;

// A pending placement promises one unit of the slot it named, so no second request spends that unit too. The
// host answers no refusal: a promise that has seen no tile change for this long is released.
inline constexpr double PENDING_PLACE_TTL_SEC = 5.0;
// The entry itself stays to pay for its tile however late it lands; one that never sees its cell change (a
// refusal) is forgotten after this long, so someone else's later block there costs this machine nothing.
inline constexpr double PENDING_PLACE_FORGET_SEC = 120.0;

struct PendingPlace {
  int item = 0;
  world_model::AtlasCoords ac{-1, -1};  // the tile asked for; only that tile arriving pays
  double since = 0;                     // monotonic seconds of the latest request
  int slot_index = -1;                  // the hotbar slot the request named, which pays
  eng::Record slot;                     // that slot as the request reported it
};

// The hotbar's selected slot: its index and a deep copy of it.
struct SelectedSlot {
  int index = -1;
  eng::Record slot;
};

struct PlacingHooks {
  // This machine's own player object; null while it has none.
  std::function<eng::Entity2D*()> local_player;
  // The hotbar's selected slot; none without a hotbar.
  std::function<std::optional<SelectedSlot>()> selected_slot;
  // Takes one placed item from the hotbar: from the slot the request named while it still holds the item the
  // request reported (a box with the contents it reported), else from wherever that item lies; false when
  // none was there.
  std::function<bool(int item, int slot_index, const eng::Record& slot)> pay_one;
  // Host: the storage box's container record from the contents the placer's slot carried.
  std::function<void(world_model::Cell, const eng::Record& slot)> place_vorblite_box;
  // Host: a placed block took an item from its placer into the world; the world's files follow soon.
  std::function<void()> items_moved;
};

class Placing {
 public:
  // Placements travel on `world`, reach `edits`, and sound through `breaking`'s dig sound.
  Placing(eng::Node& world, world_model::Terrain& terrain, TileEdits& edits, Breaking& breaking)
      : world_(world), terrain_(terrain), edits_(edits), breaking_(breaking) {}
  PlacingHooks hooks;

  static void register_rpcs(eng::RpcPart<Placing>& t);

  // --- The placing machine ---
  void _request_place_at_cell(world_model::Cell cell);
  bool _can_place_at(world_model::Cell cell) const;
  bool _within_reach(world_model::Cell cell) const;
  bool _cell_is_build_target(world_model::Cell cell) const;
  // `source`: the selected slot as it was when the request was made, the item the place is paid from.
  bool _try_place_at_cell(world_model::Cell cell, world_model::AtlasCoords tile, const eng::Record& source);
  // How many units of the slot pending placements other than the one at `except` still hold promised.
  int promised_from(int slot_index, int item, world_model::Cell except) const;
  // The tile change of a cell arrived here: a pending placement of that tile is paid.
  void on_tile_changed(world_model::Cell cell);
  const std::unordered_map<world_model::Cell, PendingPlace, eng::Vec2iHash>& pending() const { return _pending_place; }

  // --- Host ---
  bool _server_place_cell(world_model::Cell cell, world_model::AtlasCoords tile, eng::PeerId actor,
                          const eng::Record& slot = eng::Record::object());
  void srv_request_place(world_model::Cell cell, world_model::AtlasCoords tile, const eng::Record& slot);
  // Whether some item places this tile at this cell (the surface blocks pick their variant by position).
  bool is_placeable_tile(world_model::Cell cell, world_model::AtlasCoords tile) const;

 private:
  double now() const;
  eng::Node& world_;
  world_model::Terrain& terrain_;
  TileEdits& edits_;
  Breaking& breaking_;
  std::unordered_map<world_model::Cell, PendingPlace, eng::Vec2iHash> _pending_place;
};

}  // namespace game::interaction
