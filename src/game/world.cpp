// The world object's construction and the order of its per-frame work.
#include "game/world.hpp"

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "game/world_model/ground_tile_set.hpp"

namespace game {

World::World() : eng::Entity2D("World") {
  auto layer = std::make_unique<eng::TileLayer>("Ground", world_model::make_ground_tile_set());
  layer->z_index = 1;
  layer->z_relative = false;
  ground = add(std::move(layer));
  terrain.attach(ground, this);
}

World::~World() = default;

void World::bind_rpcs(eng::RpcTable<World>& t) { bind_vitals_world_rpcs(t); }

void World::enter_tree() {
  join_role("world");
  ctx().net().register_rpcs<World>();
}

void World::ready() {
  z_index = 2;
  z_relative = false;
}

void World::update(double) {}

void World::fixed_update(double) {}

}  // namespace game
