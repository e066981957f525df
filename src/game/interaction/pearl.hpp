// The vorblite pearl: thrown toward the mouse, flown by the host (the one pearl that counts) and by a
// look-alike on every other peer, and the thrower teleported to a safe spot where it lands.
#pragma once
#include <functional>
#include <map>
#include <optional>

#include "engine/core/signal.hpp"
#include "engine/net/net_types.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "game/world_model/tiles.hpp"

namespace world_model {
class Terrain;
class WorldAssets;
}  // namespace world_model

namespace game::interaction {

inline constexpr double PEARL_SOUND_DB = 10.0;
inline constexpr int SAFE_SPOT_MAX_STEPS = 40;
inline constexpr double SAFE_SPOT_RAISE_PX = 6.0;
// A thrower has at most this many pearls in flight: each throw costs the host a body and a broadcast, and
// nothing else bounds how fast a peer may ask.
inline constexpr int PEARLS_IN_FLIGHT_MAX = 4;
inline constexpr double PEARL_DRAW_RADIUS_PX = 9.0;

// The pearl object (`VorblitePearl`): moves by its velocity under gravity, each fixed-rate step, and stops at
// the first terrain cell it meets (never at a player, so it does not land on its own thrower).
class VorblitePearl final : public eng::Entity2D {
 public:
  VorblitePearl() : eng::Entity2D("VorblitePearl") {}
  eng::PeerId owner_pid = 0;
  int pearl_id = 0;
  eng::Vec2 initial_velocity;
  double max_lifetime = 10.0;
  bool visual_only = false;
  // (landing position, pearl id); only an authoritative pearl emits it.
  eng::Signal<eng::Vec2, int> landed;

  eng::Vec2 velocity;
  double age = 0;

  void ready() override { velocity = initial_velocity; }
  void fixed_update(double dt) override;
  void draw(eng::DrawList& d) override;

 private:
  bool ended_ = false;
  void end_at(eng::Vec2 p);
};

struct PearlHooks {
  // The peer's player object while it is listed and not freed; null otherwise.
  std::function<eng::Entity2D*(eng::PeerId)> live_player;
  // This machine's hotbar: one pearl out of the selected slot when it holds one.
  std::function<void()> consume_selected_pearl;
};

class Pearl {
 public:
  Pearl(eng::Entity2D& world, world_model::Terrain& terrain, world_model::WorldAssets& assets)
      : world_(world), terrain_(terrain), assets_(assets) {}
  PearlHooks hooks;

  static void register_rpcs(eng::RpcPart<Pearl>& t);

  // The click handler's throw on this machine.
  bool _request_throw_pearl(eng::Vec2 target);

  // Host.
  void srv_request_throw_pearl(eng::Vec2 target, int thrower_pid);
  void _on_pearl_landed(eng::Vec2 pos, int pearl_id);
  void _force_server_warp(eng::PeerId pid, eng::Vec2 pos);
  // The spot a thrower lands on: up out of tiles, then down onto one (40 cells at most each way). None when
  // the spot is still inside a tile or lies outside the world: the thrower then stays where it is.
  std::optional<eng::Vec2> _find_safe_teleport_pos(eng::Vec2 landing) const;
  bool _cell_is_solid(world_model::Cell c) const;
  size_t in_flight() const { return _pearls.size(); }

  // Every peer.
  void cli_spawn_pearl_proxy(int id, eng::Vec2 start, eng::Vec2 velocity, double lifetime);
  void cli_consume_selected_pearl_if_any();
  void cli_force_warp_self(eng::Vec2 pos);
  void cli_play_teleport_fx(eng::Vec2 pos);

  // The world's child "Projectiles", made when first needed.
  eng::Entity2D& projectiles();

 private:
  bool is_host() const;
  VorblitePearl* make_pearl(eng::PeerId owner, int id, eng::Vec2 start, eng::Vec2 velocity, double lifetime,
                            bool visual_only);

  eng::Entity2D& world_;
  world_model::Terrain& terrain_;
  world_model::WorldAssets& assets_;
  int _pearl_seq = 1;
  struct InFlight {
    eng::PeerId thrower;
    eng::NodeRef<VorblitePearl> pearl;
  };
  std::map<int, InFlight> _pearls;
};

}  // namespace game::interaction
