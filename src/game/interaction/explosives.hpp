// Dynamite, vorble crystals and their explosions, all decided on the host: lighting and fuses, the square
// broken through the host break, chains, damage and push falling off with distance, and the fuse and
// explosion sounds every peer hears (explosions close in time merge into one sound through the boom bucket).
// The world's click handler, which also starts the anchors and the pearl, lives here.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/rng.hpp"
#include "engine/core/types.hpp"
#include "engine/net/net_types.hpp"
#include "engine/net/rpc_table.hpp"
#include "game/world_model/mining_tables.hpp"
#include "game/world_model/tiles.hpp"

namespace eng {
class Entity2D;
class Timer;
}  // namespace eng
namespace world_model {
class Terrain;
class WorldAssets;
}  // namespace world_model

namespace game::interaction {

class Breaking;
struct InteractionState;

inline constexpr int BLAST_BASE_DAMAGE = 6;         // half-hearts
inline constexpr double BLAST_BASE_PUSH = 900.0;   // px/s
inline constexpr double FUSE_SOUND_DB = 10.0;

// What an explosion deals at distance d from its centre: none beyond the radius.
struct BlastHit {
  int damage = 0;
  eng::Vec2 push;  // px/s, away from the centre; none at the centre itself
};
std::optional<BlastHit> blast_hit_at(eng::Vec2 centre, eng::Vec2 at, double radius, int base, double strength);

struct ExplosiveHooks {
  // The peer's player object while it is listed and not freed; null otherwise.
  std::function<eng::Entity2D*(eng::PeerId)> live_player;
  // Every listed player object, with its owner.
  std::function<std::vector<eng::Entity2D*>()> players;
  // This machine's selected hotbar item.
  std::function<int()> selected_item;
  // Host: the blast's damage and push on every bug and fish within the radius.
  std::function<void(eng::Vec2 centre, double radius, int base, double strength)> hurt_creatures;
  // The click handler's first two rules: an anchor under the mouse, the pearl selected. True: handled.
  std::function<bool(world_model::Cell)> anchor_click;
  std::function<bool(eng::Vec2 target)> pearl_click;
  // The death screen's modal flag.
  std::function<bool()> modal_open;
};

class Explosives {
 public:
  Explosives(eng::Entity2D& world, world_model::Terrain& terrain, Breaking& breaking, InteractionState& st,
             world_model::WorldAssets& assets, eng::Rng& rng)
      : world_(world), terrain_(terrain), breaking_(breaking), st_(st), assets_(assets), rng_(rng) {}
  ExplosiveHooks hooks;

  static void register_rpcs(eng::RpcPart<Explosives>& t);

  // The world's unhandled left press at the mouse's world position; true when a rule took it.
  bool on_world_click(eng::Vec2 mouse_world);

  bool _is_dynamite_cell(world_model::Cell c) const;
  bool _is_crystal_cell(world_model::Cell c) const;

  // Host.
  void srv_request_ignite_dynamite(world_model::Cell c, int item);
  void srv_request_explode_crystal(world_model::Cell c);
  void _server_request_ignite(eng::PeerId actor, world_model::Cell c, int item);
  void _server_request_explode_crystal(eng::PeerId actor, world_model::Cell c);
  void _server_ignite_dynamite(world_model::Cell c, double fuse_sec, bool by_chain = false);
  void _tick_dynamite(double dt);
  void _server_detonate_dynamite(world_model::Cell c);
  void _server_detonate_blast(world_model::Cell c, const std::vector<world_model::Cell>& spare = {},
                              int reach = world_model::DYN_RADIUS_CELLS);
  void _server_detonate_crystal(world_model::Cell c);
  void _server_apply_explosion_damage(eng::Vec2 centre, double radius, int base, double strength);
  // The lighter's wear on the igniter's machine (the break facet's `cli_consume_lighter_durability`).
  void _consume_lighter_for(eng::PeerId pid);
  // The fuse left on a lit charge.
  std::optional<double> fuse_left(world_model::Cell c) const;
  size_t lit_count() const { return _lit_dynamite.size(); }

  // Every peer.
  void cli_on_dynamite_lit(world_model::Cell c, double fuse, eng::Vec2 centre, bool by_chain);
  void cli_on_explosion(eng::Vec2 centre);
  void _queue_boom(eng::Vec2 pos);
  void _flush_boom_bucket();
  const std::vector<eng::Vec2>& _boom_bucket() const { return boom_bucket_; }

 private:
  bool is_host() const;
  eng::Vec2 cell_centre(world_model::Cell c) const;
  bool holds(world_model::Cell c, world_model::AtlasCoords ac) const;

  eng::Entity2D& world_;
  world_model::Terrain& terrain_;
  Breaking& breaking_;
  InteractionState& st_;
  world_model::WorldAssets& assets_;
  eng::Rng& rng_;
  // `_lit_dynamite`: cell → fuse left, in the order the charges were lit.
  std::vector<std::pair<world_model::Cell, double>> _lit_dynamite;
  std::vector<eng::Vec2> boom_bucket_;
  eng::Timer* boom_timer_ = nullptr;
};

}  // namespace game::interaction
