// The world object's creatures facet: the host's bug and fish populations (ids, records, chunk indexes,
// seeding, the join resets, saving), every machine's bug and fish objects and the messages that make and
// remove them, and the host's interest bookkeeping (which peer holds which chunk, which peer sees which bug,
// the vacuum and the reconcile).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/net/net_types.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/scene/node_ref.hpp"
#include "game/creatures/creature_state.hpp"
#include "game/creatures/creature_world.hpp"
#include "game/creatures/evil_dovvin.hpp"

namespace eng {
class Context;
class Entity2D;
class Node;
class Rng;
}  // namespace eng

namespace world_model {
class Terrain;
}

namespace game {
struct BugRecord;
class Player;
class Sky;
}

namespace game::interaction {
class Melee;
}  // namespace game::interaction

namespace game::hosting {
class Hosting;
}

namespace game::creatures {

struct CreatureHooks {
  // The world's night test (`_is_night_now`): the sky's flag, else the host's day clock. Empty: day.
  std::function<bool()> is_night_now;
  // `_server_spawn_pickup` of one dropped item (count 1) at a position: a killed bug's string.
  std::function<void(int item_id, eng::Vec2 pos)> spawn_pickup;
};

inline constexpr int MELEE_RANGE_CELLS_BUG = 3;
inline constexpr int MELEE_RANGE_CELLS_FISH = MELEE_RANGE_CELLS_BUG;
inline constexpr double BUG_STRING_DROP_CHANCE = 0.35;
inline constexpr int BUG_STRING_DROP_MIN = 1;
inline constexpr int BUG_STRING_DROP_MAX = 2;

// The host's record of its stalking enemy (the fields exist on every machine; only the host uses them).
struct EvilDovvinTracker {
  eng::NodeRef<EvilDovvin> _evil_dovvin_ref;
  double _evil_dovvin_respawn_at = 0;  // monotonic seconds; no new enemy before
  std::optional<world_model::ChunkCoord> _evil_dovvin_cc;  // the chunk it stood in at the last host frame
};

inline constexpr double EVIL_RESPAWN_COOLDOWN = 1.0;
inline constexpr double EVIL_MGR_INTERVAL_SEC = 0.5;
inline constexpr int EVIL_SPOT_SEARCH_CHUNKS = 8;
inline constexpr int EVIL_HOME_SEARCH_CHUNKS = 63;
inline constexpr int EVIL_HOME_SEARCH_COLUMNS = 31;

class Creatures final : public CreatureWorld, public EvilWorld {
 public:
  // `rng`: the world's unseeded generator (fish, fades). `melee`: the click attacks, whose damage rule, claimed
  // items, pace and charge on the attacker the hits on bugs and fish share.
  Creatures(eng::Entity2D& world, world_model::Terrain& terrain, hosting::Hosting& hosting,
            interaction::Melee& melee, eng::Rng& rng);
  ~Creatures() override;

  CreatureHooks hooks;
  CreatureState& st() { return st_; }
  const CreatureState& st() const { return st_; }

  static void register_rpcs(eng::RpcPart<Creatures>& t);

  // --- The per-frame loop's share (host) ---
  // First in every host frame: the join resets' next batches, then the index pass.
  void host_frame_start();
  // At the end of a host frame that reaches it: the safety tick and the night start (as the loop runs them).
  void host_frame_end();

  // --- Bug population (bug_population.cpp) ---
  int64_t _spawn_bug_at_world(eng::Vec2 world_pos, bool is_cave_bug);
  int _roll_bug_hp(int64_t bid, eng::Vec2 wp);
  static std::pair<int, int> _hp_range_for_biome(int biome);
  void _ensure_bugs_for_chunk(ChunkCoord cc);
  void _ensure_surface_bugs_for_chunk(ChunkCoord cc);
  bool _is_night_now() const;
  void _night_start_step();
  void _update_bug_indices_and_positions();
  void _tick_bug_safety();
  void _server_despawn_bug(int64_t bid) override;
  void _server_despawn_bugs_in_chunk(ChunkCoord cc);
  void _server_reset_bugs_keep_positions();
  void rpc_spawn_bug(int64_t bid, eng::Vec2 world_pos, bool is_cave);
  void cli_spawn_bug(int64_t bid, eng::Vec2 world_pos, bool is_cave);
  void rpc_despawn_bug(int64_t bid);
  // The world files' side: the records as saved (live ones), the load's drop and respawn.
  std::vector<game::BugRecord> bug_records_for_save() const;
  void drop_bug_records_for_load();
  void after_bugs_loaded();

