// Writes a picture of generated terrain for two seeds and a span of chunks, and prints one
// fingerprint per chunk: a way to look at the world generator and to compare runs.
//   world_map <world_seed> <appearance_seed> <first_chunk> <last_chunk> [out.png] [pixels_per_cell]
#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/png.hpp"
#include "game/assembly/world.hpp"
#include "game/world_model/art.hpp"
#include "game/world_model/chunk_digest.hpp"

namespace wm = world_model;

namespace {

// The most common colour of a tile's opaque pixels in rows y0 … y1 - 1, counted in
// 4-bit-per-channel bins; with `unlike`, the most common one that clearly differs from it.
eng::Color dominant_colour(const eng::Image& tile, int y0 = 0, int y1 = 1 << 30,
                           std::optional<eng::Color> unlike = std::nullopt) {
  std::map<uint32_t, std::array<double, 4>> bins;  // bin -> count, r, g, b sums
  for (int y = y0; y < std::min(y1, tile.height()); ++y)
    for (int x = 0; x < tile.width(); ++x) {
      eng::Color c = tile.get(x, y);
      if (c.a < 0.5f) continue;
      uint32_t key = uint32_t(c.r8() >> 4) << 8 | uint32_t(c.g8() >> 4) << 4 | uint32_t(c.b8() >> 4);
      auto& b = bins[key];
      b[0] += 1;
      b[1] += c.r;
      b[2] += c.g;
      b[3] += c.b;
    }
  eng::Color best{0, 0, 0, 0};
  double best_n = 0;
  for (const auto& [key, b] : bins) {
    const eng::Color c{float(b[1] / b[0]), float(b[2] / b[0]), float(b[3] / b[0]), 1};
    if (unlike && std::fabs(c.r - unlike->r) + std::fabs(c.g - unlike->g) + std::fabs(c.b - unlike->b) < 0.4f) continue;
    if (b[0] > best_n) {
      best_n = b[0];
      best = c;
    }
  }
  return best;
}

bool parse_int(const char* s, long long& out) {
  char* end = nullptr;
  out = std::strtoll(s, &end, 10);
  return end && *end == '\0' && end != s;
}

}  // namespace

int main(int argc, char** argv) {
  long long ws = 0, as = 0, first = 0, last = 0, scale = 2;
  if (argc < 5 || !parse_int(argv[1], ws) || !parse_int(argv[2], as) || !parse_int(argv[3], first) ||
      !parse_int(argv[4], last) || (argc > 6 && !parse_int(argv[6], scale)) || first > last || last - first > 4096 ||
      scale < 1 || scale > 16) {
    std::fprintf(stderr, "usage: world_map <world_seed> <appearance_seed> <first_chunk> <last_chunk> [out.png] "
                         "[pixels_per_cell 1..16]\n");
    return 2;
  }
  game::World world;
  world.terrain.state().max_right_chunks = int(std::max(last + 1, 1ll));
  world.terrain._apply_world_seeds_and_init(ws, as);
  for (long long cx = first; cx <= last; ++cx)
    if (!world.terrain.state().chunks.contains({int(cx), 0})) world.terrain._generate_chunk({int(cx), 0});

  int top = 1 << 30, bottom = -(1 << 30);
  for (long long cx = first; cx <= last; ++cx) {
    const eng::Rect2i r = world.terrain.state().chunk_rects.at({int(cx), 0});
    top = std::min(top, r.position.y);
    bottom = std::max(bottom, r.end().y - 1);
    std::printf("chunk %lld %s %016" PRIx64 "\n", cx, wm::biome_name(world.terrain._biome_for_chunk({int(cx), 0})),
                wm::cells_digest(*world.ground, r));
  }
  // How often each tile occurs in the span, as a check on the terrain's character.
  std::map<std::string, long> counts;
  long total = 0;
  for (long long cx = first; cx <= last; ++cx) {
    const eng::Rect2i r = world.terrain.state().chunk_rects.at({int(cx), 0});
    for (int x = r.position.x; x < r.end().x; ++x)
      for (int y = r.position.y; y < r.end().y; ++y)
        if (world.ground->cell_source({x, y}) >= 0) {
          ++counts[std::string(wm::tile_def(world.ground->cell_atlas({x, y}))->name)];
          ++total;
        }
  }
  std::printf("tiles");
  for (const auto& [name, n] : counts) std::printf(" %s=%.2f%%", name.c_str(), 100.0 * double(n) / double(total));
  std::printf("\n");
  if (argc <= 5) return 0;

  const eng::Image atlas = wm::draw_tile_atlas();
  std::array<eng::Color, wm::ATLAS_COLUMNS * wm::ATLAS_ROWS> colours{};
  for (int i = 0; i < wm::ATLAS_COLUMNS * wm::ATLAS_ROWS; ++i)
    colours[size_t(i)] = dominant_colour(wm::atlas_tile_image(atlas, {i % wm::ATLAS_COLUMNS, i / wm::ATLAS_COLUMNS}));
  // Surface tiles show their top band (grass, snow) and ores their specks, not the soil or
  // stone behind them.
  auto tile_at = [&](wm::AtlasCoords ac) -> eng::Color& { return colours[size_t(ac.y * wm::ATLAS_COLUMNS + ac.x)]; };
  for (auto list : {std::span<const wm::AtlasCoords>(wm::T_SURFACE_VARIANTS), std::span<const wm::AtlasCoords>(wm::T_SURFACE_VARIANTS_SNOW),
                    std::span<const wm::AtlasCoords>(wm::T_SURFACE_VARIANTS_DARK), std::span<const wm::AtlasCoords>(wm::T_SURFACE_VARIANTS_VORBLE)})
    for (size_t i = 0; i + 1 < list.size(); ++i) tile_at(list[i]) = dominant_colour(wm::atlas_tile_image(atlas, list[i]), 0, 10);
  for (wm::AtlasCoords ore : {wm::T_COALSTONE, wm::T_IRONSTONE, wm::T_GOLDSTONE, wm::T_VORBLITESTONE})
    tile_at(ore) = dominant_colour(wm::atlas_tile_image(atlas, ore), 0, 1 << 30, tile_at(wm::T_STONE));
  top -= 8;  // a little sky above the highest surface
  const int w = int((last - first + 1) * wm::CHUNK_SIZE), h = bottom - top + 1;
  const int k = int(scale);
  eng::Image img(w * k, h * k, eng::Color::rgb8(150, 200, 240));
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      const eng::Vec2i cell{int(first * wm::CHUNK_SIZE) + x, top + y};
      if (world.ground->cell_source(cell) < 0) continue;
      const eng::Vec2i ac = world.ground->cell_atlas(cell);
      img.fill_rect(x * k, y * k, k, k, colours[size_t(ac.y * wm::ATLAS_COLUMNS + ac.x)]);
    }
  if (!eng::save_png(img, argv[5])) {
    std::fprintf(stderr, "could not write %s\n", argv[5]);
    return 1;
  }
  return 0;
}
