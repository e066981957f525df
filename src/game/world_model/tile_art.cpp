// The procedural tile atlas: one picture per atlas cell, chosen so each kind reads at a glance.
#include <array>
#include <string>

#include "engine/core/hash.hpp"
#include "game/world_model/art.hpp"
#include "game/world_model/painter.hpp"

namespace world_model {

namespace {

using art::Painter;
using art::rgb;
using art::shade;
using eng::Color;

// Paints the whole tile atlas in code and cuts single tiles back out of it. The ART table pairs an
// atlas cell with a draw function and a Look, the colours and variant that function reads in its
// own way. draw_tile_atlas() walks the table, gives the cell a blank image and a Painter seeded
// from its position, calls the draw function and copies the result into place. The draw functions
// share no mutable state, so one cell's picture never depends on another's. Inside them the order
// of strokes matters, as later ones go over earlier ones.
constexpr int S = TILE_SIZE_PX;

// What a field means is up to the draw function: ore() ignores `top`, deep() reads only `top`, and
// anchor() takes `variant` as its charge. Check the function before changing a row of ART.
struct Look {
  Color top;   // the main colour (cap, body)
  Color body;  // the secondary colour (soil, specks, details)
  int variant;
};
using DrawFn = void (*)(Painter&, const Look&);

const Color STONE_GREY = rgb(128, 128, 134);
const Color SOIL_BROWN = rgb(121, 85, 58);

void soil(Painter& p, Color c) { p.textured(0, 0, S, S, c, 0.18, 0.12); }

// Surface: a cap of `top` over soil of `body`; each look has its own cap edge and detail.
void surface(Painter& p, const Look& l) {
  soil(p, l.body);
  p.specks(0, 20, S, S - 20, 10, 1.0, 2.5, shade(l.body, 0.7f));
  // The cap gets deeper with the variant, from 18 px for 0 to 24 px for 3, before the wave is
  // added.
  int base = 18 + 2 * l.variant;
  for (int x = 0; x < S; ++x) {
    // Both the phase and the frequency follow the variant, so two looks never share an edge line.
    // int() cuts towards zero: variant 1 at x = 0 gives 5 * sin(3.3) = -0.79, hence 0, and the
    // edge stays at 20.
    int edge = base + int(5 * std::sin((x + 11 * l.variant) * (0.25 + 0.05 * l.variant)));
    // Four bright rows on top, then a slow darkening: row 20 is shaded by 1.0 - 0.08 = 0.92.
    for (int y = 0; y < edge; ++y) p.rect(x, y, 1, 1, shade(l.top, y < 4 ? 1.15f : 1.0f - 0.004f * float(y)));
    // Every fifth column gets a lighter blade 3 to 6 px tall, drawn after its cap column or the
    // cap would cover it. For variant 0, x = 5 gives 3 + 35 % 4 = 6.
    if ((x + l.variant) % 5 == 0) p.rect(x, 0, 1, 3 + (x * 7 + l.variant) % 4, shade(l.top, 1.3f));
  }
  // A detail per look keeps neighbouring looks apart.
  if (l.variant == 1) p.specks(0, 26, S, 40, 6, 2.0, 3.0, rgb(150, 150, 150));
  if (l.variant == 2) p.disc(20, 8, 4, rgb(240, 220, 60));
  if (l.variant == 3) p.line(8, 40, 60, 52, 3, shade(l.body, 0.6f));
  if (l.variant == 4) p.specks(0, 30, S, 40, 14, 1.0, 1.5, shade(l.top, 0.8f));
  p.bevel();
}

// The soil band under a surface: the same look family, but only a thin fringe of the cap remains,
// so a column of them reads as soil rather than as stacked surfaces.
void soil_band(Painter& p, const Look& l) {
  soil(p, l.body);
  p.specks(0, 8, S, S - 8, 12, 1.0, 2.5, shade(l.body, 0.7f));
  p.specks(0, 10, S, S - 10, 6, 0.8, 1.6, shade(l.top, 0.75f));
  for (int x = 0; x < S; ++x) {
    // The cut-off sine adds -1, 0 or 1, so the fringe stays 2 to 4 px deep, far below the cap of
    // surface().
    int edge = 3 + int(2 * std::sin(x * 0.5 + l.variant));
    p.rect(x, 0, 1, edge, shade(l.top, 0.9f));
  }
  p.bevel();
}

// Sand: grains all through; the looks differ by ripples.
void sand(Painter& p, const Look& l) {
  p.textured(0, 0, S, S, l.top, 0.08, 0.2);
  p.specks(0, 0, S, S, 60, 0.6, 1.2, shade(l.top, 0.82f));
  p.specks(0, 0, S, S, 30, 0.6, 1.0, shade(l.top, 1.12f));
  // One ripple more than the variant, 16 px apart: variant 3 has them at y = 12, 28, 44 and 60,
  // each sinking 4 px to the right.
  for (int i = 0; i < l.variant + 1; ++i) {
    double y = 12 + i * 16;
    p.line(6, y, 68, y + 4, 2, shade(l.top, 0.88f));
  }
  p.bevel();
}

void deep(Painter& p, const Look& l) {
  // The soil colour comes from `top` here, unlike in surface(), where it is `body`.
  soil(p, l.top);
  p.specks(0, 0, S, S, 22, 1.5, 3.5, rgb(140, 132, 120));
  p.specks(0, 0, S, S, 16, 1.0, 2.0, shade(l.top, 0.6f));
  p.bevel();
}

void stone(Painter& p, const Look& l) {
  p.textured(0, 0, S, S, l.top, 0.22, 0.09);
  p.line(10, 20, 28, 30, 1.5, shade(l.top, 0.7f));
  p.line(40, 50, 62, 44, 1.5, shade(l.top, 0.7f));
  p.bevel();
}

void ore(Painter& p, const Look& l) {
  // The host rock is the same grey as the plain stone tile, so only the nodules, coloured by
  // `body`, tell the ores apart. That is why the ore rows of ART leave `top` empty.
  stone(p, {STONE_GREY, {}, 0});
  for (int i = 0; i < 6; ++i) {
    double cx = 10 + p.rng().randf() * 54, cy = 10 + p.rng().randf() * 54;
    // Rim, body and glint: each disc is smaller and sits further up and left, so they must go from
    // largest to smallest.
    p.disc(cx, cy, 5, shade(l.body, 0.7f));
    p.disc(cx - 1, cy - 1, 3.5, l.body);
    p.disc(cx - 2, cy - 2, 1.2, shade(l.body, 1.4f));
  }
}

void cave_wall(Painter& p, const Look& l) {
  stone(p, l);
  // Darkening the finished stone pixel by pixel takes the cracks and the bevel down with it, so
  // the wall keeps the stone's pattern but reads as background.
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) p.image().set(x, y, shade(p.image().get(x, y), 0.6f));
}

void log(Painter& p, const Look& l) {
  p.textured(0, 0, S, S, l.top, 0.1, 0.3);
  // The step depends on x, which keeps the grain from looking ruled: the lines fall at 4, 14, 25,
  // 35, 46 and so on, with gaps of 10 and 11.
  for (int x = 4; x < S; x += 9 + (x % 3)) p.rect(x, 0, 2, S, shade(l.top, 0.72f));
  p.rect(0, 0, 4, S, shade(l.body, 0.9f));
  p.rect(S - 4, 0, 4, S, shade(l.body, 0.9f));
  p.bevel();
}

void leaves(Painter& p, const Look& l) {
  // Starts from full transparency, so whatever the discs leave bare shows what lies behind the
  // tile.
  p.fill({0, 0, 0, 0});
  for (int i = 0; i < 26; ++i)
    p.disc(6 + p.rng().randf() * 62, 6 + p.rng().randf() * 62, 8 + p.rng().randf() * 6,
           shade(l.top, 0.8f + 0.4f * float(p.rng().randf())));
  // Holes come after all the leaf discs, which could otherwise close them again, and before the
  // berries, which must stay whole.
  for (int i = 0; i < 7; ++i) p.hole(4 + p.rng().randf() * 66, 4 + p.rng().randf() * 66, 2.5 + p.rng().randf() * 2);
  if (l.variant == 1)  // berries
    for (int i = 0; i < 7; ++i) {
      double cx = 10 + p.rng().randf() * 54, cy = 10 + p.rng().randf() * 54;
      p.disc(cx, cy, 5, l.body);
      p.disc(cx - 1.5, cy - 1.5, 1.5, rgb(255, 255, 255, 200));
    }
}

void crafting_table(Painter& p, const Look& l) {
  p.textured(0, 0, S, S, l.top, 0.1, 0.3);
  p.rect(0, 0, S, 18, shade(l.top, 1.25f));
  for (int x = 0; x < S; x += 18) p.rect(x, 0, 2, 18, shade(l.top, 0.7f));
  // This shadow runs over rows 16 to 18 and covers the lower ends of the board seams, so it has to
  // follow them.
  p.rect(0, 16, S, 3, shade(l.top, 0.6f));
  // Saw and hammer on the front.
  p.rect(12, 30, 22, 6, rgb(190, 190, 200));
  p.rect(30, 28, 6, 10, rgb(90, 60, 30));
  p.line(48, 30, 48, 62, 4, rgb(90, 60, 30));
  p.rect(40, 26, 16, 8, rgb(110, 110, 120));
  p.frame(0, 0, S, S, 3, shade(l.top, 0.5f));
}

void oven(Painter& p, const Look& l) {
  p.textured(0, 0, S, S, l.top, 0.15, 0.15);
  for (int y = 12; y < S; y += 14) p.rect(0, y, S, 2, shade(l.top, 0.7f));
  // Dark mouth, orange fire, yellow core: each rectangle lies inside the one before, so another
  // order would hide the flames.
  p.rect(16, 32, 42, 30, rgb(30, 26, 26));
  p.rect(20, 46, 34, 16, rgb(235, 110, 20));
  p.rect(26, 50, 22, 12, rgb(255, 210, 60));
  p.frame(14, 30, 46, 34, 3, rgb(70, 70, 76));
  p.bevel();
}

void cactus(Painter& p, const Look& l) {
  p.fill({0, 0, 0, 0});
  p.textured(12, 0, 50, S, l.top, 0.1, 0.2);
  for (int x = 18; x < 60; x += 10) p.rect(x, 0, 2, S, shade(l.top, 0.7f));
  for (int i = 0; i < 12; ++i) {
    int y = 4 + 6 * i;
    // Spines alternate sides and touch the 50 px body: odd i fills x 8 to 11 on the left, even i x
    // 62 to 65 on the right.
    p.rect(i % 2 ? 8 : 62, y, 4, 1, l.body);
  }
}

void water(Painter& p, const Look& l) {
  p.fill(art::with_alpha(l.top, 0.6f));
  for (int y = 10; y < S; y += 16)
    for (int x = 0; x < S; ++x) {
      // Adding y to the phase keeps the ripples from running in step. The cut-off offset stays
      // within 2 px of the base row.
      int yy = y + int(3 * std::sin(x * 0.3 + y));
      p.image().set(x, yy, art::with_alpha(shade(l.top, 1.5f), 0.6f));
    }
}

void dynamite(Painter& p, const Look& l) {
  p.fill({0, 0, 0, 0});
  for (int i = 0; i < 3; ++i) {
    // The sticks start at x = 10, 29 and 48, which leaves 3 px between them; the band below is
    // drawn later to tie them together.
    int x = 10 + 19 * i;
    p.rect(x, 14, 16, 58, l.top);
    p.rect(x + 2, 14, 4, 58, shade(l.top, 1.3f));
    p.rect(x, 14, 16, 4, shade(l.top, 0.6f));
  }
  p.rect(8, 36, 58, 8, rgb(230, 210, 170));
  p.line(37, 14, 44, 4, 2, rgb(60, 60, 60));
  p.disc(45, 4, 2.5, rgb(255, 200, 40));
}

void concrete(Painter& p, const Look& l) {
  p.textured(0, 0, S, S, l.top, 0.05, 0.4);
  p.frame(0, 0, S, S, 2, shade(l.top, 0.8f));
}

void window_pane(Painter& p, const Look& l) {
  p.fill(art::with_alpha(l.top, 0.75f));
  // The glint goes on before the frame and the bars, so it seems to lie on the glass behind them.
  p.line(14, 50, 30, 20, 4, rgb(255, 255, 255, 140));
  p.frame(0, 0, S, S, 6, l.body);
  p.rect(35, 0, 5, S, l.body);
  p.rect(0, 35, S, 5, l.body);
}

void pole(Painter& p, const Look& l) {
  p.fill({0, 0, 0, 0});
  p.rect(25, 0, 24, S, l.top);
  p.rect(29, 0, 5, S, shade(l.top, 1.3f));
  p.rect(43, 0, 4, S, shade(l.top, 0.7f));
  // The bands stick out 2 px on both sides of the 24 px shaft. The shaft itself fills the full
  // height, so stacked poles join without a gap.
  for (int y = 8; y < S; y += 24) p.rect(23, y, 28, 4, l.body);
}

void sphere_body(Painter& p, const Look& l) {
  p.textured(0, 0, S, S, l.top, 0.12, 0.05);
  p.line(6, 60, 60, 6, 6, shade(l.top, 1.35f));
  p.bevel(0.6f, 1.3f);
}

void stripe(Painter& p, const Look& l) {
  p.fill(l.top);
  for (int y = 0; y < S; y += 12) p.rect(0, y, S, 4, shade(l.top, 0.75f));
  p.bevel();
}

void platform(Painter& p, const Look& l) {
  p.fill({0, 0, 0, 0});
  // Only the top 22 rows are solid plank; below them the tile stays transparent apart from the two
  // braces.
  p.textured(0, 0, S, 22, l.top, 0.1, 0.2);
  p.rect(0, 18, S, 4, shade(l.top, 0.6f));
  p.line(10, 22, 24, 40, 4, l.body);
  p.line(64, 22, 50, 40, 4, l.body);
}

void victory(Painter& p, const Look& l) {
  p.textured(0, 0, S, S, l.top, 0.1, 0.2);
  // A trophy: cup, handles, stem, base.
  p.rect(22, 14, 30, 24, l.body);
  p.disc(37, 36, 15, l.body);
  p.frame(12, 16, 12, 14, 3, l.body);
  p.frame(50, 16, 12, 14, 3, l.body);
  // The stem starts at y = 46, inside the disc that reaches down to 51, and ends inside the base,
  // so no gap shows at either joint.
  p.rect(33, 46, 8, 12, l.body);
  p.rect(24, 56, 26, 8, l.body);
  p.frame(0, 0, S, S, 3, shade(l.top, 0.6f));
}

void lucky(Painter& p, const Look& l) {
  p.textured(0, 0, S, S, l.top, 0.08, 0.2);
  p.frame(0, 0, S, S, 4, shade(l.top, 0.6f));
  // A "?" from strokes.
  p.line(26, 24, 30, 16, 7, l.body);
  // Each stroke starts where the last one ended; move a point in both lines or the sign breaks
  // open.
  p.line(30, 16, 44, 16, 7, l.body);
  p.line(44, 16, 48, 26, 7, l.body);
  p.line(48, 26, 37, 36, 7, l.body);
  p.line(37, 36, 37, 44, 7, l.body);
  p.disc(37, 56, 4.5, l.body);
}

void box(Painter& p, const Look& l) {
  p.textured(0, 0, S, S, l.top, 0.12, 0.15);
  p.rect(0, 22, S, 5, shade(l.top, 0.55f));
  p.frame(0, 0, S, S, 4, shade(l.top, 0.6f));
  // The clasp lies across the lid seam at rows 22 to 26, so it must come after it, and the keyhole
  // after the clasp.
  p.rect(31, 18, 12, 14, l.body);
  p.rect(35, 24, 4, 4, rgb(40, 30, 50));
}

void crystal(Painter& p, const Look& l) {
  p.fill({0, 0, 0, 0});
  struct Shard {
    double x0, y0, x1, y1, w;
  };
  const Shard shards[] = {{37, 72, 37, 10, 14}, {26, 72, 14, 30, 9}, {48, 72, 60, 34, 9}};
  // The middle shard is drawn first, so the side shards overlap its foot. Each gets a lighter
  // streak a third as wide, 2 px to the left.
  for (const auto& s : shards) {
    p.line(s.x0, s.y0, s.x1, s.y1, s.w, l.top);
    p.line(s.x0 - 2, s.y0, s.x1 - 2, s.y1, s.w / 3, shade(l.top, 1.4f));
  }
  p.disc(37, 12, 3, l.body);
}

void vorblite_ore(Painter& p, const Look& l) { ore(p, l); }

void anchor(Painter& p, const Look& l) {
  p.textured(0, 0, S, S, l.top, 0.2, 0.12);
  p.frame(0, 0, S, S, 4, shade(l.top, 1.6f));
  p.disc(37, 30, 12, shade(l.top, 0.5f));
  // Only the full charge, 4, lights the core in `body`; below that it is a lighter tone of the
  // casing.
  p.disc(37, 30, 7, l.variant == 4 ? l.body : shade(l.top, 1.4f));
  // Four pips below the core, lit up to the charge.
  for (int i = 0; i < 4; ++i) {
    int x = 11 + 14 * i;
    p.rect(x, 52, 10, 10, rgb(20, 16, 26));
    // The lit square leaves a 1 px dark rim. With variant 2 the pips at x = 11 and 25 light up and
    // those at 39 and 53 stay dark.
    if (i < l.variant) p.rect(x + 1, 53, 8, 8, l.body);
  }
}

struct CellArt {
  AtlasCoords ac;
  DrawFn draw;
  Look look;
};

// These colours must stay above ART: objects at namespace scope in one file are initialised in the
// order they are defined, and ART copies their values.
const Color GRASS = rgb(94, 170, 58), VORBLE_GRASS = rgb(196, 88, 206), FOREST_GRASS = rgb(44, 120, 70);
const Color SNOW = rgb(240, 244, 250), SAND = rgb(226, 204, 128);
const Color DARK_SOIL = rgb(70, 50, 42), VORBLE_SOIL = rgb(98, 66, 96);
const Color VORBLITE = rgb(150, 70, 220);

// Rows may stand in any order, since place and seed come from `ac`, but each cell needs exactly
// one. A missing row would leave a null `draw`, which draw_tile_atlas() calls unchecked. The
// pictures must match what TILES in tile_set_data.cpp says of the same cell.
const std::array<CellArt, 64> ART{{
    {{0, 0}, surface, {GRASS, SOIL_BROWN, 0}},
    {{1, 0}, surface, {GRASS, SOIL_BROWN, 1}},
    {{2, 0}, surface, {GRASS, SOIL_BROWN, 2}},
    {{3, 0}, surface, {GRASS, SOIL_BROWN, 3}},
    {{4, 0}, soil_band, {GRASS, SOIL_BROWN, 4}},
    {{5, 0}, ore, {{}, rgb(250, 204, 40), 0}},
    {{6, 0}, surface, {VORBLE_GRASS, VORBLE_SOIL, 0}},
    {{7, 0}, victory, {rgb(250, 200, 50), rgb(255, 250, 210), 0}},
    {{0, 1}, deep, {rgb(104, 72, 50), {}, 0}},
    {{1, 1}, cave_wall, {STONE_GREY, {}, 0}},
    {{2, 1}, stone, {STONE_GREY, {}, 0}},
    {{3, 1}, log, {rgb(140, 98, 56), rgb(110, 76, 44), 0}},
    {{4, 1}, leaves, {rgb(64, 150, 50), {}, 0}},
    {{5, 1}, surface, {VORBLE_GRASS, VORBLE_SOIL, 1}},
    {{6, 1}, surface, {VORBLE_GRASS, VORBLE_SOIL, 2}},
    {{7, 1}, lucky, {rgb(250, 214, 40), rgb(120, 70, 10), 0}},
    {{0, 2}, crafting_table, {rgb(170, 120, 70), {}, 0}},
    {{1, 2}, ore, {{}, rgb(214, 160, 110), 0}},
    {{2, 2}, ore, {{}, rgb(24, 24, 26), 0}},
    {{3, 2}, oven, {rgb(110, 110, 116), {}, 0}},
    {{4, 2}, surface, {SNOW, SOIL_BROWN, 0}},
    {{5, 2}, surface, {VORBLE_GRASS, VORBLE_SOIL, 3}},
    {{6, 2}, soil_band, {VORBLE_GRASS, VORBLE_SOIL, 4}},
    {{7, 2}, box, {rgb(110, 60, 160), rgb(230, 200, 90), 0}},
    {{0, 3}, surface, {SNOW, SOIL_BROWN, 1}},
    {{1, 3}, surface, {SNOW, SOIL_BROWN, 2}},
    {{2, 3}, soil_band, {SNOW, SOIL_BROWN, 3}},
    {{3, 3}, log, {rgb(78, 56, 40), rgb(56, 40, 30), 0}},
    {{4, 3}, leaves, {rgb(30, 84, 48), {}, 0}},
    {{5, 3}, log, {rgb(150, 96, 160), rgb(110, 66, 120), 0}},
    {{6, 3}, leaves, {rgb(236, 120, 200), {}, 0}},
    {{7, 3}, anchor, {rgb(40, 30, 56), VORBLITE, 0}},
    {{0, 4}, surface, {FOREST_GRASS, DARK_SOIL, 0}},
    {{1, 4}, surface, {FOREST_GRASS, DARK_SOIL, 1}},
    {{2, 4}, surface, {FOREST_GRASS, DARK_SOIL, 2}},
    {{3, 4}, soil_band, {FOREST_GRASS, DARK_SOIL, 3}},
    {{4, 4}, sand, {SAND, {}, 0}},
    {{5, 4}, log, {rgb(176, 140, 96), rgb(140, 110, 70), 0}},
    {{6, 4}, leaves, {rgb(120, 200, 90), {}, 0}},
    {{7, 4}, anchor, {rgb(40, 30, 56), VORBLITE, 1}},
    {{0, 5}, sand, {SAND, {}, 1}},
    {{1, 5}, sand, {SAND, {}, 2}},
    {{2, 5}, sand, {SAND, {}, 3}},
    {{3, 5}, cactus, {rgb(60, 140, 60), rgb(240, 240, 200), 0}},
    {{4, 5}, water, {rgb(40, 110, 220), {}, 0}},
    {{5, 5}, leaves, {rgb(120, 200, 90), rgb(90, 60, 200), 1}},
    {{6, 5}, concrete, {rgb(50, 90, 200), {}, 0}},
    {{7, 5}, anchor, {rgb(40, 30, 56), VORBLITE, 2}},
    {{0, 6}, dynamite, {rgb(206, 36, 30), {}, 0}},
    {{1, 6}, concrete, {rgb(236, 206, 40), {}, 0}},
    {{2, 6}, concrete, {rgb(130, 60, 180), {}, 0}},
    {{3, 6}, concrete, {rgb(200, 40, 40), {}, 0}},
    {{4, 6}, concrete, {rgb(60, 170, 60), {}, 0}},
    {{5, 6}, concrete, {rgb(120, 80, 50), {}, 0}},
    {{6, 6}, concrete, {rgb(236, 236, 236), {}, 0}},
    {{7, 6}, anchor, {rgb(40, 30, 56), VORBLITE, 3}},
    {{0, 7}, window_pane, {rgb(160, 210, 240), rgb(70, 70, 80), 0}},
    {{1, 7}, pole, {rgb(180, 184, 192), rgb(120, 124, 132), 0}},
    {{2, 7}, sphere_body, {rgb(60, 50, 90), {}, 0}},
    {{3, 7}, stripe, {rgb(57, 255, 20), {}, 0}},
    {{4, 7}, platform, {rgb(150, 150, 160), rgb(100, 100, 110), 0}},
    {{5, 7}, vorblite_ore, {{}, VORBLITE, 0}},
    {{6, 7}, crystal, {rgb(120, 220, 255), rgb(255, 255, 255), 0}},
    {{7, 7}, anchor, {rgb(40, 30, 56), rgb(200, 120, 255), 4}},
}};

}  // namespace