  // --- Fish population (fish_population.cpp) ---
  void _server_try_seed_fish_for_chunk(ChunkCoord cc);
  std::optional<eng::Vec2> _random_water_spot_in_chunk(ChunkCoord cc);
  int64_t _spawn_fish_at_world(eng::Vec2 world_pos);
  void _server_despawn_fish(int64_t fid) override;
  void _server_despawn_fishes_in_chunk(ChunkCoord cc);
  // The host's own unload of a chunk: its fish go everywhere and the chunk is seeded again when rebuilt.
  void _host_unload_fishes_in_chunk(ChunkCoord cc);
  void _server_reset_fishes_keep_positions(bool reset_seed_flags = false);
  void rpc_spawn_fish(int64_t fid, eng::Vec2 world_pos);
  void cli_spawn_fish(int64_t fid, eng::Vec2 world_pos);
  void rpc_despawn_fish(int64_t fid);

  // --- Hits (creature_hits.cpp) ---
  void srv_request_click_hit_bug(int64_t bid, int64_t selected_item_id);
  void srv_request_click_hit_fish(int64_t fid, int64_t selected_item_id);
  void _server_click_hit_bug(eng::PeerId attacker_id, int64_t bid);
  void _server_click_hit_fish(eng::PeerId attacker_id, int64_t fid);
  void _maybe_drop_string_from_bug(int64_t bid, eng::Vec2 where);
  // A blast's damage and push on every bug and fish within its radius (the players' share is the explosives').
  void _server_apply_explosion_damage(eng::Vec2 centre, double radius, int base, double strength);

  // --- Kills (the host's side of a creature's death) ---
  void _server_kill_bug_with_fade(int64_t bid) override;
  void _server_kill_fish_with_fade(int64_t fid) override;
  void cli_bug_die_and_fade_by_id(int64_t bid, double fade_sec);
  void cli_fish_die_and_fade_by_id(int64_t fid, double fade_sec);

  // --- Interest, visibility and reconcile (creature_interest.cpp) ---
  int _loaded_count_peers(ChunkCoord cc) const;
  bool _bug_has_any_viewer(int64_t bid) const override;
  void _clear_bug_viewers_for_peer(eng::PeerId pid);
  void _set_peer_visibility(eng::Node& object, eng::PeerId pid, bool visible);
  // A creature that entered chunk `cc` is shown to every peer holding it (a drop elsewhere may have hidden it).
  void _show_to_chunk_holders(eng::Node& object, ChunkCoord cc);
  // The fish and the enemy have no index pass of their own: their chunk changes are looked for here.
  void _show_moved_fish_and_enemy();
  std::vector<int64_t> _bugs_in_chunk_by_live_pos(ChunkCoord cc);
  std::vector<int64_t> _fishes_in_chunk_by_live_pos(ChunkCoord cc);
  void _server_resend_fishes_for_chunk_to_peer(ChunkCoord cc, eng::PeerId pid);
  void _broadcast_bug_reconcile();
  void _force_free_bug_node_local(int64_t bid);
  void _force_free_fish_node_local(int64_t fid);
  void _vacuum_dead_chunks_and_bugs();
  // The host's answers to a joiner's chunk messages (after hosting has noted the holding).
  void srv_client_chunk_loaded(eng::PeerId pid, ChunkCoord cc);
  void srv_client_chunk_unloaded(eng::PeerId pid, ChunkCoord cc);
  void srv_request_bugs_for_chunk(eng::PeerId pid, ChunkCoord cc);
  void srv_request_fishes_for_chunk(eng::PeerId pid, ChunkCoord cc);
  void srv_report_bug_visible(int64_t bid, bool visible);
  void cli_reconcile_bugs(const std::vector<int64_t>& live_ids);
  void cli_reconcile_fishes(const std::vector<int64_t>& live_ids);
  // Sends the bug reconcile when the recorded ids changed since the last one, or once a second.
  void _maybe_broadcast_bug_reconcile();

