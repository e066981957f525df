// Which chunks this peer holds: the host keeps every player's neighbourhood, a client its own
// player's; chunks past the right edge are never built and the first ask for one places the gate.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/collision_object.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/world_model/gate.hpp"
#include "game/world_model/terrain.hpp"

namespace world_model {

// Works out which chunks the players need, generates the missing ones and drops the rest.
// _ensure_chunks_for_all_players starts from the positions a hook supplies, while
// _ensure_and_cleanup_chunks_by_cx starts from one centre chunk and reports what it drops through
// send_to_host. Both leave out chunks past the right edge and place the gate instead, and both
// clear a chunk's tiles and clouds along with its key. Without the position hook there are no
// players, so the first path wants nothing and unloads every chunk.
std::vector<double> Terrain::player_xs() const {
  return hooks.player_world_xs ? hooks.player_world_xs() : std::vector<double>{};
}

int Terrain::_chunk_index_from_world_x(double world_x) const {
  double local = world_x;
  if (ground_) {
    const double sx = ground_->global_scale().x;
    local = (world_x - ground_->global_position().x) / (sx != 0 ? sx : 1.0);
  }
  // NaN would pass through clamp, and casting it to int is undefined, so a position that is not
  // finite counts as chunk 0.
  if (!std::isfinite(local)) return 0;
  // floor, not truncation: a position just left of the origin belongs to chunk -1, where a plain
  // cast would give 0.
  const double c = std::floor(local / double(CELL_SIZE_PX * CHUNK_SIZE));
  // Held so that the chunk's columns (64 c … 64 c + 63) and its neighbours' stay inside the
  // int range.
  constexpr double LIMIT = double(std::numeric_limits<int>::max() / (CHUNK_SIZE * 4));
  return int(std::clamp(c, -LIMIT, LIMIT));
}

void Terrain::_spawn_gate_if_needed() {
  if (st_._gate_spawned) return;
  // Raised before the work, so that a second gate cannot appear even if the surface look-up below
  // led back here.
  st_._gate_spawned = true;
  const Cell cell{CHUNK_SIZE * st_.max_right_chunks, 0};
  // Mend: the gate was only a picture, and walking on past it dropped a player out of the world. It is a
  // wall from the sky's top to below the lowest row for players, creatures and thrown things alike.
  if (ground_) ground_->set_wall_from_column(cell.x, eng::TERRAIN_MASK);
  if (!world_) return;
  const int y = _get_surface_y_at(cell.x);
  auto gate = std::make_unique<Gate>();
  const eng::Vec2 local = cell_center({cell.x, y});
  // The cell centre is in the ground layer's own space; scale and position bring it into the space
  // of the layer's parent. Rotation is not taken into account.
  gate->position = ground_ ? ground_->position + local * ground_->scale : local;
  gate->z_index = GATE_Z_INDEX;
  gate->z_relative = false;
  world_->add(std::move(gate));
}

// Caps x at CELL_SIZE_PX left of the wall's face and leaves y alone. The face comes from
// max_right_chunks, so this works before the gate has been placed.
eng::Vec2 Terrain::_this_side_of_gate(eng::Vec2 p) const {
  const Cell wall{CHUNK_SIZE * st_.max_right_chunks, 0};
  const double face = ground_ ? ground_->cell_rect_world(wall).position.x : double(wall.x) * CELL_SIZE_PX;
  return {std::min(p.x, face - CELL_SIZE_PX), p.y};
}

void Terrain::_ensure_chunks_around_cell_x(int cell_x, int radius_chunks) {
  const int c = chunk_index_for_cell_x(cell_x);
  for (int cx = c - radius_chunks; cx <= c + radius_chunks; ++cx)
    if (!st_.chunks.contains({cx, 0})) _generate_chunk({cx, 0});
}

// Neighbourhoods that overlap merge, since insert ignores a known key: players in chunks 3 and 4
// with radius 1 give 2, 3, 4, 5. Asking may place the gate, so this is more than a query.
ChunkSet Terrain::_required_chunks_for_all_players(int radius_chunks) {
  ChunkSet needed;
  for (double x : player_xs()) {
    const int c = _chunk_index_from_world_x(x);
    for (int dx = -radius_chunks; dx <= radius_chunks; ++dx) {
      if (at_or_past_edge(c + dx)) {
        _spawn_gate_if_needed();
        continue;
      }
      needed.insert({c + dx, 0});
    }
  }
  return needed;
}

ChunkSet Terrain::_required_chunks_for_any_player(int radius_chunks, int vertical) const {
  ChunkSet out;
  for (double x : player_xs())
    for (ChunkCoord k : _chunks_in_radius({_chunk_index_from_world_x(x), 0}, radius_chunks, vertical)) out.insert(k);
  return out;
}

// Loaded here means wanted by some player within the active radius; st_.chunks is not consulted.
bool Terrain::_is_chunk_loaded(ChunkCoord cc) {
  return _required_chunks_for_all_players(ACTIVE_RADIUS_CHUNKS).contains(cc);
}

void Terrain::_ensure_chunks_for_all_players(int radius_chunks) {
  const ChunkSet needed = _required_chunks_for_all_players(radius_chunks);
  for (ChunkCoord k : needed)
    if (!st_.chunks.contains(k)) _generate_chunk(k);
  // Collected first, because erasing from st_.chunks while walking it would upset the walk.
  std::vector<ChunkCoord> gone;
  for (ChunkCoord k : st_.chunks)
    if (!needed.contains(k)) gone.push_back(k);
  for (ChunkCoord k : gone) _despawn_chunk_and_cleanup(k);
}

void Terrain::erase_chunk_tiles(ChunkCoord key) {
  auto it = st_.chunk_rects.find(key);
  if (it == st_.chunk_rects.end()) return;
  if (ground_) {
    const eng::Rect2i r = it->second;
    for (int x = r.position.x; x < r.end().x; ++x)
      for (int y = r.position.y; y < r.end().y; ++y) ground_->erase_cell({x, y});
  }
  st_.chunk_rects.erase(it);
}

void Terrain::free_chunk_clouds(ChunkCoord key) {
  auto it = st_.chunk_clouds.find(key);
  if (it == st_.chunk_clouds.end()) return;
  for (const auto& ref : it->second) {
    eng::Node* n = ref.get();
    if (!n) continue;
    if (n->is_inside_tree()) {
      n->free_later();
    } else if (n->parent()) {
      n->parent()->remove_child(n);  // outside a running tree nothing would free it later
    }
  }
  st_.chunk_clouds.erase(it);
}

eng::Entity2D* Terrain::_ensure_clouds_layer() {
  if (!world_) return nullptr;
  if (auto* layer = dynamic_cast<eng::Entity2D*>(world_->find("Clouds"))) return layer;
  auto layer = std::make_unique<eng::Entity2D>("Clouds");
  layer->z_index = CLOUDS_Z_INDEX;
  layer->z_relative = false;
  return world_->add(std::move(layer));
}

// The bug hook runs while the chunk's tiles and key still exist, the fish hook once both are gone.
void Terrain::_despawn_chunk_and_cleanup(ChunkCoord key) {
  if (hooks.server_despawn_bugs_in_chunk) hooks.server_despawn_bugs_in_chunk(key);
  erase_chunk_tiles(key);
  free_chunk_clouds(key);
  st_.chunks.erase(key);
  if (hooks.free_fish_objects_in_chunk) hooks.free_fish_objects_in_chunk(key);
}

// A chunk exactly radius_chunks away stays: centre 10 with radius 2 keeps 8 to 12. The distance is
// taken in 64 bits so that the subtraction cannot overflow.
void Terrain::_cleanup_far_chunks(int center_cx, int radius_chunks) {
  std::vector<ChunkCoord> far;
  for (ChunkCoord k : st_.chunks)
    if (std::abs(int64_t(k.x) - center_cx) > radius_chunks) far.push_back(k);
  for (ChunkCoord k : far) {
    erase_chunk_tiles(k);
    free_chunk_clouds(k);
    if (hooks.send_to_host) hooks.send_to_host(ChunkRequest::ClientChunkUnloaded, k);
    st_.chunks.erase(k);
  }
}

void Terrain::_ensure_and_cleanup_chunks_by_cx(int center_cx, int radius_chunks) {
  for (int dx = -radius_chunks; dx <= radius_chunks; ++dx) {
    const ChunkCoord k{center_cx + dx, 0};
    if (at_or_past_edge(k.x)) {
      _spawn_gate_if_needed();
      continue;
    }
    if (!st_.chunks.contains(k)) _generate_chunk(k);
  }
  _cleanup_far_chunks(center_cx, radius_chunks);
}

}  // namespace world_model
