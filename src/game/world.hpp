// The world object: holds the running world on every machine while the world screen is shown.
// One node ("World", role "world") whose state and operations are grouped by subsystem into facets,
// each living in its subsystem's folder; every facet registers its remote calls on this one node.
#pragma once
#include <memory>

#include "engine/core/rng.hpp"
#include "engine/core/signal.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/dev_console.hpp"
#include "game/hosting/hosting_state.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/interaction/breaking.hpp"
#include "game/interaction/interaction_state.hpp"
#include "game/interaction/mining.hpp"
#include "game/interaction/tile_edits.hpp"
#include "game/player/peer_identity.hpp"
#include "game/player/vitals_world.hpp"
#include "game/world_model/summit.hpp"
#include "game/world_model/terrain.hpp"
#include "game/world_model/world_assets.hpp"

namespace game {

// Members that several subsystems read; each subsystem adds its own struct here.
struct WorldState {
  world_model::TerrainState terrain;
  VitalsWorldState vitals;
  hosting::HostingState hosting;
  interaction::InteractionState interaction;
};

class World final : public eng::Entity2D {
 public:
  World();
  ~World() override;

  WorldState st;
  world_model::Terrain terrain{st.terrain};
  hosting::Hosting hosting{*this};
  hosting::DevConsole console{*this};
  world_model::Summit summit{*this};
  interaction::TileEdits edits{*this};
  interaction::Breaking breaking{*this};
  interaction::Mining mining{*this};
  // Pictures and sounds by packaged path, through the asset service while the world is in the tree.
  world_model::WorldAssets assets{[this] { return asset_service(); }};

  // The tile layer holding every block of the world (a child named "Ground").
  eng::TileLayer* ground = nullptr;
  // The world object's own unseeded generator (fresh seeds for a world without metadata).
  eng::Rng rng;
  // Emitted on every machine when its own player object has been made.
  eng::Signal<eng::Entity2D*> local_player_ready;

  // Set by the world screen: the start-up of a running world (seeds, files, peers, players) runs when
  // the object starts. A bare world object (tests of one subsystem) only sets up its layers.
  bool run_start_up = false;

  // Every facet binds its remote calls here.
  static void bind_rpcs(eng::RpcTable<World>& t);

  void enter_tree() override;
  void exit_tree() override;
  void ready() override;
  void update(double dt) override;
  void fixed_update(double dt) override;
  void on_input(eng::InputEvent& ev) override;
  void on_notification(eng::Notification what) override;

 private:
  void wire_terrain_hooks();
  eng::Assets* asset_service();  // null outside the tree
  std::shared_ptr<eng::TileSet> ground_tiles_;  // the ground layer's; its atlas comes from the asset service
  PeerIdentity identity_;  // this machine's peer id, for the player objects
};

}  // namespace game
