// Tile set construction from the atlas art and the tile table.
#include "game/world_model/ground_tile_set.hpp"

#include "game/world_model/tiles.hpp"

namespace world_model {

// Cuts the atlas into ATLAS_COLUMNS by ATLAS_ROWS tiles and, tile by tile, sets the number of
// alternatives before filling in a collision flag for each; the flags come from tile_collides
// alone, so the picture has no say in them.
std::shared_ptr<eng::TileSet> make_ground_tile_set(std::shared_ptr<eng::Texture> atlas) {
  auto set = std::make_shared<eng::TileSet>(eng::Vec2i{TILE_SIZE_PX, TILE_SIZE_PX});
  int src = set->add_atlas(std::move(atlas), {ATLAS_COLUMNS, ATLAS_ROWS});
  eng::AtlasSource* source = set->atlas(src);
  for (int y = 0; y < ATLAS_ROWS; ++y)
    for (int x = 0; x < ATLAS_COLUMNS; ++x) {
      AtlasCoords ac{x, y};
      source->set_alternative_count(ac, ALT_COUNT);
      for (int alt = 0; alt < ALT_COUNT; ++alt) source->set_collides(ac, alt, tile_collides(ac, alt));
    }
  return set;
}

}  // namespace world_model
