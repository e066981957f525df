// Writes the procedural tile atlas and every item icon as PNG files, to look at the art.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/render/png.hpp"
#include "game/world_model/art.hpp"
#include "game/world_model/items.hpp"

int main(int argc, char** argv) {
  std::filesystem::path out = argc > 1 ? argv[1] : "atlas_out";
  std::filesystem::create_directories(out);
  namespace wm = world_model;
  eng::Image atlas = wm::draw_tile_atlas();
  if (!eng::save_png(atlas, out / "atlas.png")) return 1;

  // All 78 icons on one sheet (10 per row, 4x enlarged), then each image-file icon alone.
  constexpr int ZOOM = 4, PER_ROW = 10, CELL = wm::ICON_SIZE_PX * ZOOM + 8;
  eng::Image sheet(PER_ROW * CELL, 8 * CELL, eng::Color::rgb8(60, 60, 70));
  for (int id = 1; id < wm::ITEM_COUNT; ++id) {
    const auto* d = wm::item_def(id);
    eng::Image icon = d->icon_path.empty() ? wm::atlas_tile_image(atlas, d->icon_tile)
                                           : *wm::draw_item_icon(d->icon_path);
    if (!d->icon_path.empty()) {
      std::string name(d->icon_path);
      for (char& c : name)
        if (c == '/' || c == ' ') c = '_';
      eng::save_png(icon, out / name);
    }
    int ox = ((id - 1) % PER_ROW) * CELL + 4, oy = ((id - 1) / PER_ROW) * CELL + 4;
    for (int y = 0; y < wm::ICON_SIZE_PX * ZOOM; ++y)
      for (int x = 0; x < wm::ICON_SIZE_PX * ZOOM; ++x)
        sheet.blend(ox + x, oy + y, icon.get(x * icon.width() / (wm::ICON_SIZE_PX * ZOOM),
                                             y * icon.height() / (wm::ICON_SIZE_PX * ZOOM)));
  }
  if (!eng::save_png(sheet, out / "icons.png")) return 1;
  std::printf("wrote %s\n", out.string().c_str());
  return 0;
}
