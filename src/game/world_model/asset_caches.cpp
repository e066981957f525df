// The atlas-tile image cache and the item icon table.
#include "game/world_model/asset_caches.hpp"

#include "game/world_model/art.hpp"
#include "game/world_model/items.hpp"

namespace world_model {

// Keeps atlas-tile images in a map beside a deque of the same keys in order of use, and builds the
// item icon table through that cache. Map and deque must change together, because eviction picks
// its victim from the deque's front.
std::string AtlasImageCache::key(int src_id, AtlasCoords ac, int alt) {
  return std::to_string(src_id) + ":" + std::to_string(ac.x) + "," + std::to_string(ac.y) + ":" +
         std::to_string(alt);
}

TileImage AtlasImageCache::_texture_from_atlas_cached(int src_id, AtlasCoords ac, int alt) {
  std::string k = key(src_id, ac, alt);
  if (auto it = cache_.find(k); it != cache_.end()) {
    // A hit moves its key to the back, so it becomes the last in line for eviction.
    order_.erase(std::find(order_.begin(), order_.end(), k));
    order_.push_back(k);
    return it->second;
  }
  TileImage made = factory_ ? factory_(src_id, ac, alt) : nullptr;
  // A failed make is not stored, so the next request asks the factory again.
  if (!made) return nullptr;
  cache_.emplace(k, made);
  order_.push_back(k);
  if (order_.size() > ATLAS_CACHE_MAX) {
    // The map entry goes first, while the deque's front still holds its key.
    cache_.erase(order_.front());
    order_.pop_front();
  }
  return made;
}

void AtlasImageCache::clear() {
  cache_.clear();
  order_.clear();
}

TileImage texture_from_atlas(const eng::Image& atlas, int src_id, AtlasCoords ac, int /*alt*/) {
  if (src_id != SRC) return nullptr;
  eng::Image tile = atlas_tile_image(atlas, ac);
  if (tile.empty()) return nullptr;
  return std::make_shared<const eng::Image>(std::move(tile));
}

std::map<int, TileImage> icon_map_for_hotbar(const std::function<TileImage(std::string_view)>& get_tex_from_path,
                                             AtlasImageCache& atlas_cache) {
  std::map<int, TileImage> icons;
  for (const auto& e : ITEM_SPRITES)
    if (e.path && !e.path->empty())
      if (TileImage img = get_tex_from_path(*e.path)) icons[e.id] = img;
  for (const auto& d : item_defs()) {
    // An item with an icon path gets no tile picture here, even if its file failed to load.
    if (!d.icon_path.empty() || !in_atlas(d.icon_tile)) continue;
    if (TileImage img = atlas_cache._texture_from_atlas_cached(SRC, d.icon_tile, 0)) icons[d.id] = img;
  }
  return icons;
}

}  // namespace world_model
