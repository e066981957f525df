// The world's asset and atlas-tile caches over the asset service, and the packaged tile atlas.
#include "game/world_model/world_assets.hpp"

#include "engine/assets/assets.hpp"
#include "engine/tiles/tile_set.hpp"
#include "game/world_model/art.hpp"
#include "game/world_model/mining_tables.hpp"
#include "game/world_model/sound_recipes.hpp"

namespace world_model {

// Ties the world's pictures and sounds to the asset service: the register functions give a
// catalogue producers that make content by path, and WorldAssets loads paths and cuts atlas tiles
// through two caches. A path request runs through the asset cache to load_asset, which asks the
// service for a texture or a sound. A tile request is cut from the picture in atlas_, which
// use_packaged_atlas sets, so tile images come back null until that has run with an atlas source
// present.
void register_world_art(eng::ProceduralCatalog& catalog) {
  for (std::string_view path : procedural_image_paths())
    catalog.add_image(std::string(path), [](std::string_view p) { return procedural_image(p).value_or(eng::Image{}); });
}

void register_world_sounds(eng::ProceduralCatalog& catalog) {
  for (TileMaterial m : {TileMaterial::Grass, TileMaterial::Stone, TileMaterial::Wood, TileMaterial::Snow,
                         TileMaterial::Sand, TileMaterial::Gravel}) {
    // Both banks of a material share one recipe, whatever the path: Stone gives "dig_stone". The
    // producer captures the string by value because it can run after this loop has ended.
    const std::string recipe = "dig_" + std::string(material_name(m));
    for (SoundList list : {_mine_bank_for_material(m), _dig_bank_for_material(m)})
      for (std::string_view path : list)
        catalog.add_sound(std::string(path), [recipe](std::string_view) {
          // A recipe that yields nothing becomes an empty stream rather than an error.
          return game::make_sound(recipe).value_or(eng::AudioStream{});
        });
  }
  // The explosives, the pearl, the spyglass and the anchors.
  struct Stand {
    std::string_view path, recipe;
  };
  static constexpr Stand STANDS[] = {{EXPLOSION_1, "explosion"},
                                     {EXPLOSION_2, "explosion"},
                                     {EXPLOSION_3, "explosion"},
                                     {EXPLOSION_4, "explosion"},
                                     {FUSE, "wind"},
                                     {TELEPORT_1, "pop"},
                                     {TELEPORT_2, "pop"},
                                     {THROW, "jump"},
                                     {SPYGLASS_USE_OGG, "click"},
                                     {SPYGLASS_STOP_OGG, "click"},
                                     {RESPAWN_ANCHOR_CHARGE_1_OGG, "pop"},
                                     {RESPAWN_ANCHOR_CHARGE_2_OGG, "pop"},
                                     {RESPAWN_ANCHOR_CHARGE_3_OGG, "pop"}};
  for (const Stand& s : STANDS)
    catalog.add_sound(std::string(s.path), [recipe = std::string(s.recipe)](std::string_view) {
      return game::make_sound(recipe).value_or(eng::AudioStream{});
    });
}

// At most one of the two pointers is filled, so callers test the member they need.
LoadedAsset load_asset(eng::Assets& assets, std::string_view path) {
  switch (assets.kind_of(path)) {
    case eng::AssetKind::Texture: return {assets.texture(path), nullptr};
    case eng::AssetKind::Sound: return {nullptr, assets.sound(path)};
    default: return {};
  }
}

// Both loaders capture this and read service_ and atlas_ at the time of each load, so a later
// atlas is picked up without rebuilding the caches. The object must therefore stay at one address.
// service_ is declared after the caches and is initialised after them, so no load may happen
// during construction.
WorldAssets::WorldAssets(std::function<eng::Assets*()> service)
    : _asset_cache([this](std::string_view path) {
        eng::Assets* a = service_ ? service_() : nullptr;
        return a ? load_asset(*a, path) : LoadedAsset{};
      }),
      _atlas_cache([this](int src_id, AtlasCoords ac, int alt) -> TileImage {
        return atlas_ ? texture_from_atlas(atlas_->image(), src_id, ac, alt) : nullptr;
      }),
      service_(std::move(service)) {}

LoadedAsset WorldAssets::_get_res(std::string_view path) { return _asset_cache._get_res(path); }

std::shared_ptr<eng::Texture> WorldAssets::_get_tex_from_path(std::string_view path) { return _get_res(path).texture; }

// Paths without a sound are skipped, so an index in the result need not match the index in the
// list given.
std::vector<std::shared_ptr<eng::AudioStream>> WorldAssets::_get_audio_list(std::span<const std::string_view> paths) {
  std::vector<std::shared_ptr<eng::AudioStream>> out;
  for (std::string_view p : paths)
    if (auto s = _get_res(p).sound) out.push_back(std::move(s));
  return out;
}

std::vector<std::shared_ptr<eng::AudioStream>> WorldAssets::_get_audio_list(const std::vector<std::string>& paths) {
  std::vector<std::string_view> views(paths.begin(), paths.end());
  return _get_audio_list(std::span<const std::string_view>(views));
}

// The returned views point at the caller's characters, which must outlive the result.
std::vector<std::string_view> WorldAssets::audio_paths_that_load(std::span<const std::string_view> paths) {
  std::vector<std::string_view> out;
  for (std::string_view p : paths)
    if (_get_res(p).sound) out.push_back(p);
  return out;
}

TileImage WorldAssets::_texture_from_atlas_cached(int src_id, AtlasCoords ac, int alt) {
  return _atlas_cache._texture_from_atlas_cached(src_id, ac, alt);
}

std::map<int, TileImage> WorldAssets::icon_map_for_hotbar() {
  auto from_path = [this](std::string_view path) -> TileImage {
    std::shared_ptr<eng::Texture> tex = _get_tex_from_path(path);
    // Shares the texture's own pixels: an icon is never a copy of its file.
    return tex ? TileImage(tex, &tex->image()) : nullptr;
  };
  // The qualification is needed: inside the class the bare name finds this method, which hides the
  // free function.
  return world_model::icon_map_for_hotbar(from_path, _atlas_cache);
}

// atlas_ keeps its picture, so tile images can be cut again afterwards. Images still held
// elsewhere live on through their shared pointers.
void WorldAssets::unload_unused_assets() {
  _asset_cache.clear();
  _atlas_cache.clear();
}

bool WorldAssets::use_packaged_atlas(eng::TileSet& tiles) {
  eng::AtlasSource* source = tiles.atlas(SRC);
  if (!source) return false;
  std::shared_ptr<eng::Texture> packaged = _get_tex_from_path(TILE_ATLAS_PATH);
  // The least size is 8 * 74 = 592 pixels each way: 592 x 592 is taken, 591 x 592 is not, and a
  // larger picture passes.
  if (!packaged || packaged->width() < ATLAS_COLUMNS * TILE_SIZE_PX || packaged->height() < ATLAS_ROWS * TILE_SIZE_PX) {
    // Drawing the atlas takes a noticeable while: only when nothing else gave the tile set one.
    if (!source->texture)
      source->texture = std::make_shared<eng::Texture>(draw_tile_atlas(), std::string(TILE_ATLAS_PATH));
    atlas_ = source->texture;
    // Cached tile images may come from the previous atlas, so they are dropped whenever atlas_ is
    // set.
    _atlas_cache.clear();
    return false;
  }
  source->texture = packaged;
  // The move empties packaged, so it must follow the copy into the tile set's source.
  atlas_ = std::move(packaged);
  _atlas_cache.clear();
  return true;
}

}  // namespace world_model
