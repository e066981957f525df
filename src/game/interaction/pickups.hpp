// Dropped items: the host's one record per loose unit, the pickup objects every peer shows for them, the
// grant to the first close asker, drops into the world, and the joiner's copy of every record.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/record.hpp"
#include "engine/core/rng.hpp"
#include "engine/net/net_types.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/node_ref.hpp"
#include "game/session/world_save.hpp"
#include "game/world_model/tiles.hpp"

namespace world_model {
class Terrain;
class WorldAssets;
}

namespace game::interaction {

inline constexpr double PICKUP_TAKE_RADIUS_PX = 160.0;  // the host's reach from its own copy
inline constexpr double PICKUP_ASK_RADIUS_PX = 24.0;    // the asking machine's distance to its player
inline constexpr double CAKE_NEARBY_PX = 28.0;
inline constexpr int CAKE_SHIFT_TRIES = 6;
inline constexpr int CAKE_EXTRA_SHIFT_TRIES = 32;  // a player's cake past the six shifts
// A drop lands at most this far from the dropper's player as the host sees it (the hotbar throws 150 px ahead
// and 10 px up; a falling player's copy lags behind): farther, it lands at the player.
inline constexpr double DROP_REACH_PX = 400.0;
// An asking copy that hears nothing back shows itself again and may ask anew (the request may be lost).
inline constexpr double PICKUP_ACK_TIMEOUT_SEC = 1.0;
inline constexpr double PICKUP_RELAY_DB = -2.0;
// The most live dropped items one peer's drops may have made: a full inventory's worth (the hotbar's seven
// slots and the inventory's thirty-two, of 64 each). Past it a drop is refused and the dropper keeps it.
inline constexpr int MAX_LIVE_DROPS_PER_PEER = 39 * 64;
// A refused drop that no slot can take back is asked for again this much later.
inline constexpr double DROP_RETRY_SEC = 1.0;
inline constexpr const char* PICKUPS_LAYER_NAME = "Pickups";
// A joiner's drop request older than this has reached the host or the link has given up on it: it is no longer
// counted as unanswered at Leave.
inline constexpr double DROP_ANSWER_SEC = 30.0;

class Pickups;

// One dropped item as this machine shows it: bobs at spawn, drifts toward this machine's own player and,
// once close, asks the host for it.
class Pickup final : public eng::Entity2D {
 public:
  Pickup(Pickups& owner, int64_t pickup_id, int item_id, eng::Record meta);

  int item_id = 0;
  int count = 1;
  int64_t pickup_id = 0;
  eng::Record meta;
  std::shared_ptr<eng::Texture> texture;

  double magnet_radius = 120;
  double pickup_radius = 22;
  double max_speed = 280;
  double accel = 1400;
  double float_up = 16;
  double float_time = 0.25;
  double magnet_delay = 0.15;

  eng::Vec2 velocity;
  bool waiting_ack() const { return waiting_for_ >= 0; }

  void enter_tree() override;
  void fixed_update(double dt) override;
  void draw(eng::DrawList& d) override;

  // While full: a short swell of the image instead of asking.
  void _bump_if_full();
  // Hidden and still until the host's removal arrives (or the wait runs out).
  void _hold_for_answer();

 private:
  Pickups& owner_;
  double magnet_cd_ = 0;
  double age_ = 0;
  double look_cd_ = 0;
  double waiting_for_ = -1;  // seconds spent waiting for the host, −1 while floating
  std::optional<double> bump_age_;
};

struct PickupHooks {
  // The peer's player while it is listed and not freed, as the host sees it.
  std::function<eng::Entity2D*(eng::PeerId)> live_player;
  // This machine's own player object; null while it has none.
  std::function<eng::Entity2D*()> local_player;
  // How many of `amount` the hotbar and the inventory together can still take.
  std::function<int(int item, int amount)> space_for;
  // Into the hotbar first, then the inventory; returns what did not fit.
  std::function<int(int item, int amount, const eng::Record& meta)> add_with_meta;
  // The most one slot holds of the item (1 for tools).
  std::function<int(int item)> stack_cap;
  // The pickup pop of this machine's own player, and its relay by the host to everyone else.
  std::function<void()> play_pickup;
  std::function<void(eng::PeerId taker, eng::Vec2 pos)> relay_pickup_sound;
  // Host: an item went from a player to the ground or back; the world's files follow soon.
  std::function<void()> items_moved;
  // Host: whether the peer may still be granted pickups (not once it has begun to leave). Unset: yes.
  std::function<bool(eng::PeerId)> may_take;
};

// A joiner's drop whose request the host may not have had yet.
struct SentDrop {
  int item_id = 0;
  int count = 0;
  eng::Record meta;
  double sent = 0;  // monotonic seconds
};

class Pickups {
 public:
  // `world`: the node the calls travel on and the parent of the pickups layer; `rng`: drop jitter; `assets`:
  // the pictures the pickups show.
  Pickups(eng::Entity2D& world, world_model::Terrain& terrain, eng::Rng& rng, world_model::WorldAssets& assets)
      : world_(world), terrain_(terrain), rng_(rng), assets_(assets) {}
  PickupHooks hooks;

