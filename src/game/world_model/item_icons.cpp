// The procedural 32 x 32 icons of the items that have an image file of their own: a silhouette
// per kind (tools in their tier's colour, foods, materials, gadgets).
#include <array>
#include <functional>

#include "engine/core/hash.hpp"
#include "game/world_model/art.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/painter.hpp"

namespace world_model {

namespace {

using art::Painter;
using art::rgb;
using art::shade;
using eng::Color;

// Draws icons on demand: a path is looked up in ICONS, the row's silhouette function paints it in
// the row's colour, and the dark rim goes on last, once the shape is complete. The silhouettes
// know nothing of items, and several rows share one function, so changing a shape changes each
// item that uses it. procedural_image answers for the tile atlas and the icons alike, and
// procedural_image_paths lists the paths it can answer for.
const Color HANDLE = rgb(120, 80, 40);
const Color OUTLINE = rgb(30, 24, 20);

// Tools lie on the diagonal from bottom-left (handle) to top-right (head).
void pickaxe(Painter& p, Color c) {
  p.line(6, 27, 22, 11, 3, HANDLE);
  p.line(8, 8, 16, 4, 4, c);
  p.line(16, 4, 24, 4, 4, c);
  p.line(24, 4, 28, 12, 4, c);
  p.line(28, 12, 28, 20, 3, c);
  p.line(8, 8, 6, 14, 3, c);
}
void axe(Painter& p, Color c) {
  p.line(7, 28, 22, 6, 3, HANDLE);
  p.line(13, 9, 21, 9, 6, c);
  p.line(11, 3, 11, 16, 6, c);
  // The edge's tint is derived from c, so it follows the tier's colour without a table of its own.
  p.line(9, 3, 9, 16, 2, shade(c, 1.35f));
}
void shovel(Painter& p, Color c) {
  p.line(6, 26, 19, 13, 2.5, HANDLE);
  p.line(3, 24, 9, 30, 3, HANDLE);
  p.disc(22, 10, 6.5, c);
  p.line(22, 10, 28, 4, 5, c);
  p.line(19, 9, 23, 5, 1.5, shade(c, 1.35f));
}
void sword(Painter& p, Color c) {
  p.line(11, 21, 27, 5, 4, c);
  p.line(13, 19, 26, 6, 1.5, shade(c, 1.4f));
  p.line(7, 17, 15, 25, 3, rgb(90, 70, 50));
  p.line(5, 27, 10, 22, 3, HANDLE);
}

void stick(Painter& p, Color c) {
  p.line(6, 27, 26, 5, 3.5, c);
  p.line(16, 16, 20, 20, 2, c);
}
void string_coil(Painter& p, Color c) {
  // 26 overlapping dots from x = 3 to 28 follow a sine between y = 10 and 22; at 0.6 radians a
  // step that makes a little over two waves.
  for (int i = 0; i < 26; ++i) {
    double x = 3 + i, y = 16 + 6 * std::sin(i * 0.6);
    p.disc(x, y, 1.3, c);
  }
}
void lump(Painter& p, Color c) {
  // The larger dark disc sits down and to the right of the main one, so it shows as a shadow on
  // that side.
  p.disc(16, 17, 10, shade(c, 0.7f));
  p.disc(14, 15, 8, c);
  p.specks(8, 8, 16, 16, 6, 1, 1.8, shade(c, 1.4f));
}
void raw_ore(Painter& p, Color c) {
  // The rock is a fixed grey and only the three nuggets take c, so raw iron and raw gold differ by
  // those alone.
  p.disc(16, 17, 10, rgb(110, 110, 116));
  p.disc(12, 14, 4, c);
  p.disc(20, 19, 4, c);
  p.disc(17, 11, 3, c);
}
void ingot(Painter& p, Color c) {
  p.rect(5, 13, 22, 10, shade(c, 0.8f));
  p.rect(8, 10, 16, 5, shade(c, 1.2f));
  p.rect(7, 15, 18, 2, shade(c, 1.4f));
}
void gem(Painter& p, Color c) {
  // Four thick strokes trace the rhombus and the disc below fills its middle.
  p.line(16, 4, 26, 14, 5, c);
  p.line(26, 14, 16, 28, 5, c);
  p.line(16, 28, 6, 14, 5, c);
  p.line(6, 14, 16, 4, 5, c);
  p.disc(16, 15, 7, c);
  p.disc(13, 11, 2.5, shade(c, 1.6f));
}
void cake(Painter& p, Color c) {
  // A wedge: sponge layers under a coloured top, a berry on it.
  for (int y = 12; y < 28; ++y) {
    // The wedge widens downwards in whole pixels: half is 1 at y = 12 and 11 at y = 27, so the
    // rows grow from 6 to 26 pixels wide.
    int half = (y - 10) * 12 / 18;
    // y / 4 changes every four rows, giving four bands that start with the pale one at y = 12.
    p.rect(16 - half - 2, y, 2 * half + 4, 1, (y / 4) % 2 ? rgb(250, 236, 200) : rgb(220, 180, 120));
  }
  // Covers rows 10 to 13, the first two sponge rows among them, so it has to come after the loop.
  p.rect(6, 10, 20, 4, c);
  p.disc(16, 8, 3.5, shade(c, 0.8f));
}
void berry(Painter& p, Color c) {
  p.disc(16, 18, 9, c);
  p.disc(13, 15, 2.5, rgb(255, 255, 255, 190));
  p.line(16, 9, 21, 4, 2, rgb(50, 140, 50));
  p.disc(22, 5, 3, rgb(70, 170, 60));
}
void idol(Painter& p, Color c) {
  p.disc(16, 8, 6, c);
  p.rect(9, 13, 14, 14, c);
  p.line(9, 15, 3, 21, 3, c);
  p.line(23, 15, 29, 21, 3, c);
  p.rect(12, 6, 3, 3, rgb(40, 200, 90));
  p.rect(18, 6, 3, 3, rgb(40, 200, 90));
  p.rect(11, 20, 10, 2, shade(c, 0.6f));
}
void lighter(Painter& p, Color c) {
  p.rect(10, 13, 12, 16, c);
  p.rect(10, 9, 12, 5, rgb(190, 190, 200));
  p.disc(19, 6, 3, rgb(255, 150, 30));
  p.disc(19, 5, 1.6, rgb(255, 240, 120));
}
void pearl(Painter& p, Color c) {
  p.disc(16, 16, 11, shade(c, 0.6f));
  p.disc(15, 15, 9, c);
  p.disc(12, 12, 3, rgb(255, 255, 255, 210));
}
void spyglass(Painter& p, Color c) {
  p.line(5, 25, 25, 9, 7, c);
  p.line(22, 11, 28, 6, 9, shade(c, 1.2f));
  p.line(9, 22, 12, 19, 8, shade(c, 0.6f));
}

using IconFn = void (*)(Painter&, Color);
struct IconArt {
  std::string_view path;
  IconFn draw;
  Color color;
};

// These stay above ICONS, which copies their values while it is being initialised.
const Color WOOD = rgb(176, 130, 80), STONE = rgb(140, 140, 146), IRON = rgb(222, 222, 230);
const Color VORBLITE = rgb(160, 80, 230), GOLD = rgb(250, 204, 40);

// The size is fixed by IMAGE_ICON_ITEM_COUNT. A row too many does not compile, but a row too few
// would leave a blank one whose draw pointer is null, so change the rows and the count together.
const std::array<IconArt, IMAGE_ICON_ITEM_COUNT> ICONS{{
    {PATH_CAKE, cake, rgb(236, 90, 130)},
    {PATH_STICK, stick, HANDLE},
    {PATH_STRING, string_coil, rgb(240, 240, 240)},
    {PATH_WOODEN_PICKAXE, pickaxe, WOOD},
    {PATH_WOODEN_SWORD, sword, WOOD},
    {PATH_WOODEN_AXE, axe, WOOD},
    {PATH_WOODEN_SHOVEL, shovel, WOOD},
    {PATH_STONE_AXE, axe, STONE},
    {PATH_STONE_PICKAXE, pickaxe, STONE},
    {PATH_STONE_SHOVEL, shovel, STONE},
    {PATH_STONE_SWORD, sword, STONE},
    {PATH_COAL, lump, rgb(40, 40, 44)},
    {PATH_RAW_IRON, raw_ore, rgb(214, 160, 110)},
    {PATH_IRON, ingot, IRON},
    {PATH_IRON_AXE, axe, IRON},
    {PATH_IRON_PICKAXE, pickaxe, IRON},
    {PATH_IRON_SHOVEL, shovel, IRON},
    {PATH_IRON_SWORD, sword, IRON},
    {PATH_ZOU, idol, GOLD},
    {PATH_LIGHTER, lighter, rgb(200, 40, 40)},
    {PATH_GOLDEN_CAKE, cake, GOLD},
    {PATH_RAW_GOLD, raw_ore, GOLD},
    {PATH_GOLD, ingot, GOLD},
    {PATH_VORBLEBERRY, berry, rgb(120, 60, 210)},
    {PATH_GOLDENBERRY, berry, GOLD},
    {PATH_VORBLITE, gem, VORBLITE},
    {PATH_VORBLITE_AXE, axe, VORBLITE},
    {PATH_VORBLITE_PICKAXE, pickaxe, VORBLITE},
    {PATH_VORBLITE_SHOVEL, shovel, VORBLITE},
    {PATH_VORBLITE_SWORD, sword, VORBLITE},
    {PATH_VORBLITE_PEARL, pearl, rgb(90, 200, 190)},
    {PATH_SPYGLASS, spyglass, rgb(200, 160, 70)},
}};

// A dark rim around the silhouette so icons read on any slot background.
void outline(eng::Image& img) {
  // Neighbours are read from this copy. Reading img itself would take rim pixels just written for
  // part of the shape, and the rim would spread across the picture.
  eng::Image src = img;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      // Any pixel with some alpha is kept as it is, while a neighbour needs more than half to earn
      // a rim, so faint edges do not get one.
      if (src.get(x, y).a > 0.f) continue;
      bool near = src.get(x - 1, y).a > 0.5f || src.get(x + 1, y).a > 0.5f || src.get(x, y - 1).a > 0.5f ||
                  src.get(x, y + 1).a > 0.5f;
      if (near) img.set(x, y, OUTLINE);
    }
}

}  // namespace

std::optional<eng::Image> draw_item_icon(std::string_view path) {
  for (const auto& icon : ICONS) {
    if (icon.path != path) continue;
    eng::Image img(ICON_SIZE_PX, ICON_SIZE_PX, {0, 0, 0, 0});
    // Seeded from the path, so icons that share a silhouette function still have seeds of their
    // own.
    Painter p(img, eng::stable_hash(path));
    icon.draw(p, icon.color);
    outline(img);
    return img;
  }
  // A path without a row is an ordinary answer, not an error; the caller has to check for it.
  return std::nullopt;
}

std::vector<std::string_view> procedural_image_paths() {
  std::vector<std::string_view> paths{TILE_ATLAS_PATH};
  for (const auto& icon : ICONS) paths.push_back(icon.path);
  return paths;
}

std::optional<eng::Image> procedural_image(std::string_view path) {
  if (path == TILE_ATLAS_PATH) return draw_tile_atlas();
  return draw_item_icon(path);
}

}  // namespace world_model
