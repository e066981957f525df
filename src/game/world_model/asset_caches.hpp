// The world's bounded caches of loaded assets and atlas-tile images, and the item icon table
// built through them. Both caches start empty with the world screen and end with it.
#pragma once
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/image.hpp"
#include "game/world_model/tiles.hpp"

namespace world_model {

inline constexpr size_t ASSET_CACHE_MAX = 16;
inline constexpr size_t ATLAS_CACHE_MAX = 64;

// Assets by path, at most ASSET_CACHE_MAX, evicted in insertion order (a hit does not refresh an
// entry). Asset is a shared handle whose empty value means "did not load"; failures are not
// cached. The loader is the asset service, which refuses paths outside the packaged assets.
template <class Asset>
class AssetCache {
 public:
  using Loader = std::function<Asset(std::string_view path)>;
  explicit AssetCache(Loader loader) : loader_(std::move(loader)) {}

  Asset _get_res(std::string_view path) {
    if (path.empty()) return Asset{};
    for (const auto& [p, asset] : entries_)
      if (p == path) return asset;
    Asset loaded = loader_ ? loader_(path) : Asset{};
    if (!loaded) return Asset{};
    entries_.emplace_back(std::string(path), loaded);
    if (entries_.size() > ASSET_CACHE_MAX) entries_.pop_front();
    return loaded;
  }
  std::vector<Asset> _get_audio_list(const std::vector<std::string>& paths) {
    std::vector<Asset> out;
    for (const auto& p : paths)
      if (Asset a = _get_res(p)) out.push_back(std::move(a));
    return out;
  }
  void clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }
  bool contains(std::string_view path) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == path; });
  }

 private:
  Loader loader_;
  std::deque<std::pair<std::string, Asset>> entries_;
};

using TileImage = std::shared_ptr<const eng::Image>;

// Atlas-tile images by "src:x,y:alt", at most ATLAS_CACHE_MAX, least recently used evicted.
class AtlasImageCache {
 public:
  // Makes the image of one atlas tile (_texture_from_atlas); null when there is none.
  using Factory = std::function<TileImage(int src_id, AtlasCoords ac, int alt)>;
  explicit AtlasImageCache(Factory factory) : factory_(std::move(factory)) {}

  TileImage _texture_from_atlas_cached(int src_id, AtlasCoords ac, int alt);
  void clear();
  size_t size() const { return cache_.size(); }
  const std::deque<std::string>& order() const { return order_; }  // least to most recent
  static std::string key(int src_id, AtlasCoords ac, int alt);

 private:
  Factory factory_;
  std::map<std::string, TileImage, std::less<>> cache_;
  std::deque<std::string> order_;
};

// _texture_from_atlas over an atlas image: the tile's region, whatever the alternative; null
// for another source or coordinates outside the atlas.
TileImage texture_from_atlas(const eng::Image& atlas, int src_id, AtlasCoords ac, int alt);

// The hotbar's icons: image files first (ITEM_SPRITES entries with a path), then the tile
// pictures of the 45 block items and of water. Missing images only leave their id out.
std::map<int, TileImage> icon_map_for_hotbar(const std::function<TileImage(std::string_view)>& get_tex_from_path,
                                             AtlasImageCache& atlas_cache);

}  // namespace world_model
