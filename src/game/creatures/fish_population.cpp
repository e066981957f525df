// The host's fish: ids, records by spawn chunk, the canal's stocking, despawns and the join reset; and every
// machine's fish objects.
#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/physics/physics_queries.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/creatures/creature_water.hpp"
#include "game/creatures/creatures.hpp"
#include "game/creatures/fish.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/world_model/biome_layout.hpp"
#include "game/world_model/terrain.hpp"

namespace game::creatures {

// Stocks chunks with fish and keeps three tables in step: records by id, ids by spawn chunk, and
// each machine's objects. Stocking draws water spots and passes each to _spawn_fish_at_world,
// which writes the record and index before sending the message from which rpc_spawn_fish builds
// the object. For removal the host sends a message, and rpc_despawn_fish frees the object and, on
// the host, clears the record and index. A chunk is marked as stocked only when a fish was placed,
// so one that got none can be tried again on a later call.
void Creatures::_server_try_seed_fish_for_chunk(ChunkCoord cc) {
  if (!is_host() || terrain_._biome_for_chunk(cc) != world_model::BIOME_QUARROW_CANAL ||
      st_.fish_seeded_chunks.contains(cc))
    return;
  eng::Rng& rng = rng_;
  int want = int(rng.randi_range(FISHES_PER_CHUNK_MIN, FISHES_PER_CHUNK_MAX));
  // Fixed before the loop, because want falls with each fish placed; the budget ends the search in
  // a chunk with too little water.
  const int budget = want * FISH_ATTEMPTS_PER_WANTED;
  std::vector<eng::Vec2> placed;
  for (int attempt = 0; attempt < budget && want > 0; ++attempt) {
    const auto spot = _random_water_spot_in_chunk(cc);
    if (!spot) continue;
    bool near = false;
    for (eng::Vec2 p : placed) near = near || p.distance_to(*spot) < FISH_MIN_SEPARATION_PX;
    if (near) continue;
    _spawn_fish_at_world(*spot);
    placed.push_back(*spot);
    --want;
  }
  if (!placed.empty()) st_.fish_seeded_chunks.insert(cc);
}

// Tries random cells until one holds water and the probe circle there touches nothing. end() is
// exclusive, hence the - 1: position 32 and size 16 give 32 to 47. The empty sizes refused first
// would turn that range around.
std::optional<eng::Vec2> Creatures::_random_water_spot_in_chunk(ChunkCoord cc) {
  const auto& rects = terrain_.state().chunk_rects;
  auto it = rects.find(cc);
  const eng::TileLayer* g = terrain_.ground();
  if (it == rects.end() || !g || it->second.size.x <= 0 || it->second.size.y <= 0) return std::nullopt;
  const eng::Rect2i r = it->second;
  eng::Rng& rng = rng_;
  for (int i = 0; i < WATER_SPOT_TRIES; ++i) {
    const world_model::Cell c{int(rng.randi_range(r.position.x, r.end().x - 1)),
                              int(rng.randi_range(r.position.y, r.end().y - 1))};
    if (!is_water_cell(*g, c)) continue;
    const eng::Vec2 centre = world_model::cell_center(c);
    eng::QueryFilter f{0xFFFFFFFFu, true, true, 1};
    if (!ctx().physics().circle(centre, FISH_PROBE_RADIUS_PX, f).empty()) continue;
    return centre;
  }
  return std::nullopt;
}

// Returns the new id, or 0 when nothing was made. The record's chunk is that of the spawn spot and
// has to stay so as the fish swims, since rpc_despawn_fish uses it to find the index entry.
int64_t Creatures::_spawn_fish_at_world(eng::Vec2 world_pos) {
  if (!is_host() || !std::isfinite(world_pos.x) || !std::isfinite(world_pos.y)) return 0;
  const int64_t id = st_._next_fish_id++;
  FishRecord r;
  r.pos = world_pos;
  r.cc = terrain_._chunk_of_world_pos(world_pos);
  r.hp = int(rng_.randi_range(FISH_HP_MIN, FISH_HP_MAX));
  st_._server_fishes[id] = r;
  st_._fishes_by_chunk[r.cc].push_back(id);
  ctx().net().rpc(w_, "rpc_spawn_fish", id, world_pos);
  return id;
}

void Creatures::_server_despawn_fish(int64_t fid) {
  if (is_host()) ctx().net().rpc(w_, "rpc_despawn_fish", fid);
}

void Creatures::_server_despawn_fishes_in_chunk(ChunkCoord cc) {
  if (!is_host()) return;
  auto it = st_._fishes_by_chunk.find(cc);
  if (it == st_._fishes_by_chunk.end()) return;
  // A copy, because rpc_despawn_fish can take ids out of the indexed list while this loop runs.
  const std::vector<int64_t> ids = it->second;
  for (int64_t id : ids) _server_despawn_fish(id);
}

void Creatures::_host_unload_fishes_in_chunk(ChunkCoord cc) {
  // Records without objects would send later joiners ghost copies, and the mark would keep the chunk empty.
  _server_despawn_fishes_in_chunk(cc);
  // The call above goes by spawn chunk; this one goes by present position and frees objects that
  // swam in from elsewhere.
  for (int64_t id : _fishes_in_chunk_by_live_pos(cc)) _force_free_fish_node_local(id);
  st_.fish_seeded_chunks.erase(cc);
}

void Creatures::_server_reset_fishes_keep_positions(bool reset_seed_flags) {
  if (!is_host() || st_.fish_reset.running()) return;
  ResetJob job;
  job.reset_seed_flags = reset_seed_flags;
  for (const auto& [id, rec] : st_._server_fishes) {
    job.ids.push_back(id);
    if (rec.dead) continue;
    auto obj = st_.fishes.find(id);
    Fish* f = obj == st_.fishes.end() ? nullptr : obj->second.get();
    // Dead fish give an id but no position: three records with one dead make 3 ids and 2
    // positions. A fish without a live object falls back to its record's position.
    job.snapshot.push_back({f && !f->is_queued_for_free() ? f->global_position() : rec.pos, false});
  }
  // Stops the objects where they were just noted, so that they do not swim on while the job runs.
  for (auto& [id, ref] : st_.fishes)
    if (Fish* f = ref.get()) {
      f->set_fixed_update_enabled(false);
      f->set_update_enabled(false);
    }
  st_.fish_reset = std::move(job);
  reset_step(st_.fish_reset, false);
}

void Creatures::rpc_spawn_fish(int64_t fid, eng::Vec2 world_pos) {
  if (fid <= 0 || !std::isfinite(world_pos.x) || !std::isfinite(world_pos.y)) return;
  // A live object makes a repeated message do nothing; one queued for freeing is replaced.
  if (auto it = st_.fishes.find(fid);
      it != st_.fishes.end() && it->second.get() && !it->second.get()->is_queued_for_free())
    return;
  eng::Entity2D* parent = fishes_node();
  if (!parent) return;
  auto f = std::make_unique<Fish>();
  f->set_name("Fish_" + std::to_string(fid));
  f->set_owner_peer(hosting::SERVER_ID);
  f->position = world_pos;
  f->fish_id = fid;
  f->world = this;
  Fish* raw = parent->add(std::move(f));
  st_.fishes[fid] = raw->ref_as<Fish>();
  // Done after add(), since ready() also sets host_copy_ and the step switch.
  if (!is_host()) raw->_disable_fish_local();
}

void Creatures::cli_spawn_fish(int64_t fid, eng::Vec2 world_pos) {
  rpc_spawn_fish(fid, world_pos);
  if (auto it = st_.fishes.find(fid); it != st_.fishes.end())
    if (Fish* f = it->second.get(); f && !f->has_role("fish")) f->join_role("fish");
}

void Creatures::rpc_despawn_fish(int64_t fid) {
  _force_free_fish_node_local(fid);
  if (!is_host()) return;
  if (auto rec = st_._server_fishes.find(fid); rec != st_._server_fishes.end()) {
    // Comes before the erase, which destroys the record that holds the chunk.
    unindex(st_._fishes_by_chunk, fid, rec->second.cc);
    st_._server_fishes.erase(rec);
  }
}

}  // namespace game::creatures
