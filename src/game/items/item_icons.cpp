// Item icons by asset path, with the drawn pictures behind every path that has no file.
#include "game/items/item_icons.hpp"

#include <string>

#include "engine/assets/assets.hpp"
#include "game/world_model/art.hpp"
#include "game/world_model/items.hpp"

namespace game::items {

namespace wm = world_model;

// The chosen image is kept in atlas_, so the packaged lookup or the drawing runs on the first call
// only. A packaged atlas that loads but is empty counts as absent.
const eng::Image& ItemIcons::atlas() {
  if (!atlas_) {
    std::shared_ptr<eng::Image> packaged = assets_.image(wm::TILE_ATLAS_PATH);
    atlas_ = packaged && !packaged->empty() ? std::shared_ptr<const eng::Image>(packaged)
                                            : std::make_shared<const eng::Image>(wm::draw_tile_atlas());
  }
  return *atlas_;
}

std::shared_ptr<eng::Texture> ItemIcons::icon(int64_t id) {
  if (auto it = made_.find(id); it != made_.end()) return it->second;
  const wm::ItemDef* def = id > 0 ? wm::item_def(int(id)) : nullptr;
  if (!def) return nullptr;
  std::shared_ptr<eng::Texture> tex;
  // A non-empty icon_path wins: an item whose path yields neither a file nor a drawn picture ends
  // with null, without trying its tile. The atlas is therefore built only once some item needs a
  // tile.
  if (!def->icon_path.empty()) {
    tex = assets_.texture(def->icon_path);
    if (!tex)
      if (auto drawn = wm::draw_item_icon(def->icon_path))
        tex = std::make_shared<eng::Texture>(std::move(*drawn), std::string(def->icon_path));
  } else if (wm::in_atlas(def->icon_tile)) {
    eng::Image tile = wm::atlas_tile_image(atlas(), def->icon_tile);
    if (!tile.empty()) tex = std::make_shared<eng::Texture>(std::move(tile), std::string(wm::TILE_ATLAS_PATH));
  }
  // Only a found texture is remembered; an id that yields none is looked up again on the next
  // call.
  if (tex) made_[id] = tex;
  return tex;
}

std::map<int64_t, std::shared_ptr<eng::Texture>> ItemIcons::all() {
  std::map<int64_t, std::shared_ptr<eng::Texture>> out;
  for (const wm::ItemDef& d : wm::item_defs())
    if (auto tex = icon(d.id)) out[d.id] = tex;
  return out;
}

}  // namespace game::items
