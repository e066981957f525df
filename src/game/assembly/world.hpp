// The world object: holds the running world on every machine while the world screen is shown. One node
// ("World", role "world") made of facets, each living in its subsystem's folder and knowing only what it is
// handed; the world builds them in dependency order, owns the state they share, and the assembly's wiring
// (wiring.cpp) connects their hooks. Every facet registers its remote calls on this one node.
#pragma once
#include <memory>

#include "engine/core/rng.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/creatures/creatures.hpp"
#include "game/hosting/dev_console.hpp"
#include "game/hosting/hosting_state.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/interaction/anchors.hpp"
#include "game/interaction/breaking.hpp"
#include "game/interaction/cakes.hpp"
#include "game/interaction/effects.hpp"
#include "game/interaction/explosives.hpp"
#include "game/interaction/falling_sand.hpp"
#include "game/interaction/melee.hpp"
#include "game/interaction/pearl.hpp"
#include "game/interaction/spyglass.hpp"
#include "game/interaction/interaction_state.hpp"
#include "game/interaction/mining.hpp"
#include "game/interaction/pickups.hpp"
#include "game/interaction/placing.hpp"
#include "game/interaction/tile_edits.hpp"
#include "game/interaction/world_loop.hpp"
#include "game/items/box_table.hpp"
#include "game/player/peer_identity.hpp"
#include "game/player/player_world.hpp"
#include "game/player/space_fade.hpp"
#include "game/player/vitals_world.hpp"
#include "game/world_model/summit.hpp"
#include "game/world_model/terrain.hpp"
#include "game/world_model/world_assets.hpp"

namespace game {

class World final : public eng::Entity2D,
                    public PlayerWorld,
                    public hosting::HostedWorld,
                    public SpaceFadeProfileSource {
  // The state several facets share; each is handed to the facets that need it and to no other.
  world_model::TerrainState terrain_state_;
  interaction::InteractionState interaction_state_;
  VitalsWorldState vitals_state_;

 public:
  World();
  ~World() override;

  // The tile layer holding every block of the world (a child named "Ground").
  eng::TileLayer* ground = nullptr;
  // The world object's own unseeded generator (fresh seeds for a world without metadata, drops).
  eng::Rng rng;

  // The facets, in the order they are built: each may be handed those above it.
  // Pictures and sounds by packaged path, through the asset service while the world is in the tree.
  world_model::WorldAssets assets{[this] { return asset_service(); }};
  world_model::Terrain terrain{terrain_state_};
  world_model::Summit summit{*this, terrain};
  interaction::TileEdits edits{*this, terrain};
  interaction::Breaking breaking{*this, terrain, edits, interaction_state_, rng};
  interaction::Mining mining{*this, terrain, breaking, interaction_state_};
  interaction::Pickups pickups{*this, terrain, rng, assets};
  interaction::Effects effects{*this, terrain, rng};
  interaction::Placing placing{*this, terrain, edits, breaking};
  interaction::WorldLoop loop{*this, terrain, mining, placing, pickups};
  interaction::Cakes cakes{*this, terrain, pickups};
  interaction::FallingSand sand{*this, terrain, edits};
  interaction::Melee melee{*this};
  interaction::Spyglass spyglass{*this, assets};
  interaction::Explosives explosives{*this, terrain, breaking, interaction_state_, assets, rng};
  interaction::Pearl pearl{*this, terrain, assets};
  interaction::Anchors anchors{*this, terrain, breaking, explosives, assets};
  hosting::Hosting hosting{*this, *this, terrain, rng};
  hosting::DevConsole console{*this, hosting, *this, terrain};
  // The host's placed storage boxes live in the records the world save writes.
  items::BoxTable boxes{*this, terrain, hosting.st().records.server_boxes};
  creatures::Creatures creatures{*this, terrain, hosting, melee, rng};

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
  void on_unhandled_input(eng::InputEvent& ev) override;
  void draw(eng::DrawList& d) override;
  void on_notification(eng::Notification what) override;

  // `cli_give_item` on the taker's machine: into the hotbar; returns how many found no room (also put into the
  // console's hint).
  int cli_give_item(int64_t item_id, int64_t count);
  // Host: `cli_play_dig_material` to every player within hearing of a broken or placed block.
  void _broadcast_dig_sound(world_model::TileMaterial m, eng::Vec2 pos);
  void cli_play_dig_material(const std::string& material, eng::Vec2 pos);

  // SpaceFadeProfileSource: the summit's rows, which the local player fades the sky to space between; none while
  // no summit is known (apex row 0), or every climb above row 0 would count as space.
  eng::Record get_vorble_space_fade_profile() override;

  // PlayerWorld
  eng::Entity2D& world_node() override { return *this; }
  eng::TileLayer* ground_layer() const override { return ground; }
  VitalsWorldState& vitals_state() override { return vitals_state_; }
  void install_player_hooks(Player& p) override;
  eng::Entity2D* listed_player(eng::PeerId pid) const override;
  void srv_request_respawn(bool keep_inventory) override;
  void srv_set_desired_stats(int64_t h, int64_t hu, double sat, double exh) override;

  // HostedWorld
  hosting::Hosting* running_hosting() override { return run_start_up ? &hosting : nullptr; }

  // This machine's peer id, for the player objects (the service the world registers while it is in the tree).
  PeerIdentity identity;

 private:
  eng::Assets* asset_service();  // null outside the tree
  std::shared_ptr<eng::TileSet> ground_tiles_;  // the ground layer's; its atlas comes from the asset service
};

}  // namespace game
