// Cell fingerprints in a fixed order.
#include "game/world_model/chunk_digest.hpp"

#include "engine/tiles/tile_layer.hpp"

namespace world_model {

namespace {
constexpr uint64_t FNV_OFFSET = 14695981039346656037ull, FNV_PRIME = 1099511628211ull;
// The xor must come before the multiplication, as FNV-1a demands; the product wraps modulo 2^64.
void mix(uint64_t& h, uint8_t b) { h = (h ^ b) * FNV_PRIME; }
// Goes from the low byte up by shifting, so the result does not depend on the machine's byte
// order.
void mix_int(uint64_t& h, int v) {
  for (int i = 0; i < 4; ++i) mix(h, uint8_t(uint32_t(v) >> (8 * i)));
}
}  // namespace

uint64_t cells_digest(const eng::TileLayer& layer, eng::Rect2i rect) {
  uint64_t h = FNV_OFFSET;
  for (int v : {rect.position.x, rect.position.y, rect.size.x, rect.size.y}) mix_int(h, v);
  for (int x = rect.position.x; x < rect.end().x; ++x)
    for (int y = rect.position.y; y < rect.end().y; ++y) {
      const int src = layer.cell_source({x, y});
      if (src < 0) {
        for (int i = 0; i < 4; ++i) mix(h, 0xFF);
        continue;
      }
      const eng::Vec2i ac = layer.cell_atlas({x, y});
      // Mixes just the low byte of each value, so a filled cell adds four bytes, as an empty one
      // does.
      for (int v : {src, ac.x, ac.y, layer.cell_alt({x, y})}) mix(h, uint8_t(v));
    }
  return h;
}

}  // namespace world_model
