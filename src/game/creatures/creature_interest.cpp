// The host's interest bookkeeping: which peer holds which chunk, which peer sees which bug, the answers to a
// joiner's chunk messages, the vacuum of chunks nobody needs and the reconcile that clears stray copies.
#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/net/replicator.hpp"
#include "game/creatures/bug.hpp"
#include "game/creatures/creatures.hpp"
#include "game/creatures/fish.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/world_model/terrain.hpp"
#include "game/world_model/terrain_hooks.hpp"

namespace game::creatures {

namespace {
// How long an unchanged list of bug ids waits before it is sent again.
constexpr double RECONCILE_REFRESH_SEC = 1.0;
}

// Counts the peers whose noted holdings contain the chunk; 0 is one of the conditions for clearing
// it away.
int Creatures::_loaded_count_peers(ChunkCoord cc) const {
  int n = 0;
  for (const auto& [pid, held] : hosting_.st()._peer_loaded_chunks) n += held.contains(cc) ? 1 : 0;
  return n;
}

bool Creatures::_bug_has_any_viewer(int64_t bid) const {
  auto it = st_._bug_viewers.find(bid);
  return it != st_._bug_viewers.end() && !it->second.empty();
}

// Sets that become empty are erased, here and in srv_report_bug_visible, so the table does not
// fill with bugs nobody sees. Taking the iterator erase returns keeps the loop valid.
void Creatures::_clear_bug_viewers_for_peer(eng::PeerId pid) {
  for (auto it = st_._bug_viewers.begin(); it != st_._bug_viewers.end();) {
    it->second.erase(pid);
    it = it->second.empty() ? st_._bug_viewers.erase(it) : std::next(it);
  }
}

// An object without a Replicator child is left as it is.
void Creatures::_set_peer_visibility(eng::Node& object, eng::PeerId pid, bool visible) {
  if (auto* rep = dynamic_cast<eng::Replicator*>(object.find("Replicator"))) rep->set_visible_for(pid, visible);
}

// Only ever turns visibility on; hiding happens when a peer reports a chunk as unloaded.
void Creatures::_show_to_chunk_holders(eng::Node& object, ChunkCoord cc) {
  // Mend: a creature hidden from a peer that dropped its old chunk used to stay hidden (and frozen on that
  // peer, while its touch still hurt there) after walking into a chunk the peer holds.
  for (const auto& [pid, held] : hosting_.st()._peer_loaded_chunks)
    if (held.contains(cc)) _set_peer_visibility(object, pid, true);
}

// Does for fish and the enemy what the index pass does for bugs. The first sighting only notes the
// chunk; a later change of chunk shows the creature to the peers holding the new one.
void Creatures::_show_moved_fish_and_enemy() {
  if (!is_host()) return;
  for (auto& [fid, ref] : st_.fishes) {
    Fish* f = ref.get();
    auto rec = st_._server_fishes.find(fid);
    if (!f || f->is_queued_for_free() || rec == st_._server_fishes.end()) continue;
    const ChunkCoord cc = terrain_._chunk_of_world_pos(f->global_position());
    if (rec->second.live_cc && *rec->second.live_cc != cc) _show_to_chunk_holders(*f, cc);
    rec->second.live_cc = cc;
  }
  EvilDovvin* e = evil._evil_dovvin_ref.get();
  if (!e) {
    // Forgotten with the enemy, so that the next one is not compared with a chunk its predecessor
    // stood in.
    evil._evil_dovvin_cc.reset();
    return;
  }
  const ChunkCoord cc = terrain_._chunk_of_world_pos(e->global_position());
  if (evil._evil_dovvin_cc && *evil._evil_dovvin_cc != cc) _show_to_chunk_holders(*e, cc);
  evil._evil_dovvin_cc = cc;
}

// Goes by where the objects stand now, not by the index, which can be a pass behind. It also
// erases entries whose object is gone, so do not call it while iterating over st_.bugs.
std::vector<int64_t> Creatures::_bugs_in_chunk_by_live_pos(ChunkCoord cc) {
  std::vector<int64_t> out;
  for (auto it = st_.bugs.begin(); it != st_.bugs.end();) {
    Bug* b = it->second.get();
    if (!b) {
      it = st_.bugs.erase(it);
      continue;
    }
    if (!b->is_queued_for_free() && terrain_._chunk_of_world_pos(b->global_position()) == cc) out.push_back(it->first);
    ++it;
  }
  return out;
}

std::vector<int64_t> Creatures::_fishes_in_chunk_by_live_pos(ChunkCoord cc) {
  std::vector<int64_t> out;
  for (auto it = st_.fishes.begin(); it != st_.fishes.end();) {
    Fish* f = it->second.get();
    if (!f) {
      it = st_.fishes.erase(it);
      continue;
    }
    if (!f->is_queued_for_free() && terrain_._chunk_of_world_pos(f->global_position()) == cc) out.push_back(it->first);
    ++it;
  }
  return out;
}

// Works from the index and the recorded positions, so it also covers fish for which the host has
// no live object.
void Creatures::_server_resend_fishes_for_chunk_to_peer(ChunkCoord cc, eng::PeerId pid) {
  auto it = st_._fishes_by_chunk.find(cc);
  if (it == st_._fishes_by_chunk.end()) return;
  for (int64_t id : it->second)
    if (auto rec = st_._server_fishes.find(id); rec != st_._server_fishes.end())
      ctx().net().rpc_to(pid, w_, "rpc_spawn_fish", id, rec->second.pos);
}

void Creatures::_broadcast_bug_reconcile() {
  if (!is_host()) return;
  std::vector<int64_t> ids;
  ids.reserve(st_._server_bugs.size());
  for (const auto& [id, rec] : st_._server_bugs) ids.push_back(id);
  // Kept so that the next check can tell whether the set of bugs has changed since this broadcast.
  last_reconcile_ids_ = ids;
  last_reconcile_at_ = ctx().clock().monotonic_sec();
  ctx().net().rpc(w_, "cli_reconcile_bugs", ids);
}

// A changed set of ids is sent at once, an unchanged one after a second: 0.4 seconds after the
// last broadcast nothing goes out, at 1.0 it does. The repeat lets a machine that has since gained
// a stray copy drop it.
void Creatures::_maybe_broadcast_bug_reconcile() {
  if (!is_host()) return;
  // Sizes are compared first, which also keeps the index in the loop below within the old list.
  bool same = last_reconcile_ids_.size() == st_._server_bugs.size();
  if (same) {
    size_t i = 0;
    for (const auto& [id, rec] : st_._server_bugs)
      if (last_reconcile_ids_[i++] != id) {
        same = false;
        break;
      }
  }
  if (same && ctx().clock().monotonic_sec() - last_reconcile_at_ < RECONCILE_REFRESH_SEC) return;
  _broadcast_bug_reconcile();
}

// The entry goes at once, while the object is freed later and never queued twice. The id is
// therefore free for a new spawn straight away.
void Creatures::_force_free_bug_node_local(int64_t bid) {
  auto it = st_.bugs.find(bid);
  if (it == st_.bugs.end()) return;
  if (Bug* b = it->second.get(); b && !b->is_queued_for_free()) b->free_later();
  st_.bugs.erase(it);
}

void Creatures::_force_free_fish_node_local(int64_t fid) {
  auto it = st_.fishes.find(fid);
  if (it == st_.fishes.end()) return;
  if (Fish* f = it->second.get(); f && !f->is_queued_for_free()) f->free_later();
  st_.fishes.erase(it);
}

// Clears bugs from chunks that are not needed and that no peer holds. Candidates come from the
// index, the records and the generated chunks, so a bug missing from one source is still found
// through another.
void Creatures::_vacuum_dead_chunks_and_bugs() {
  if (!is_host()) return;
  std::vector<ChunkCoord> candidates;
  std::unordered_set<ChunkCoord, eng::Vec2iHash> seen;
  auto add = [&](ChunkCoord cc) {
    // The list is a copy without repeats, because clearing a chunk erases from the very tables it
    // was gathered from.
    if (seen.insert(cc).second) candidates.push_back(cc);
  };
  for (const auto& [cc, ids] : st_._bugs_by_chunk) add(cc);
  for (const auto& [id, rec] : st_._server_bugs) add(rec.cc ? *rec.cc : terrain_._chunk_of_world_pos(rec.pos));
  for (ChunkCoord cc : terrain_.state().chunks) add(cc);
  for (ChunkCoord cc : candidates)
    if (!chunk_needed(cc) && _loaded_count_peers(cc) == 0) _server_despawn_bugs_in_chunk(cc);
  _maybe_broadcast_bug_reconcile();
}

// Brings a peer up to date on a chunk it has just loaded: creatures standing there are made
// visible to it and sent at their live positions.
void Creatures::srv_client_chunk_loaded(eng::PeerId pid, ChunkCoord cc) {
  if (!is_host()) return;
  // Hosting has noted (and bounded) the peer's holdings.
  eng::Net& net = ctx().net();
  for (int64_t id : _bugs_in_chunk_by_live_pos(cc)) {
    auto rec = st_._server_bugs.find(id);
    Bug* b = st_.bugs[id].get();
    if (rec == st_._server_bugs.end() || !b) continue;
    _set_peer_visibility(*b, pid, true);
    net.rpc_to(pid, w_, "cli_spawn_bug", id, b->global_position(), rec->second.is_cave);
  }
  for (int64_t id : _fishes_in_chunk_by_live_pos(cc)) {
    Fish* f = st_.fishes[id].get();
    if (!f) continue;
    _set_peer_visibility(*f, pid, true);
    net.rpc_to(pid, w_, "cli_spawn_fish", id, f->global_position());
  }
  if (EvilDovvin* enemy = evil_dovvin_node(); enemy && terrain_._chunk_of_world_pos(enemy->global_position()) == cc)
    _set_peer_visibility(*enemy, pid, true);
  if (terrain_.hooks.server_try_spawn_evil_dovvin_if_ready) terrain_.hooks.server_try_spawn_evil_dovvin_if_ready(cc);
  _server_try_seed_fish_for_chunk(cc);
  // Comes after the seeding so that fish created just now reach this peer as well.
  _server_resend_fishes_for_chunk_to_peer(cc, pid);
}

// Hides the chunk's creatures from the peer, then clears the chunk if nobody else has a use for
// it.
void Creatures::srv_client_chunk_unloaded(eng::PeerId pid, ChunkCoord cc) {
  if (!is_host()) return;
  for (int64_t id : _bugs_in_chunk_by_live_pos(cc))
    if (Bug* b = st_.bugs[id].get()) _set_peer_visibility(*b, pid, false);
  for (int64_t id : _fishes_in_chunk_by_live_pos(cc))
    if (Fish* f = st_.fishes[id].get()) _set_peer_visibility(*f, pid, false);
  // The enemy stays shown while it stands in a chunk the peer still holds.
  if (EvilDovvin* enemy = evil_dovvin_node()) {
    auto held = hosting_.st()._peer_loaded_chunks.find(pid);
    const bool still_held = held != hosting_.st()._peer_loaded_chunks.end() &&
                            held->second.contains(terrain_._chunk_of_world_pos(enemy->global_position()));
    if (!still_held) _set_peer_visibility(*enemy, pid, false);
  }
  // The count reads the noted holdings, so this peer's own hold must already be gone from them.
  // The chunk also stays while it is needed or within the active radius of any player.
  if (_loaded_count_peers(cc) > 0 || chunk_needed(cc) ||
      terrain_._required_chunks_for_any_player(world_model::ACTIVE_RADIUS_CHUNKS).contains(cc))
    return;
  _server_despawn_bugs_in_chunk(cc);
  _server_despawn_fishes_in_chunk(cc);
  terrain_._despawn_chunk_and_cleanup(cc);
  // Many chunks can be dropped in one go; the flag lets them share a single deferred vacuum
  // instead of queueing one each.
  if (!st_.vacuum_again) {
    st_.vacuum_again = true;
    w_.defer([this] {
      st_.vacuum_again = false;
      needed_frame_ = UINT64_MAX;
      _vacuum_dead_chunks_and_bugs();
    });
  }
}

// Answers only for chunks that are needed and, unlike the chunk-loaded message, leaves visibility
// as it is.
void Creatures::srv_request_bugs_for_chunk(eng::PeerId pid, ChunkCoord cc) {
  if (!is_host() || !chunk_needed(cc)) return;
  for (int64_t id : _bugs_in_chunk_by_live_pos(cc)) {
    auto rec = st_._server_bugs.find(id);
    Bug* b = st_.bugs[id].get();
    if (rec != st_._server_bugs.end() && b)
      ctx().net().rpc_to(pid, w_, "cli_spawn_bug", id, b->global_position(), rec->second.is_cave);
  }
}

// Fish are answered from the index with their recorded positions, whereas the bug request above
// sends live ones.
void Creatures::srv_request_fishes_for_chunk(eng::PeerId pid, ChunkCoord cc) {
  if (!is_host()) return;
  auto it = st_._fishes_by_chunk.find(cc);
  if (it == st_._fishes_by_chunk.end()) return;
  for (int64_t id : it->second)
    if (auto rec = st_._server_fishes.find(id); rec != st_._server_fishes.end())
      ctx().net().rpc_to(pid, w_, "cli_spawn_fish", id, rec->second.pos);
}

void Creatures::srv_report_bug_visible(int64_t bid, bool visible) {
  if (!is_host()) return;
  // Only bugs that exist get viewer sets: a peer cannot grow the table with made-up ids.
  if (!st_._server_bugs.contains(bid)) return;
  // The viewer is taken from the call itself, so a peer can report only for itself.
  const eng::PeerId viewer = actor();
  if (visible) {
    st_._bug_viewers[bid].insert(viewer);
  } else if (auto it = st_._bug_viewers.find(bid); it != st_._bug_viewers.end()) {
    it->second.erase(viewer);
    if (it->second.empty()) st_._bug_viewers.erase(it);
  }
}

// Frees local bugs the host did not list and creates none that are missing; an empty list clears
// them all. The strays are collected first because freeing one erases it from the table being
// walked.
void Creatures::cli_reconcile_bugs(const std::vector<int64_t>& live_ids) {
  const std::unordered_set<int64_t> live(live_ids.begin(), live_ids.end());
  std::vector<int64_t> stray;
  for (const auto& [id, ref] : st_.bugs)
    if (!live.contains(id)) stray.push_back(id);
  for (int64_t id : stray) _force_free_bug_node_local(id);
}

// The same clearing for fish, with the same two steps.
void Creatures::cli_reconcile_fishes(const std::vector<int64_t>& live_ids) {
  const std::unordered_set<int64_t> live(live_ids.begin(), live_ids.end());
  std::vector<int64_t> stray;
  for (const auto& [id, ref] : st_.fishes)
    if (!live.contains(id)) stray.push_back(id);
  for (int64_t id : stray) _force_free_fish_node_local(id);
}

}  // namespace game::creatures
