// The world's tile-edit facet: the host's tile changes applied on every peer, and the chunk diffs
// that bring a joiner the edits recorded before it generated a chunk.
#pragma once
#include <functional>
#include <vector>

#include "engine/net/net_types.hpp"
#include "engine/net/rpc_table.hpp"
#include "game/world_model/terrain.hpp"

namespace eng {
class Node;
}

namespace game::interaction {

// The recorded edits of one chunk's columns, every row.
struct ChunkDiff {
  std::vector<world_model::Cell> cells;
  std::vector<world_model::AtlasCoords> acs;  // beside `cells`, same order
  std::vector<world_model::Cell> removed;
};
ChunkDiff chunk_diff_of(const world_model::TerrainState& st, world_model::ChunkCoord cc);

struct TileEditHooks {
  // After a tile change or erase was applied on this peer: the pending placement's payment and the
  // falling sand hang here.
  std::function<void(world_model::Cell)> after_set_cell, after_erase_cell;
};

class TileEdits {
 public:
  // `world`: the node the changes travel on; `terrain`: the layer and the edit record they change.
  TileEdits(eng::Node& world, world_model::Terrain& terrain) : world_(world), terrain_(terrain) {}
  TileEditHooks hooks;

  static void register_rpcs(eng::RpcPart<TileEdits>& t);

  // Host: the tile change or erase to every peer, applied here first.
  void broadcast_set_cell(world_model::Cell cell, world_model::AtlasCoords ac);
  void broadcast_erase_cell(world_model::Cell cell);
  // Host: the chunk's diff to the asker.
  void answer_chunk_diff(eng::PeerId asker, world_model::ChunkCoord cc);

  // A change whose source is not the one atlas source, or whose tile lies outside the atlas, is dropped.
  void cli_set_cell(world_model::Cell cell, int source, world_model::AtlasCoords ac);
  void cli_erase_cell(world_model::Cell cell);
  void cli_apply_chunk_diff(world_model::ChunkCoord cc, const std::vector<world_model::Cell>& cells,
                            const std::vector<world_model::AtlasCoords>& acs,
                            const std::vector<world_model::Cell>& removed);

 private:
  eng::Node& world_;
  world_model::Terrain& terrain_;
};

}  // namespace game::interaction
