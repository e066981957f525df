// What the player subsystem uses of the world its player objects live under: the world node its calls travel
// on, the ground, the world-side state of the statistics, and the few host operations a player asks for. The
// world object implements it; nothing in this folder knows that object.
#pragma once
#include <cstdint>

#include "engine/scene/node.hpp"

namespace eng {
class Entity2D;
class Node;
class TileLayer;
}  // namespace eng

namespace game {

class Player;
struct VitalsWorldState;

class PlayerWorld {
 public:
  virtual ~PlayerWorld() = default;

  // The world object itself: player objects are added under it and the world's remote calls go through it.
  virtual eng::Entity2D& world_node() = 0;
  // The tile layer of the world's blocks; null before it exists.
  virtual eng::TileLayer* ground_layer() const = 0;
  // The HUD layer, the death screen and the modal lock of this machine.
  virtual VitalsWorldState& vitals_state() = 0;
  // Fills a new player object's hooks (water, statistics, sounds, ...) before it starts.
  virtual void install_player_hooks(Player& p) = 0;
  // The players table's entry for the peer (null when none).
  virtual eng::Entity2D* listed_player(eng::PeerId pid) const = 0;
  // The host's handlers, called directly on the host.
  virtual void srv_request_respawn(bool keep_inventory) = 0;
  virtual void srv_set_desired_stats(int64_t h, int64_t hu, double sat, double exh) = 0;
};

// The nearest ancestor that is a PlayerWorld, else the scene's object in role "world"; null without either.
PlayerWorld* player_world_of(const eng::Node& n);

}  // namespace game
