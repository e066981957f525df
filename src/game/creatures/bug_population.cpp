// The host's bug population: ids, records, the chunk index, seeding, hit points, the index pass, the cave
// safety tick, despawns, the join reset and the world files' side; and every machine's bug objects.
#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/net/net.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/creatures/bug.hpp"
#include "game/creatures/creatures.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/session/world_save.hpp"
#include "game/sky/sky.hpp"
#include "game/world_model/biome_layout.hpp"
#include "game/world_model/seeds_noise.hpp"
#include "game/world_model/terrain.hpp"

namespace game::creatures {

using world_model::Cell;

namespace {

// Both spawn functions below test their position with this, so a NaN or infinite coordinate ends
// there and never reaches a record, the chunk index or a bug object.
bool finite(eng::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The test is strict: a spot exactly min_d away from a picked one still passes, and the first spot
// always does because the list is empty.
bool far_enough(const std::vector<eng::Vec2>& picked, eng::Vec2 p, double min_d) {
  for (eng::Vec2 q : picked)
    if (q.distance_to(p) < min_d) return false;
  return true;
}

}  // namespace

// Returns the new bug's id, or 0 when this machine is not the host or the position is not finite.
// rpc_spawn_bug ignores ids of 0 and below, so 0 can serve as the refusal.
int64_t Creatures::_spawn_bug_at_world(eng::Vec2 world_pos, bool is_cave_bug) {
  if (!is_host() || !finite(world_pos)) return 0;
  const int64_t id = st_._next_bug_id++;
  ctx().net().rpc(w_, "rpc_spawn_bug", id, world_pos, is_cave_bug);
  // The record's cc is not set here. The next index pass fills it in; until then readers fall back
  // on the chunk of pos, the same chunk the bug is indexed under below.
  BugRecord r;
  r.pos = world_pos;
  r.is_cave = is_cave_bug;
  r.hp = _roll_bug_hp(id, world_pos);
  st_._server_bugs[id] = r;
  index_bug(id, terrain_._chunk_of_world_pos(world_pos));
  return id;
}

// Lowest and highest hit points a bug can roll in a biome; a biome without a case of its own gets
// 1 to 2.
std::pair<int, int> Creatures::_hp_range_for_biome(int biome) {
  using namespace world_model;
  switch (biome) {
    case BIOME_SNOWY_FOREST: return {1, 3};
    case BIOME_EVIL_FOREST: return {2, 4};
    case BIOME_DESERT: return {2, 6};
    case BIOME_QUARROW_CANAL: return {3, 6};
    case BIOME_VORBLELAND:
    case BIOME_VORBLECITY:
    case BIOME_VORBLEMOUNTAIN: return {3, 9};
    default: return {1, 2};
  }
}

// The roll is seeded from the bug's id and the world seed, and the position counts only through
// its biome. The same id in the same biome and world therefore rolls the same value again, while a
// bug respawned under a new id gets a fresh roll.
int Creatures::_roll_bug_hp(int64_t bid, eng::Vec2 wp) {
  const auto [a, b] = _hp_range_for_biome(terrain_._biome_for_chunk(terrain_._chunk_of_world_pos(wp)));
  eng::Rng rng = world_model::rng_from_text(world_model::seed_text::bug_hp(bid, terrain_.state().world_seed));
  return int(rng.randi_range(a, b));
}

// Seeds the cave bugs of a loaded chunk once. The random stream depends on the chunk's x and the
// appearance seed, so the same ground gives the same spots each time; adding or reordering draws
// moves every later spot.
void Creatures::_ensure_bugs_for_chunk(ChunkCoord cc) {
  if (!is_host() || !terrain_.ground() || !terrain_._is_chunk_loaded(cc) || st_.bug_seeded_chunks.contains(cc))
    return;
  // Marked before any spot is tried, so a chunk where no cave cell turns up is not searched again
  // on the next call. A despawn of the chunk or a reset takes the mark away.
  st_.bug_seeded_chunks.insert(cc);
  eng::Rng rng = world_model::rng_from_text(
      world_model::seed_text::chunk("bugs", cc.x, terrain_.state().appearance_seed));
  const int want = int(rng.randi_range(BUGS_PER_CHUNK_MIN, BUGS_PER_CHUNK_MAX));
  const int x0 = cc.x * world_model::CHUNK_SIZE;
  const std::vector<int> surf = terrain_._surface_y_map_for_chunk(cc);
  const eng::TileLayer& g = *terrain_.ground();
  std::vector<eng::Vec2> picked;
  // The attempts are capped because a chunk with little or no cavestone may never yield the wanted
  // number; it then simply gets fewer bugs.
  for (int attempt = 0; attempt < want * CAVE_SPAWN_ATTEMPTS_FACTOR && int(picked.size()) < want; ++attempt) {
    const int off = int(rng.randi_range(0, world_model::CHUNK_SIZE - 1));
    const int y0 = size_t(off) < surf.size() ? surf[size_t(off)] : world_model::BASE_SURFACE_Y;
    // Rows grow downwards: the draw starts CAVE_SAFE_DEPTH + 1 rows below this column's surface
    // and stops two rows short of the fill depth.
    const int y = int(rng.randi_range(y0 + world_model::CAVE_SAFE_DEPTH + 1, y0 + world_model::FILL_DEPTH - 2));
    const Cell c{x0 + off, y};
    if (g.cell_source(c) != world_model::SRC || g.cell_atlas(c) != world_model::T_CAVESTONE) continue;
    const eng::Vec2 spot = world_model::cell_center(c) + eng::Vec2{0, BUG_SPAWN_OFFSET_Y};
    if (!far_enough(picked, spot, BUG_MIN_SEPARATION)) continue;
    picked.push_back(spot);
  }
  for (eng::Vec2 p : picked) _spawn_bug_at_world(p, true);
  if (!picked.empty())
    ctx().log().trace("BUGS in chunk (" + std::to_string(cc.x) + ", " + std::to_string(cc.y) +
                      "): " + std::to_string(picked.size()));
}

// Surface bugs come only at night and never in the canal biome. A call by day returns before the
// mark is set, so the chunk stays open for seeding after dark.
void Creatures::_ensure_surface_bugs_for_chunk(ChunkCoord cc) {
  if (!is_host() || terrain_._biome_for_chunk(cc) == world_model::BIOME_QUARROW_CANAL || !_is_night_now() ||
      !terrain_._is_chunk_loaded(cc) || st_.surface_seeded_chunks.contains(cc))
    return;
  st_.surface_seeded_chunks.insert(cc);
  eng::Rng rng = world_model::rng_from_text(
      world_model::seed_text::chunk("surface-bugs", cc.x, terrain_.state().appearance_seed));
  const int want = int(rng.randi_range(SURFACE_BUGS_PER_CHUNK_MIN, SURFACE_BUGS_PER_CHUNK_MAX));
  const int x0 = cc.x * world_model::CHUNK_SIZE;
  const std::vector<int> surf = terrain_._surface_y_map_for_chunk(cc);
  std::vector<eng::Vec2> picked;
  const int attempts = std::max(1, want * SURFACE_SPAWN_ATTEMPTS_FACTOR);
  for (int attempt = 0; attempt < attempts && int(picked.size()) < want; ++attempt) {
    const int off = int(rng.randi_range(0, world_model::CHUNK_SIZE - 1));
    const int y0 = size_t(off) < surf.size() ? surf[size_t(off)] : world_model::BASE_SURFACE_Y;
    // The cell directly above the surface row: with the surface at row 40, the bug is tried at row
    // 39.
    const Cell c{x0 + off, y0 - 1};
    if (!terrain_._can_stand_here(c)) continue;
    const eng::Vec2 spot = world_model::cell_center(c);
    if (!far_enough(picked, spot, SURFACE_BUG_MIN_SEPARATION)) continue;
    picked.push_back(spot);
  }
  // The offset is the same for every spot, so adding it after the separation test leaves the
  // distances between bugs as tested.
  for (eng::Vec2 p : picked) _spawn_bug_at_world(p + eng::Vec2{0, BUG_SPAWN_OFFSET_Y}, false);
}

bool Creatures::_is_night_now() const {
  // The sky's flag (the same object answers as "daynight"); without a sky, the world's own test.
  if (const Sky* s = sky()) return s->is_night_now;
  // An unset hook counts as day, and then no surface bugs are seeded.
  return hooks.is_night_now && hooks.is_night_now();
}

// Acts only on the change from day to night, by comparing with the flag of the previous call.
// Later calls in the same night find the flag already set and seed nothing.
void Creatures::_night_start_step() {
  if (!is_host()) return;
  const bool night = _is_night_now();
  if (night && !st_._last_is_night) {
    // The marks of the last night would block every chunk seeded then, so they go before the
    // generated chunks are walked.
    st_.surface_seeded_chunks.clear();
    const std::vector<ChunkCoord> generated(terrain_.state().chunks.begin(), terrain_.state().chunks.end());
    for (ChunkCoord cc : generated) _ensure_surface_bugs_for_chunk(cc);
  }
  st_._last_is_night = night;
}

// Adding a bug twice is harmless, which lets the index pass call this for every bug whether it
// moved or not.
void Creatures::index_bug(int64_t bid, ChunkCoord cc) {
  auto& ids = st_._bugs_by_chunk[cc];
  if (std::find(ids.begin(), ids.end(), bid) == ids.end()) ids.push_back(bid);
}

// Shared by the bug and fish indexes. A list that becomes empty is removed with its key, so the
// index does not collect chunks that hold nothing; an unknown chunk or id changes nothing.
void Creatures::unindex(ChunkMap<std::vector<int64_t>>& index, int64_t id, ChunkCoord cc) {
  auto it = index.find(cc);
  if (it == index.end()) return;
  std::erase(it->second, id);
  if (it->second.empty()) index.erase(it);
}

// Copies live positions into the records and keeps the chunk index in step with them. Bugs without
// a record or already queued for freeing are passed over.
void Creatures::_update_bug_indices_and_positions() {
  if (!is_host()) return;
  std::vector<int64_t> gone;
  for (auto& [bid, ref] : st_.bugs) {
    Bug* b = ref.get();
    if (!b || b->is_queued_for_free()) continue;
    auto rec = st_._server_bugs.find(bid);
    if (rec == st_._server_bugs.end()) continue;
    rec->second.pos = b->global_position();
    const ChunkCoord ncc = terrain_._chunk_of_world_pos(rec->second.pos);
    // An empty cc means this is the bug's first pass, so there is no old chunk to leave. A bug
    // walking from chunk (2, 0) to (3, 0) is taken off the first list and shown to the peers
    // holding the second.
    if (rec->second.cc && *rec->second.cc != ncc) {
      unindex(st_._bugs_by_chunk, bid, *rec->second.cc);
      _show_to_chunk_holders(*b, ncc);
    }
    index_bug(bid, ncc);
    rec->second.cc = ncc;
    // Such a bug has walked to where no one needs it. Its id is only collected here, because a
    // despawn removes entries from the table this loop is walking.
    if (!chunk_needed(ncc) && _loaded_count_peers(ncc) == 0) gone.push_back(bid);
  }
  for (int64_t bid : gone) _server_despawn_bug(bid);
}

// Keeps cave bugs near solid ground by returning a stray one to its last good position. It also
// drops the records of cave bugs whose object has gone, which is why it walks a copied list of
// ids.
void Creatures::_tick_bug_safety() {
  if (!is_host() || !terrain_.ground()) return;
  const GroundGrid grid(terrain_.ground());
  std::vector<int64_t> ids;
  ids.reserve(st_._server_bugs.size());
  for (const auto& [bid, rec] : st_._server_bugs)
    if (rec.is_cave) ids.push_back(bid);
  for (int64_t bid : ids) {
    auto obj = st_.bugs.find(bid);
    Bug* b = obj == st_.bugs.end() ? nullptr : obj->second.get();
    if (!b || b->is_queued_for_free()) {
      if (obj != st_.bugs.end()) st_.bugs.erase(obj);
      st_._server_bugs.erase(bid);
      st_._bug_last_safe_pos.erase(bid);
      continue;
    }
    const eng::Vec2 at = b->global_position();
    const Cell c = grid.cell(at);
    // A position is good when the bug's own cell or the one below it is solid. With both open, the
    // bug goes back to the stored spot, and that spot stays unchanged for the next tick.
    if (terrain_._is_solid(c) || terrain_._is_solid(c + Cell{0, 1})) {
      st_._bug_last_safe_pos[bid] = at;
    } else if (auto safe = st_._bug_last_safe_pos.find(bid); safe != st_._bug_last_safe_pos.end()) {
      b->set_global_position(safe->second);
    } else {
      // With nothing stored yet, the first position seen becomes the one to return to, even though
      // it failed the test.
      st_._bug_last_safe_pos[bid] = at;
    }
  }
}

// The record, the index entries and the object are removed in rpc_despawn_bug, which has a host
// part for this; only the viewer set is dropped here.
void Creatures::_server_despawn_bug(int64_t bid) {
  if (!is_host()) return;
  ctx().net().rpc(w_, "rpc_despawn_bug", bid);
  st_._bug_viewers.erase(bid);
}

// Gathers ids from the index, the records and the live positions, since a bug that moved after the
// last index pass can be listed under one chunk and stand in another. Duplicates are filtered, so
// each id is despawned once.
void Creatures::_server_despawn_bugs_in_chunk(ChunkCoord cc) {
  if (!is_host()) return;
  std::vector<int64_t> ids;
  auto add = [&ids](int64_t id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  if (auto it = st_._bugs_by_chunk.find(cc); it != st_._bugs_by_chunk.end())
    for (int64_t id : it->second) add(id);
  for (const auto& [id, rec] : st_._server_bugs)
    if ((rec.cc ? *rec.cc : terrain_._chunk_of_world_pos(rec.pos)) == cc) add(id);
  for (int64_t id : _bugs_in_chunk_by_live_pos(cc)) add(id);
  for (int64_t id : ids) _server_despawn_bug(id);
  st_._bugs_by_chunk.erase(cc);
  // Without its marks the chunk can be seeded again when it is next loaded.
  st_.bug_seeded_chunks.erase(cc);
  st_.surface_seeded_chunks.erase(cc);
  for (int64_t id : _bugs_in_chunk_by_live_pos(cc)) _force_free_bug_node_local(id);
  for (int64_t id : ids) st_._server_bugs.erase(id);
}

// Despawns every bug and spawns the living ones again at the same places under new ids, spread
// over several steps. Only position and kind are kept, so hit points are rolled afresh.
void Creatures::_server_reset_bugs_keep_positions() {
  if (!is_host()) return;
  // One reset at a time: its broadcasts, the world-ready answer and the chunk replies reach every peer that
  // connects while it runs, so a second one would only duplicate bugs.
  if (st_.bug_reset.running()) return;
  ResetJob job;
  for (const auto& [id, rec] : st_._server_bugs) {
    // The id is listed before the dead check: a dying bug is despawned with the rest but gets no
    // snapshot entry, so it does not come back.
    job.ids.push_back(id);
    if (rec.dead) continue;  // a bug being killed stays dead
    auto obj = st_.bugs.find(id);
    Bug* b = obj == st_.bugs.end() ? nullptr : obj->second.get();
    job.snapshot.push_back({b && !b->is_queued_for_free() ? b->global_position() : rec.pos, rec.is_cave});
  }
  for (auto& [id, ref] : st_.bugs)
    if (Bug* b = ref.get()) {
      // Stopped bugs stay where the snapshot found them while they wait for their batch.
      b->set_fixed_update_enabled(false);
      b->set_update_enabled(false);
    }
  st_.bug_reset = std::move(job);
  reset_step(st_.bug_reset, true);
}

// One batch per call, first all despawns, then all respawns. With a batch of 10 and 25 living
// creatures, calls one to three despawn 10, 10 and 5, and calls four to six respawn them in the
// same portions.
void Creatures::reset_step(ResetJob& job, bool bugs) {
  if (!job.running()) return;
  if (job.despawned < job.ids.size()) {
    const size_t end = std::min(job.ids.size(), job.despawned + RESET_BATCH);
    for (; job.despawned < end; ++job.despawned) {
      if (bugs) _server_despawn_bug(job.ids[job.despawned]);
      else _server_despawn_fish(job.ids[job.despawned]);
    }
    if (job.despawned < job.ids.size()) return;
    if (bugs) {
      // The index must be emptied before the first respawn, because each respawn enters its new id
      // there.
      st_._bugs_by_chunk.clear();
      st_.bug_seeded_chunks.clear();
      st_.surface_seeded_chunks.clear();
    } else {
      st_._fishes_by_chunk.clear();
      if (job.reset_seed_flags) st_.fish_seeded_chunks.clear();
    }
    if (!job.ids.empty()) return;  // the respawns begin with the next frame
  }
  const size_t end = std::min(job.snapshot.size(), job.respawned + RESET_BATCH);
  for (; job.respawned < end; ++job.respawned) {
    const auto& e = job.snapshot[job.respawned];
    if (bugs) _spawn_bug_at_world(e.pos, e.is_cave);
    else _spawn_fish_at_world(e.pos);
  }
}

// Does nothing when a live object with this id exists, so the message may arrive more than once.
// An entry whose object is gone or queued for freeing is replaced.
void Creatures::rpc_spawn_bug(int64_t bid, eng::Vec2 world_pos, bool is_cave) {
  if (bid <= 0 || !finite(world_pos)) return;
  if (auto it = st_.bugs.find(bid); it != st_.bugs.end() && it->second.get() && !it->second.get()->is_queued_for_free())
    return;
  eng::Entity2D* parent = bugs_node();
  if (!parent) return;
  auto b = std::make_unique<Bug>();
  b->set_name("Bug_" + std::to_string(bid));
  b->set_owner_peer(hosting::SERVER_ID);
  b->position = world_pos;
  b->is_cave_spawn = is_cave;
  b->bug_id = bid;
  b->world = this;
  Bug* raw = parent->add(std::move(b));
  // The parent owns the bug; the table keeps only a reference, whose get() has to be checked for
  // null before use.
  st_.bugs[bid] = raw->ref_as<Bug>();
}

// Only a copy this call has just made on a client is disabled. A bug that was already there keeps
// its state, and the host's own bugs are left alone.
void Creatures::cli_spawn_bug(int64_t bid, eng::Vec2 world_pos, bool is_cave) {
  const bool had = st_.bugs.contains(bid) && st_.bugs[bid].get();
  rpc_spawn_bug(bid, world_pos, is_cave);
  if (had || is_host()) return;
  if (auto it = st_.bugs.find(bid); it != st_.bugs.end())
    if (Bug* b = it->second.get()) b->_disable_bug_local();
}

// Each machine frees its own object; the host also clears its records.
void Creatures::rpc_despawn_bug(int64_t bid) {
  _force_free_bug_node_local(bid);
  if (!is_host()) return;
  if (auto rec = st_._server_bugs.find(bid); rec != st_._server_bugs.end()) {
    if (rec->second.cc) unindex(st_._bugs_by_chunk, bid, *rec->second.cc);
    // The recorded cc and the chunk of pos can differ, and cc is empty before the first index
    // pass, so the id is taken off both lists.
    unindex(st_._bugs_by_chunk, bid, terrain_._chunk_of_world_pos(rec->second.pos));
    st_._server_bugs.erase(rec);
  }
  st_._bug_last_safe_pos.erase(bid);
}

// Dying bugs are left out, so they do not return with the next load.
std::vector<game::BugRecord> Creatures::bug_records_for_save() const {
  std::vector<game::BugRecord> out;
  for (const auto& [id, rec] : st_._server_bugs)
    if (!rec.dead) out.push_back(game::BugRecord{id, rec.pos, rec.is_cave});
  return out;
}

// Clears the host's records, index and last good positions only; objects, viewer sets and seeding
// marks are not touched here.
void Creatures::drop_bug_records_for_load() {
  st_._server_bugs.clear();
  st_._bugs_by_chunk.clear();
  st_._bug_last_safe_pos.clear();
}

void Creatures::after_bugs_loaded() {
  // Seeding is deterministic and the marks are not saved: a chunk whose cave bugs came back from the files
  // counts as seeded, or every reload would add another chunk's worth of bugs at the same spots.
  for (const auto& [id, rec] : st_._server_bugs)
    if (rec.is_cave) st_.bug_seeded_chunks.insert(terrain_._chunk_of_world_pos(rec.pos));
  // Frees, on the machines that receive it, every bug whose id is not among the loaded records.
  _broadcast_bug_reconcile();
}

}  // namespace game::creatures
