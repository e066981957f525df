// Short effects of world interaction, made on each peer from small host messages: the debris of a broken
// block tinted with the block's own colour, and mining dust. Neither changes game state, and each removes itself.
#pragma once
#include <map>
#include <optional>
#include <string>

#include "engine/core/rng.hpp"
#include "engine/core/types.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/render/image.hpp"
#include "engine/render/particles.hpp"
#include "game/world_model/tiles.hpp"

namespace eng {
class Entity2D;
}
namespace world_model {
class Terrain;
}

namespace game::interaction {

inline constexpr eng::Color DEBRIS_FALLBACK_COLOUR{0.8f, 0.8f, 0.8f, 1};
inline constexpr int DEBRIS_AMOUNT = 32;
inline constexpr double DEBRIS_SCALE_MAX = 3, DEBRIS_SCALE_MIN = 2;
// Mining dust: the debris burst, smaller and sparser.
inline constexpr double DUST_SCALE_MAX = 2, DUST_SCALE_MIN = 0.5;
inline constexpr int DUST_AMOUNT = 16;

// The burst settings of each effect, for the facet and for tests.
eng::BurstSettings debris_settings(eng::Color c, double largest, double smallest, int amount);

// The average colour of a tile's region in the atlas, sampled on a grid of about 8 × 8, skipping pixels whose
// alpha is below 0.1; none when no pixel is left or the region lies outside the image.
std::optional<eng::Color> sampled_tile_colour(const eng::Image& atlas, eng::Rect2i region);

class Effects {
 public:
  // `world`: the node the messages travel on and the parent of every burst.
  Effects(eng::Entity2D& world, world_model::Terrain& terrain, eng::Rng& rng)
      : world_(world), terrain_(terrain), rng_(rng) {}

  static void register_rpcs(eng::RpcPart<Effects>& t);

  // The debris burst (defaults) or the mining dust (DUST_*), at a world position.
  eng::ParticleBurst* _spawn_block_particles(eng::Vec2 pos, world_model::AtlasCoords ac,
                                             double largest = DEBRIS_SCALE_MAX, double smallest = DEBRIS_SCALE_MIN,
                                             int amount = DEBRIS_AMOUNT);

  // The tile's colour from the ground's atlas picture, cached per tile; grey without a picture.
  eng::Color _dominant_color_for_ac(world_model::AtlasCoords ac);
  const std::map<std::string, eng::Color>& dominant_cache() const { return _atlas_dominant_cache; }

  // Host: to every peer.
  void broadcast_block_particles(eng::Vec2 pos, world_model::AtlasCoords ac);

  void cli_spawn_block_particles(eng::Vec2 pos, world_model::AtlasCoords ac);

 private:
  const eng::Image* _ensure_atlas_image();
  eng::ParticleBurst* add_burst(eng::BurstSettings s, eng::Vec2 pos);

  eng::Entity2D& world_;
  world_model::Terrain& terrain_;
  eng::Rng& rng_;
  std::map<std::string, eng::Color> _atlas_dominant_cache;
};

}  // namespace game::interaction
