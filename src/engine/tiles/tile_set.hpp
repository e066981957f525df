// The tile set: tile size, atlas sources with their texture, per-tile regions, and which tiles collide.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/render/texture.hpp"

namespace eng {

// One atlas image cut into a grid of equal tiles. Every tile exists with alternative 0 unless told otherwise.
class AtlasSource {
 public:
  static constexpr int MAX_GRID = 16;          // atlas coordinates are stored in one byte each; 16 is plenty
  static constexpr int MAX_ALTERNATIVES = 16;  // alternatives per tile (the game uses 0 … 14)

  AtlasSource(std::shared_ptr<Texture> texture, Vec2i grid, Vec2i tile_size);

  std::shared_ptr<Texture> texture;
  uint32_t collision_layer = 1;  // terrain sits on bit 0

  Vec2i grid() const { return grid_; }
  Rect2i region(Vec2i ac) const;  // texture region of a tile
  bool has_tile(Vec2i ac, int alt = 0) const;
  void set_alternative_count(Vec2i ac, int count);
  // A tile collides as a whole-cell box; the default is that every tile collides.
  bool collides(Vec2i ac, int alt = 0) const;
  void set_collides(Vec2i ac, int alt, bool on);

 private:
  static int index(Vec2i ac, int alt) { return (ac.y * MAX_GRID + ac.x) * MAX_ALTERNATIVES + alt; }
  bool in_grid(Vec2i ac) const { return ac.x >= 0 && ac.y >= 0 && ac.x < grid_.x && ac.y < grid_.y; }

  Vec2i grid_;
  Vec2i tile_size_;
  std::array<uint8_t, MAX_GRID * MAX_GRID> alt_count_{};
  std::bitset<MAX_GRID * MAX_GRID * MAX_ALTERNATIVES> no_collision_;
};

class TileSet {
 public:
  // The size of a tile in pixels: the game decides it.
  explicit TileSet(Vec2i tile_size) : tile_size_(tile_size) {}
  Vec2i tile_size() const { return tile_size_; }

  // Adds a source and returns its id (0 for the first). The game uses only source 0, an 8×8 grid.
  int add_atlas(std::shared_ptr<Texture> texture, Vec2i grid = {8, 8});
  const AtlasSource* atlas(int source) const;
  AtlasSource* atlas(int source);
  int source_count() const { return int(sources_.size()); }

  bool has_tile(int source, Vec2i ac, int alt = 0) const;
  // False for an unknown tile: only tiles that exist have a collision box.
  bool collides(int source, Vec2i ac, int alt = 0) const;

 private:
  Vec2i tile_size_;
  std::vector<AtlasSource> sources_;
};

}  // namespace eng
