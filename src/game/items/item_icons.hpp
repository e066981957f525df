// Where every item's icon comes from: its picture file ("items/....png", "food/....png") or its tile of the
// tile atlas, each looked up through the asset service by its path, the drawn picture standing in for a path
// without a packaged file. The hotbar's registry and every panel take their icons from here.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "engine/render/image.hpp"
#include "engine/render/texture.hpp"

namespace eng {
class Assets;
}

namespace game::items {

class ItemIcons {
 public:
  explicit ItemIcons(eng::Assets& assets) : assets_(assets) {}
  // The icon of one item of the catalogue; null for ITEM_NONE and ids outside it. Each is made once.
  std::shared_ptr<eng::Texture> icon(int64_t id);
  // Every item of the catalogue that has an icon.
  std::map<int64_t, std::shared_ptr<eng::Texture>> all();

 private:
  const eng::Image& atlas();
  eng::Assets& assets_;
  std::shared_ptr<const eng::Image> atlas_;
  std::map<int64_t, std::shared_ptr<eng::Texture>> made_;
};

}  // namespace game::items
