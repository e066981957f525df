// Tile changes, erases and chunk diffs: every peer paints its own layer and keeps its own copy of the
// edit record; the host's copy is the master one.
// GCC 12 reports the decoded optional vectors of the diff's arguments as maybe uninitialised, wrongly.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "game/interaction/tile_edits.hpp"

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
  const int64_t x0 = int64_t(cc.x) * CHUNK_SIZE, x1 = x0 + CHUNK_SIZE - 1;
  auto in_chunk = [&](Cell c) { return c.x >= x0 && c.x <= x1; };
  ChunkDiff d;
  for (const auto& [cell, ac] : st.cell_overrides)
    if (in_chunk(cell)) {
      d.cells.push_back(cell);
      d.acs.push_back(ac);
    }
  for (const Cell& cell : st.removed_cells)
    if (in_chunk(cell)) d.removed.push_back(cell);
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
  if (source != SRC || !world_model::in_atlas(ac)) return;
  if (terrain_.ground()) terrain_.ground()->set_cell(cell, SRC, ac, 0);
  terrain_._record_override(cell, ac);
  if (hooks.after_set_cell) hooks.after_set_cell(cell);
}

void TileEdits::cli_erase_cell(Cell cell) {
  if (terrain_.ground()) terrain_.ground()->erase_cell(cell);
  terrain_._record_removed(cell);
  if (hooks.after_erase_cell) hooks.after_erase_cell(cell);
}

void TileEdits::cli_apply_chunk_diff(world_model::ChunkCoord, const std::vector<Cell>& cells,
                                     const std::vector<AtlasCoords>& acs, const std::vector<Cell>& removed) {
  const size_t n = std::min(cells.size(), acs.size());
  for (size_t i = 0; i < n; ++i) {
    if (!world_model::in_atlas(acs[i])) continue;
    // A cell this peer already holds in its record was painted by generation or by the change itself.
    if (!terrain_._is_painted_locked(cells[i]) && terrain_.ground()) terrain_.ground()->set_cell(cells[i], SRC, acs[i], 0);
    terrain_._record_override(cells[i], acs[i]);
  }
  for (const Cell& c : removed) {
    if (terrain_.ground()) terrain_.ground()->erase_cell(c);
    terrain_._record_removed(c);
  }
}

}  // namespace game::interaction
