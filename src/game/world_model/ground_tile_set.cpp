// Tile set construction from the atlas art and the tile table.
#include "game/world_model/ground_tile_set.hpp"

#include "game/world_model/art.hpp"
#include "game/world_model/tiles.hpp"

namespace world_model {

std::shared_ptr<eng::TileSet> make_ground_tile_set() {
  auto set = std::make_shared<eng::TileSet>(eng::Vec2i{TILE_SIZE_PX, TILE_SIZE_PX});
  auto tex = std::make_shared<eng::Texture>(draw_tile_atlas(), std::string(TILE_ATLAS_PATH));
  int src = set->add_atlas(tex, {8, 8});
  eng::AtlasSource* atlas = set->atlas(src);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      AtlasCoords ac{x, y};
      atlas->set_alternative_count(ac, ALT_COUNT);
      for (int alt = 0; alt < ALT_COUNT; ++alt) atlas->set_collides(ac, alt, tile_collides(ac, alt));
    }
  return set;
}

}  // namespace world_model
