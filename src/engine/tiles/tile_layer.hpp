// A grid of tiles from one tile set: sparse cell storage, cell <-> position conversion, drawing of the
// visible cells, and which cells collide.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

#include "engine/core/signal.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/tiles/tile_set.hpp"

namespace eng {

class TileLayer : public Entity2D {
 public:
  explicit TileLayer(std::string name = "TileLayer", std::shared_ptr<TileSet> tiles = {});

  const TileSet* tile_set() const { return tile_set_.get(); }
  void set_tile_set(std::shared_ptr<TileSet> tiles);
  // The tile set's tile size; one pixel a cell while the layer has no tile set.
  Vec2i tile_size() const;

  // Source −1 or atlas coordinates (−1, −1) erase the cell. Values that the storage cannot hold
  // (source > 127, coordinates or alternative outside 0 … 255) leave the cell as it was.
  void set_cell(Vec2i c, int source, Vec2i atlas, int alt = 0);
  void erase_cell(Vec2i c);
  // set_cell(top + (0, i), source, atlas[i], 0) for every i, from the top down, looking up each block once.
  void set_column(Vec2i top, int source, std::span<const Vec2i> atlas);
  // A cell as set_cell takes it and the getters give it: source −1 for an empty cell.
  struct CellValue {
    int source = -1;
    Vec2i atlas{-1, -1};
    int alt = -1;
  };
  // set_cell(top + (0, i), cells[i].source, cells[i].atlas, cells[i].alt) for every i, from the top down.
  void set_column(Vec2i top, std::span<const CellValue> cells);
  // The cells top + (0, i) for every i of out, looking up each block once.
  void get_column(Vec2i top, std::span<CellValue> out) const;
  int cell_source(Vec2i c) const;   // −1 for an empty cell
  Vec2i cell_atlas(Vec2i c) const;  // (−1, −1) for an empty cell
  int cell_alt(Vec2i c) const;      // −1 for an empty cell
  size_t used_cell_count() const { return used_cells_; }
  void clear();

  // A cell collides when its tile exists in the tile set, has collision, and its source's layer meets `mask`.
  bool cell_collides(Vec2i c, uint32_t mask = 0xFFFFFFFFu) const;
  // A wall: every cell from `column` rightward, at any row and whatever it holds, collides on `layer`.
  void set_wall_from_column(int column, uint32_t layer) {
    wall_column_ = column;
    wall_layer_ = layer;
  }

  // Cells are floor(local / tile size) per axis: a border belongs to the cell right of or below it.
  Vec2i local_to_cell(Vec2 local) const;
  // One axis of local_to_cell: the column of a local x, the row of a local y.
  int local_to_column(double local_x) const;
  int local_to_row(double local_y) const;
  Vec2 cell_to_local(Vec2i c) const;  // the cell's centre
  Vec2i world_to_cell(Vec2 world) const;  // through the layer's global position and scale
  Vec2 cell_to_world(Vec2i c) const;
  Rect2 cell_rect_world(Vec2i c) const;
  // The same with the layer's global transform already taken (a sweep asks for many cells).
  Rect2 cell_rect_world(Vec2i c, const GlobalTransform& t) const;
  // The cells whose boxes meet the (world) rectangle's interior, as a cell rectangle (may be empty).
  Rect2i cells_touching_world(Rect2 world) const;

  // Bumped by every change of a cell, so caches (physics, minimaps) can tell the layer changed.
  uint64_t revision() const { return revision_; }
  Signal<Vec2i> cell_changed;

  // Drawing: the renderer (or the camera's owner) sets `view_provider` to report the visible rectangle in the
  // coordinates of the layer's screen layer (the same as global_position). Only cells inside it are drawn, one
  // texture command per tile, at a cost of the smaller of the cells in view and the cells loaded. Without a
  // provider every used cell is drawn.
  std::function<std::optional<Rect2>()> view_provider;
  void draw(DrawList& out) override;
  // Draws the cells that meet `local_view` (in this layer's local coordinates), row by row.
  void draw_cells(DrawList& out, Rect2 local_view) const;

  void enter_tree() override;
  void exit_tree() override;

 private:
  static constexpr int BLOCK_SHIFT = 5;
  static constexpr int BLOCK = 1 << BLOCK_SHIFT;  // cells per block side
  struct Cell {
    int8_t source = -1;
    uint8_t ax = 0, ay = 0, alt = 0;
  };
  static_assert(sizeof(Cell) == 4);
  struct Block {
    std::array<Cell, BLOCK * BLOCK> cells;
    int used = 0;
  };
  static Vec2i block_of(Vec2i c);
  static int index_in_block(Vec2i c);
  const Cell* find_cell(Vec2i c) const;
  // set_cell(top + (0, i), value(i)) for i in 0 … n − 1, keeping the block of the cell before while it holds the next.
  template <class ValueAt>
  void write_column(Vec2i top, size_t n, ValueAt value);
  void emit_cell(DrawList& out, Vec2i c, const Cell& cell) const;
  // The cells x0 … x1, y0 … y1 (inclusive, inside the int range), loaded block by loaded block.
  void draw_cell_range(DrawList& out, int64_t x0, int64_t x1, int64_t y0, int64_t y1) const;
  // The block's cells that lie in x0 … x1, y0 … y1, row by row.
  void draw_block_cells(DrawList& out, Vec2i key, const Block& block, int64_t x0, int64_t x1, int64_t y0,
                        int64_t y1) const;
  void changed(Vec2i c);

  std::shared_ptr<TileSet> tile_set_;
  std::unordered_map<Vec2i, Block, Vec2iHash> blocks_;
  // The block the last lookup found: neighbouring cells are asked in runs (motions, rays, probes). Blocks
  // stay where they are while others come and go; the one remembered is forgotten when it is erased.
  mutable Vec2i last_block_key_;
  mutable const Block* last_block_ = nullptr;
  size_t used_cells_ = 0;
  uint64_t revision_ = 0;
  int wall_column_ = 0;
  uint32_t wall_layer_ = 0;  // none
};

}  // namespace eng
