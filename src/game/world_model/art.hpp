// Procedural pictures of the world model: the tile atlas and the item icons, drawn
// deterministically (seeded by the string hash of their asset path) so every run and peer
// shows the same art when no real file is packaged.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "engine/render/image.hpp"
#include "game/world_model/tiles.hpp"

namespace world_model {

// The tile set's atlas image: 8 x 8 tiles of 74 px.
inline constexpr std::string_view TILE_ATLAS_PATH = "tiles/atlas.png";
inline constexpr int ICON_SIZE_PX = 32;

eng::Image draw_tile_atlas();
// One tile's picture out of the atlas (also what block items show as their icon); empty for
// coordinates outside the atlas. Every alternative shows its base tile.
eng::Image atlas_tile_image(const eng::Image& atlas, AtlasCoords ac);
// The 32 x 32 icon of an item with an image file of its own, by that file's path.
std::optional<eng::Image> draw_item_icon(std::string_view path);

// Every path this module can draw (the atlas and the item icons), for the asset catalogue.
std::vector<std::string_view> procedural_image_paths();
std::optional<eng::Image> procedural_image(std::string_view path);

}  // namespace world_model
