// Tile changes, erases and chunk diffs: every peer paints its own layer and keeps its own copy of the
// edit record; the host's copy is the master one.
// GCC 12 reports the decoded optional vectors of the diff's arguments as maybe uninitialised, wrongly.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "game/interaction/tile_edits.hpp"
#include "game/session/world_reach.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/tiles/tile_layer.hpp"

namespace game::interaction {

using world_model::AtlasCoords;
using world_model::Cell;
using world_model::CHUNK_SIZE;
using world_model::SRC;

ChunkDiff chunk_diff_of(const world_model::TerrainState& st, world_model::ChunkCoord cc) {
  ChunkDiff d;
  auto it = st.record_by_chunk.find(cc.x);
  if (it == st.record_by_chunk.end()) return d;
  // In cell order, so the same record always makes the same message.
  std::vector<Cell> cells(it->second.begin(), it->second.end());
  std::sort(cells.begin(), cells.end(), [](Cell a, Cell b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  for (const Cell& cell : cells) {
    if (auto o = st.cell_overrides.find(cell); o != st.cell_overrides.end()) {
      d.cells.push_back(cell);
      d.acs.push_back(o->second);
    } else if (st.removed_cells.contains(cell)) {
      d.removed.push_back(cell);
    }
  }
  return d;
}

void TileEdits::register_rpcs(eng::RpcPart<TileEdits>& t) {
  using eng::RpcMode, eng::Transfer;
  const eng::RpcSpec local_r{RpcMode::AnyPeer, true, Transfer::Reliable};
  t.bind_call<eng::Vec2i, int, eng::Vec2i>(
      "cli_set_cell", local_r, [](TileEdits& e, eng::Vec2i c, int src, eng::Vec2i ac) { e.cli_set_cell(c, src, ac); });
  t.bind_call<eng::Vec2i>("cli_erase_cell", local_r, [](TileEdits& e, eng::Vec2i c) { e.cli_erase_cell(c); });
  t.bind_call<eng::Vec2i, std::vector<eng::Vec2i>, std::vector<eng::Vec2i>, std::vector<eng::Vec2i>>(
      "cli_apply_chunk_diff", local_r,
      [](TileEdits& e, eng::Vec2i cc, const std::vector<eng::Vec2i>& cells, const std::vector<eng::Vec2i>& acs,
          const std::vector<eng::Vec2i>& removed) { e.cli_apply_chunk_diff(cc, cells, acs, removed); });
}

void TileEdits::broadcast_set_cell(Cell cell, AtlasCoords ac) {
  if (!world_.ctx().net().is_server()) return;
  world_.ctx().net().rpc(world_, "cli_set_cell", cell, SRC, ac);
}

void TileEdits::broadcast_erase_cell(Cell cell) {
  if (!world_.ctx().net().is_server()) return;
  world_.ctx().net().rpc(world_, "cli_erase_cell", cell);
}

void TileEdits::answer_chunk_diff(eng::PeerId asker, world_model::ChunkCoord cc) {
  if (!world_.ctx().net().is_server()) return;
  const ChunkDiff d = chunk_diff_of(terrain_.state(), cc);
  world_.ctx().net().rpc_to(asker, world_, "cli_apply_chunk_diff", cc, d.cells, d.acs, d.removed);
}

void TileEdits::cli_set_cell(Cell cell, int source, AtlasCoords ac) {
  if (source != SRC || !world_model::in_atlas(ac) || !game::cell_in_reach(cell)) return;
  // Painted as the record paints it on a rebuild, a diff or a load, so every peer holds the same.
  if (terrain_.ground()) terrain_.ground()->set_cell(cell, SRC, ac, terrain_.alternative_for_recorded(cell, ac));
  terrain_._record_override(cell, ac);
  if (hooks.after_set_cell) hooks.after_set_cell(cell);
}

void TileEdits::cli_erase_cell(Cell cell) {
  if (!game::cell_in_reach(cell)) return;
  if (terrain_.ground()) terrain_.ground()->erase_cell(cell);
  terrain_._record_removed(cell);
  if (hooks.after_erase_cell) hooks.after_erase_cell(cell);
}

void TileEdits::cli_apply_chunk_diff(world_model::ChunkCoord, const std::vector<Cell>& cells,
                                     const std::vector<AtlasCoords>& acs, const std::vector<Cell>& removed) {
  const size_t n = std::min(cells.size(), acs.size());
  for (size_t i = 0; i < n; ++i) {
    if (!world_model::in_atlas(acs[i]) || !game::cell_in_reach(cells[i])) continue;
    // A cell this peer already holds in its record was painted by generation or by the change itself.
    if (!terrain_._is_painted_locked(cells[i]) && terrain_.ground())
      terrain_.ground()->set_cell(cells[i], SRC, acs[i], terrain_.alternative_for_recorded(cells[i], acs[i]));
    terrain_._record_override(cells[i], acs[i]);
  }
  for (const Cell& c : removed) {
    if (!game::cell_in_reach(c)) continue;
    if (terrain_.ground()) terrain_.ground()->erase_cell(c);
    terrain_._record_removed(c);
  }
}

}  // namespace game::interaction
