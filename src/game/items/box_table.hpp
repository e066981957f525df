// The host's table of placed storage boxes and the box calls between the panels and the host.
//
// The host alone holds a placed box's contents. A panel never writes contents the host has not checked: items
// going into a box leave the player's side first and travel to the host, which stores what fits and sends the
// rest back; items coming out are taken by the host and sent to the taker. Those calls travel reliably, so an
// item is always in exactly one place: a box, a player's slots, or a message on its way. What the host accepts
// goes to every peer with the box's new revision; a viewer that missed a change catches up from the next
// snapshot.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/record.hpp"
#include "engine/net/net_types.hpp"
#include "engine/net/rpc_table.hpp"
#include "game/world_model/mining_tables.hpp"
#include "game/world_model/terrain.hpp"

namespace eng {
class Entity2D;
class Node;
}  // namespace eng

namespace game::items {

// How far from a box the host takes its panel's commit: the panel closes itself one cell past the station
// reach, and the host may still hold a position a cell behind the one the player had when it closed.
inline constexpr int BOX_COMMIT_REACH_CELLS = 2 + 1 + 1;

// Where returned items go on the taker's side.
enum class BoxDest : int { Player = 0, Carry = 1, Selected = 2 };

struct BoxTableHooks {
  // The live player object of a peer, none for a peer without one.
  std::function<eng::Entity2D*(eng::PeerId)> live_player;
  // The whole world saved soon under this machine's world name (the host, after a box's contents changed or its
  // panel closed), off the frame.
  std::function<void()> save_world;
  // A stack dropped at a position through the host's dropped items; unset: nothing can drop it.
  std::function<void(eng::Vec2, const eng::Record&)> drop_at;
};

// This machine's box panel, as the host's answers reach it.
struct BoxPanelLink {
  std::function<void(world_model::Cell, const eng::Record&)> open, snapshot;
  std::function<void(world_model::Cell, int, const eng::Record&, int64_t)> slot;
  std::function<void(world_model::Cell, const eng::Record&, BoxDest)> returned;
};

using BoxTableEntries = std::vector<std::pair<std::string, eng::Record>>;

// The stored form of a stack arriving from outside: an item of the catalogue, 1 … its cap (and at most 64),
// meta only on items that keep it, a box's record fitted to the grid. `enclosing` boxes stand around the stack
// (1: it goes into a box); a box stack that would make more than BOX_NEST_MAX levels with them is refused.
// Nothing for anything else.
std::optional<eng::Record> checked_box_stack(const eng::Record& stack, int enclosing);
// A whole BoxRecord checked slot by slot, the record being level `level` (1: a placed box); nothing when its
// shape or any slot is refused.
std::optional<eng::Record> checked_box_record(const eng::Record& box, int level);

class BoxTable {
 public:
  BoxTable(eng::Node& world, world_model::Terrain& terrain, BoxTableEntries& boxes)
      : world_(world), terrain_(terrain), boxes_(boxes) {}
  BoxTableHooks hooks;
  BoxPanelLink panel;

  static void register_rpcs(eng::RpcPart<BoxTable>& t);

  static std::string _cell_key(world_model::Cell c);
  // The entry under the key, made or completed: {"box": BoxRecord, "rev": int}.
  eng::Record& _ensure_box_record(const std::string& key);
  const eng::Record* entry(world_model::Cell c) const;

  // Host: the box tile was set at the cell from a placed item whose slot was reported as `slot`.
  void place_vorblite_box(world_model::Cell c, const eng::Record& slot);
  // Host: the cell's entry taken out of the table (the box was broken); its BoxRecord, or nothing.
  std::optional<eng::Record> take_box(world_model::Cell c);

  // Requests (host handlers; a client sends them with the send_ helpers). The host answers every put, take and
  // swap with exactly one cli_box_return, so the asker can settle each request by its answer.
  void srv_request_open_box(world_model::Cell c);
  // Items leaving the sender's side into slot `idx` (−1: wherever they fit); the rest comes back.
  void srv_box_put(world_model::Cell c, int idx, const eng::Record& stack, int64_t dest);
  // `count` of the item `expect_id` out of slot `idx`, sent back to the sender.
  void srv_box_take(world_model::Cell c, int idx, int64_t expect_id, int64_t count, int64_t dest);
  // Slot `idx`, when it still holds `expect`, exchanged for `stack`; else `stack` comes back.
  void srv_box_swap(world_model::Cell c, int idx, const eng::Record& expect, const eng::Record& stack, int64_t dest);
  // The panel closed: the host saves the world. Contents are never taken from a commit.
  void srv_container_commit(world_model::Cell c, const eng::Record& box);

  // Answers (every peer).
  void cli_open_box(world_model::Cell c, const eng::Record& snapshot);
  void cli_box_slot(world_model::Cell c, int idx, const eng::Record& s, int64_t new_rev);
  void cli_box_snapshot(world_model::Cell c, const eng::Record& snapshot);
  void cli_box_return(world_model::Cell c, const eng::Record& stack, int64_t dest);

  // Host: the answer to a put, take or swap that is refused: `handed_back` (what the asker gave up for it, or
  // an empty stack) goes back to the asker, and nothing in the box changes. Every refusal answers through here.
  void refuse_box_request(eng::PeerId to, world_model::Cell c, const eng::Record& handed_back, int64_t dest);
  // Sending a request: a direct call on the host or without a connection, else a message to the host.
  void send_open(world_model::Cell c);
  // The same request from a panel that is already shown: its answer never opens a hidden panel.
  void send_refresh(world_model::Cell c);
  void send_put(world_model::Cell c, int idx, const eng::Record& stack, BoxDest dest);
  void send_take(world_model::Cell c, int idx, int64_t id, int64_t count, BoxDest dest);
  void send_swap(world_model::Cell c, int idx, const eng::Record& expect, const eng::Record& stack, BoxDest dest);
  void send_commit(world_model::Cell c, const eng::Record& box);

  bool is_box_cell(world_model::Cell c) const;

 private:
  // The box check: the actor of the call (0: the host's own player), when its player stands within reach of a
  // box at the cell.
  std::optional<eng::PeerId> _box_check(world_model::Cell c, int reach = world_model::BREAK_REACH_CELLS) const;
  // The peer a request came from, the host for a direct call.
  eng::PeerId _sender() const;
  eng::Record _snapshot(const eng::Record& entry) const;
  void _answer_snapshot(eng::PeerId to, world_model::Cell c);
  // The one answer to a put, take or swap (an empty stack when nothing goes back).
  void _answer(eng::PeerId to, world_model::Cell c, const eng::Record& stack, int64_t dest);
  // A box panel closed: the world is to be saved. The one place a close asks for a save.
  void _world_changed_save_soon();
  void _broadcast_slot(world_model::Cell c, int idx, eng::Record& entry);
  bool _direct() const;

  eng::Node& world_;
  world_model::Terrain& terrain_;
  BoxTableEntries& boxes_;
  bool open_asked_ = false;  // this machine asked to open a box and has had no answer yet
};

}  // namespace game::items