  // --- The stalking enemy's manager (evil_dovvin_manager.cpp) ---
  EvilDovvinTracker evil;
  void _ensure_evil_mgr_timer();
  void _reconcile_evil_dovvin();
  void _server_try_spawn_evil_dovvin_if_ready(ChunkCoord trigger_cc);
  // Binds the world's `rpc_spawn_evil_dovvin`: only from the host; then the new copy is placed at once.
  void rpc_spawn_evil_dovvin(eng::Vec2 feet_wp);
  void rpc_despawn_evil_dovvin();
  // The enemy object, standing at `feet_wp`, asking this world.
  std::unique_ptr<eng::Node> instance_evil_dovvin(eng::Vec2 feet_wp);
  EvilDovvin* evil_dovvin_node();
  // A chunk counts as loaded for the enemy when some player requires it or some peer holds it.
  bool _evil_chunk_counts_loaded(ChunkCoord cc);

  // --- EvilWorld ---
  bool is_evil_at(eng::Vec2 world_pos) override;
  bool is_chunk_loaded_at(eng::Vec2 world_pos) override;
  bool any_evil_chunk_loaded() override;
  std::optional<eng::Vec2> random_surface_spot_in_loaded_evil_near_x(double pref_x) override;
  void _on_evil_dovvin_despawned() override;

  // --- CreatureWorld ---
  const GroundGrid& ground_grid() const override;
  double gravity() const override;
  bool sky_is_night() const override;
  const std::vector<PlayerView>& player_views() const override;
  void send_touch_damage(eng::Entity2D& player, int amount, eng::Vec2 knockback) override;
  void report_bug_visible(int64_t bid, bool visible) override;
  void fish_bite_anim_to_all(int64_t fid, double duration) override;

  bool is_host() const;
  eng::Entity2D* bugs_node();
  eng::Entity2D* fishes_node();

 private:
  eng::Context& ctx() const;
  double server_now() const;
  // The attacker's living player when it stands within `reach_cells` of the target; else null.
  Player* attacker_within(eng::PeerId attacker_id, eng::Vec2 target, int reach_cells);
  eng::PeerId actor() const;  // the sender, or this machine for a direct call
  // The chunks required now (within one chunk of a player), once per frame.
  const ChunkFlags& needed_chunks();
  bool chunk_needed(ChunkCoord cc) { return needed_chunks().contains(cc); }
  void refresh_step_views() const;
  // The sky (role "sky_cycle"), looked up again only when it is gone.
  const Sky* sky() const;
  void index_bug(int64_t bid, ChunkCoord cc);
  void unindex(ChunkMap<std::vector<int64_t>>& index, int64_t id, ChunkCoord cc);
  eng::Entity2D* ensure_creature_node(const char* name);
  void reset_step(ResetJob& job, bool bugs);

  eng::Entity2D& w_;
  world_model::Terrain& terrain_;
  hosting::Hosting& hosting_;
  interaction::Melee& melee_;
  eng::Rng& rng_;
  CreatureState st_;
  // Caches for one fixed step (players, night) and one frame (needed chunks).
  mutable std::vector<PlayerView> views_;
  mutable uint64_t views_tick_ = UINT64_MAX;
  mutable bool sky_night_ = false;
  mutable GroundGrid grid_;
  mutable eng::NodeRef<Sky> sky_;
  mutable double gravity_ = 980.0;
  ChunkFlags needed_;
  uint64_t needed_frame_ = UINT64_MAX;
  std::vector<int64_t> last_reconcile_ids_;
  double last_reconcile_at_ = -1e9;
};

}  // namespace game::creatures
