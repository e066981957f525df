// The world object's asset service: its bounded cache of loaded pictures and sounds by packaged path, its cache
// of atlas-tile images, and the tile set's atlas taken from the packaged path. Lives as long as the world screen.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_stream.hpp"
#include "engine/render/texture.hpp"
#include "game/world_model/asset_caches.hpp"

namespace eng {
class Assets;
class ProceduralCatalog;
class TileSet;
}  // namespace eng

namespace world_model {

// One entry of the asset cache: a picture or a sound, empty when the path did not load.
struct LoadedAsset {
  std::shared_ptr<eng::Texture> texture;
  std::shared_ptr<eng::AudioStream> sound;
  explicit operator bool() const { return texture || sound; }
};

// The drawn pictures of the world model (the tile atlas and the item icons), as the asset service's fallback
// for their packaged paths.
void register_world_art(eng::ProceduralCatalog& catalog);
// The synthesised stand-ins of the mining and dig sound lists, by material.
void register_world_sounds(eng::ProceduralCatalog& catalog);

// A path through the asset service, as a picture or a sound by what the path names; empty for anything else.
LoadedAsset load_asset(eng::Assets& assets, std::string_view path);

class WorldAssets {
 public:
  // `service` gives the asset service while the world is in the tree, else null (nothing loads then).
  explicit WorldAssets(std::function<eng::Assets*()> service);

  LoadedAsset _get_res(std::string_view path);
  std::shared_ptr<eng::Texture> _get_tex_from_path(std::string_view path);
  // The sounds that loaded, in the order given.
  std::vector<std::shared_ptr<eng::AudioStream>> _get_audio_list(std::span<const std::string_view> paths);
  std::vector<std::shared_ptr<eng::AudioStream>> _get_audio_list(const std::vector<std::string>& paths);
  // The paths of the list whose sounds load, in the order given: _get_audio_list, keeping the names.
  std::vector<std::string_view> audio_paths_that_load(std::span<const std::string_view> paths);
  TileImage _texture_from_atlas_cached(int src_id, AtlasCoords ac, int alt);
  // The hotbar's icon table through this world's caches and atlas.
  std::map<int, TileImage> icon_map_for_hotbar();
  void unload_unused_assets();

  // Gives the tile set the atlas packaged at TILE_ATLAS_PATH (a real file, else the catalogue's drawing). A
  // picture too small for the 8 x 8 grid of 74 px tiles would leave tiles without pixels: the tile set keeps its
  // own atlas then, or gets the drawn one when it has none. False when the packaged one was not taken.
  bool use_packaged_atlas(eng::TileSet& tiles);

  AssetCache<LoadedAsset> _asset_cache;
  AtlasImageCache _atlas_cache;

 private:
  std::function<eng::Assets*()> service_;
  std::shared_ptr<eng::Texture> atlas_;  // the tile set's atlas picture, for tile images
};

}  // namespace world_model