  static void register_rpcs(eng::RpcPart<Pickups>& t);

  // --- Host ---
  // Options: "reason" (text), "bypass_cake_ban" (bool), "meta" (object), and for a player's cake that found no
  // free spot "bypass_cake_nearby" (bool). The new id, or −1 when a cake rule refuses.
  int64_t _server_spawn_pickup(int item_id, eng::Vec2 pos, world_model::AtlasCoords ac, int alt,
                               const eng::Record& options = eng::Record::object());
  void _server_despawn_pickup(int64_t pid);
  bool _cake_nearby(eng::Vec2 pos, double radius = CAKE_NEARBY_PX) const;
  void _server_cactus_cull_pickups();
  // Every record to a joiner that has set up generation.
  void send_all_to(eng::PeerId peer);
  // The records as the world files hold them, and the loader's fresh start.
  std::vector<PickupRecord> records() const;
  void clear_records() {
    server_pickups_.clear();
    dropper_of_.clear();
  }
  const std::map<int64_t, PickupRecord>& server_pickups() const { return server_pickups_; }
  int64_t next_pickup_id() const { return next_pickup_id_; }
  // The collected cakes' tables (the cake rules read them; the world files hold them).
  std::vector<int>* collected_cake_columns = nullptr;
  std::vector<eng::Vec2i>* collected_cake_cells = nullptr;

  void srv_request_pickup(int64_t pid, int64_t by_peer_id = -1);
  void srv_request_drop(int64_t item_id, int64_t count, eng::Vec2 pos, const eng::Record& meta);
  // Live dropped items the peer's drops made.
  int live_drops_of(eng::PeerId peer) const;

  // --- Every peer ---
  void cli_spawn_pickup(int64_t pid, int64_t item_id, eng::Vec2 pos, eng::Vec2i ac, int64_t alt, const eng::Record& meta);
  void cli_despawn_pickup(int64_t pid);
  void cli_give_item_with_meta_hotbar_first(int64_t item_id, int64_t amount, const eng::Record& meta);
  void cli_play_pickup();
  // The host refused a drop: the items come back to the dropper.
  void cli_drop_refused(int64_t item_id, int64_t count, const eng::Record& meta);
  // Asks the host to drop items here (the host runs it at once).
  void request_drop(int item_id, int count, eng::Vec2 pos, const eng::Record& meta);
  // Leave: no more asking for pickups; and the drops sent too recently to be sure of, taken out.
  bool asking = true;
  std::vector<SentDrop> take_unanswered_drops();

  // The shown objects, by pickup id.
  Pickup* shown(int64_t pid) const;
  size_t shown_count() const { return pickups_.size(); }
  std::vector<Pickup*> shown_all() const;
  eng::Entity2D& pickup_layer();

  // The pickup object's questions.
  eng::Entity2D* own_player() const { return hooks.local_player ? hooks.local_player() : nullptr; }
  bool _client_can_take(int item_id, int amount) const;
  static bool is_dead(const eng::Entity2D* player);
  void _request_server_pickup(Pickup& p);
  std::shared_ptr<eng::Texture> _pickup_texture(int item_id, world_model::AtlasCoords ac, int alt);

 private:
  eng::PeerId actor() const;
  void _refuse_drop(eng::PeerId dropper, int64_t item_id, int64_t count, const eng::Record& meta);
  eng::Entity2D& world_;
  world_model::Terrain& terrain_;
  eng::Rng& rng_;
  world_model::WorldAssets& assets_;
  std::map<int64_t, PickupRecord> server_pickups_;
  // Host: who dropped each live pickup a player's drop made (not kept in the files).
  std::map<int64_t, eng::PeerId> dropper_of_;
  int drop_retries_ = 0;
  int64_t next_pickup_id_ = 1;
  std::map<int64_t, eng::NodeRef<Pickup>> pickups_;
  std::vector<SentDrop> sent_drops_;  // a joiner's, for DROP_ANSWER_SEC
  // Per run of the world: a shown pickup keeps its picture while the asset caches come and go.
  std::map<std::string, std::shared_ptr<eng::Texture>> textures_;
};

}  // namespace game::interaction