eng::Image draw_tile_atlas() {
  eng::Image atlas(ATLAS_COLUMNS * S, ATLAS_ROWS * S, {0, 0, 0, 0});
  // Hashing the atlas path gives all tiles a common base, so a changed path changes every random
  // detail.
  const uint32_t base_seed = eng::stable_hash(TILE_ATLAS_PATH);
  for (const auto& cell : ART) {
    // A separate image per tile keeps strokes that run past the edge out of the neighbouring
    // cells.
    eng::Image tile(S, S, {0, 0, 0, 0});
    // The hash is widened before the shift so its top bits survive. The cell index, below 64, fits
    // in the 8 bits freed, so no two cells share a seed: {5, 2} adds 2 * 8 + 5 = 21.
    Painter p(tile, (uint64_t(base_seed) << 8) ^ uint64_t(cell.ac.y * ATLAS_COLUMNS + cell.ac.x));
    cell.draw(p, cell.look);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) atlas.set(cell.ac.x * S + x, cell.ac.y * S + y, tile.get(x, y));
  }
  return atlas;
}

eng::Image atlas_tile_image(const eng::Image& atlas, AtlasCoords ac) {
  // A cell outside the atlas, or a picture too small to hold the full grid, gives an empty image.
  // A larger picture passes and is read at the same offsets.
  if (!in_atlas(ac) || atlas.width() < ATLAS_COLUMNS * S || atlas.height() < ATLAS_ROWS * S) return {};
  return atlas.sub_image(ac.x * S, ac.y * S, S, S);
}

}  // namespace world_model
