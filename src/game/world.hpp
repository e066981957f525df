// The world object: holds the running world on every machine while the world screen is shown.
// One node ("World", role "world") whose state and operations are grouped by subsystem into facets,
// each living in its subsystem's folder; every facet registers its remote calls on this one node.
#pragma once
#include <memory>

#include "engine/net/rpc_table.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/player/vitals_world.hpp"
#include "game/world_model/terrain.hpp"

namespace game {

// Members that several subsystems read; each subsystem adds its own struct here.
struct WorldState {
  world_model::TerrainState terrain;
  VitalsWorldState vitals;
};

class World final : public eng::Entity2D {
 public:
  World();
  ~World() override;

  WorldState st;
  world_model::Terrain terrain{st.terrain};

  // The tile layer holding every block of the world (a child named "Ground").
  eng::TileLayer* ground = nullptr;

  // Every facet binds its remote calls here.
  static void bind_rpcs(eng::RpcTable<World>& t);

  void enter_tree() override;
  void ready() override;
  void update(double dt) override;
  void fixed_update(double dt) override;
};

}  // namespace game
