// What the world keeps about its bugs and fish on one machine: the host's records, ids, chunk indexes and
// seeding marks, every machine's objects by id, and the host's interest bookkeeping (viewers).
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/net/net_types.hpp"
#include "engine/scene/node_ref.hpp"
#include "game/world_model/tiles.hpp"

namespace game::creatures {

class Bug;
class Fish;

using ChunkCoord = world_model::ChunkCoord;
template <class T>
using ChunkMap = std::unordered_map<ChunkCoord, T, eng::Vec2iHash>;
using ChunkFlags = std::unordered_set<ChunkCoord, eng::Vec2iHash>;

// Bug population.
inline constexpr int BUGS_PER_CHUNK_MIN = 20;
inline constexpr int BUGS_PER_CHUNK_MAX = 30;
inline constexpr double BUG_MIN_SEPARATION = 48.0;
inline constexpr double BUG_SPAWN_OFFSET_Y = -8.0;
inline constexpr int SURFACE_BUGS_PER_CHUNK_MIN = 3;
inline constexpr int SURFACE_BUGS_PER_CHUNK_MAX = 6;
inline constexpr double SURFACE_BUG_MIN_SEPARATION = 140.0;
inline constexpr int SURFACE_SPAWN_ATTEMPTS_FACTOR = 24;
inline constexpr int CAVE_SPAWN_ATTEMPTS_FACTOR = 32;
inline constexpr int RESET_BATCH = 64;  // despawns and respawns per frame of a join reset
// Fish population.
inline constexpr int FISHES_PER_CHUNK_MIN = 5;
inline constexpr int FISHES_PER_CHUNK_MAX = 10;
inline constexpr double FISH_MIN_SEPARATION_PX = 120.0;
inline constexpr double FISH_PROBE_RADIUS_PX = 10.0;
inline constexpr int FISH_ATTEMPTS_PER_WANTED = 25;
inline constexpr int WATER_SPOT_TRIES = 200;
inline constexpr int FISH_HP_MIN = 3, FISH_HP_MAX = 6;
// Kills: the death fade's length, and the removal just after it.
inline constexpr double KILL_FADE_MIN_SEC = 1.1, KILL_FADE_MAX_SEC = 1.6;
inline constexpr double KILL_DESPAWN_AFTER_FADE_SEC = 0.05;
// Creatures' replicated state goes out at this rate, only when it changed.
inline constexpr double CREATURE_REPLICATION_INTERVAL = 1.0 / 15;
// Creatures are drawn at this absolute z.
inline constexpr int CREATURES_Z = 2;

struct BugRecord {
  eng::Vec2 pos;
  bool is_cave = false;
  int hp = 1;
  std::optional<ChunkCoord> cc;
  bool dead = false;
};

struct FishRecord {
  eng::Vec2 pos;  // where it was spawned
  ChunkCoord cc;  // the chunk of its spawn position
  int hp = FISH_HP_MIN;
  bool dead = false;
  std::optional<ChunkCoord> live_cc;  // the chunk it swam in at the last host frame
};

// A join reset that runs over several frames: the despawn batches, then the respawn batches.
struct ResetJob {
  struct Entry {
    eng::Vec2 pos;
    bool is_cave = false;
  };
  std::vector<int64_t> ids;      // to despawn
  std::vector<Entry> snapshot;   // to respawn, in record order
  size_t despawned = 0, respawned = 0;
  bool reset_seed_flags = false;  // fish: the seeded marks go too
  bool running() const { return despawned < ids.size() || respawned < snapshot.size(); }
};

struct CreatureState {
  // Host.
  std::map<int64_t, BugRecord> _server_bugs;  // in id order, which is spawn order
  int64_t _next_bug_id = 1;
  ChunkMap<std::vector<int64_t>> _bugs_by_chunk;
  ChunkFlags bug_seeded_chunks, surface_seeded_chunks;
  bool _last_is_night = false;
  std::map<int64_t, eng::Vec2> _bug_last_safe_pos;
  std::map<int64_t, FishRecord> _server_fishes;
  int64_t _next_fish_id = 1;
  ChunkMap<std::vector<int64_t>> _fishes_by_chunk;
  ChunkFlags fish_seeded_chunks;
  std::map<int64_t, std::set<eng::PeerId>> _bug_viewers;
  ResetJob bug_reset, fish_reset;
  bool vacuum_again = false;  // a chunk drop asks for one more vacuum at the end of the frame
  // Every machine.
  std::map<int64_t, eng::NodeRef<Bug>> bugs;
  std::map<int64_t, eng::NodeRef<Fish>> fishes;
};

}  // namespace game::creatures
