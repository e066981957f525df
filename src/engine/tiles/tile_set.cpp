// Tile set look-ups: regions, existence and collision flags.
#include "engine/tiles/tile_set.hpp"

#include <algorithm>

namespace eng {

// Answers whether a tile exists and collides, and where it lies in its texture, from arrays sized
// for the largest grid. The existence and collision calls check coordinates against the source's
// own grid before they index; the tile set picks the source by id and answers false for an id out
// of range.
AtlasSource::AtlasSource(std::shared_ptr<Texture> tex, Vec2i grid, Vec2i tile_size)
    : texture(std::move(tex)),
      grid_(std::clamp(grid.x, 0, MAX_GRID), std::clamp(grid.y, 0, MAX_GRID)),
      tile_size_(tile_size) {
  alt_count_.fill(1);
}

Rect2i AtlasSource::region(Vec2i ac) const {
  return {ac.x * tile_size_.x, ac.y * tile_size_.y, tile_size_.x, tile_size_.y};
}

bool AtlasSource::has_tile(Vec2i ac, int alt) const {
  // The row stride is MAX_GRID, not the grid's width, so (3, 2) is entry 35 in an 8×8 grid too.
  return in_grid(ac) && alt >= 0 && alt < alt_count_[size_t(ac.y * MAX_GRID + ac.x)];
}

void AtlasSource::set_alternative_count(Vec2i ac, int count) {
  if (in_grid(ac)) alt_count_[size_t(ac.y * MAX_GRID + ac.x)] = uint8_t(std::clamp(count, 0, MAX_ALTERNATIVES));
}

bool AtlasSource::collides(Vec2i ac, int alt) const {
  return has_tile(ac, alt) && !no_collision_.test(size_t(index(ac, alt)));
}

void AtlasSource::set_collides(Vec2i ac, int alt, bool on) {
  if (!in_grid(ac) || alt < 0 || alt >= MAX_ALTERNATIVES) return;
  // The bit stands for no collision, so a cleared bitset means every tile collides.
  no_collision_.set(size_t(index(ac, alt)), !on);
}

int TileSet::add_atlas(std::shared_ptr<Texture> texture, Vec2i grid) {
  sources_.emplace_back(std::move(texture), grid, tile_size_);
  return int(sources_.size()) - 1;
}

const AtlasSource* TileSet::atlas(int source) const {
  // Points into the vector, so a later add_atlas can invalidate it.
  return source >= 0 && source < int(sources_.size()) ? &sources_[size_t(source)] : nullptr;
}

AtlasSource* TileSet::atlas(int source) {
  return source >= 0 && source < int(sources_.size()) ? &sources_[size_t(source)] : nullptr;
}

bool TileSet::has_tile(int source, Vec2i ac, int alt) const {
  const AtlasSource* s = atlas(source);
  return s && s->has_tile(ac, alt);
}

bool TileSet::collides(int source, Vec2i ac, int alt) const {
  const AtlasSource* s = atlas(source);
  return s && s->collides(ac, alt);
}

}  // namespace eng
