// Sparse cell storage in 32 × 32 blocks, conversions through the layer's transform, and visible-cell drawing.
#include "engine/tiles/tile_layer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/physics/physics_queries.hpp"

namespace eng {

namespace {
// Positions far outside the int range of cells (a hostile value, a huge zoom) land on its ends.
int64_t clamp_to_int(double v) {
  if (std::isnan(v)) return 0;
  return int64_t(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}
int floor_to_int(double v) { return int(clamp_to_int(std::floor(v))); }
}  // namespace

TileLayer::TileLayer(std::string name, std::shared_ptr<TileSet> tiles)
    : Entity2D(std::move(name)), tile_set_(std::move(tiles)) {}

void TileLayer::set_tile_set(std::shared_ptr<TileSet> tiles) {
  tile_set_ = std::move(tiles);
  ++revision_;
}

Vec2i TileLayer::tile_size() const {
  return tile_set_ ? tile_set_->tile_size() : Vec2i{1, 1};
}

// BLOCK is a power of two: an arithmetic shift is the floor division and the low bits the remainder, for
// negative cells as well.
Vec2i TileLayer::block_of(Vec2i c) { return {c.x >> BLOCK_SHIFT, c.y >> BLOCK_SHIFT}; }

int TileLayer::index_in_block(Vec2i c) { return (c.y & (BLOCK - 1)) * BLOCK + (c.x & (BLOCK - 1)); }

const TileLayer::Cell* TileLayer::find_cell(Vec2i c) const {
  const Vec2i key = block_of(c);
  if (!last_block_ || last_block_key_ != key) {
    auto it = blocks_.find(key);
    if (it == blocks_.end()) return nullptr;
    last_block_key_ = key;
    last_block_ = &it->second;
  }
  const Cell& cell = last_block_->cells[size_t(index_in_block(c))];
  return cell.source < 0 ? nullptr : &cell;
}

void TileLayer::set_cell(Vec2i c, int source, Vec2i atlas, int alt) {
  if (source < 0 || atlas == Vec2i{-1, -1}) {
    erase_cell(c);
    return;
  }
  auto fits_byte = [](int v) { return v >= 0 && v <= 255; };
  if (source > 127 || !fits_byte(atlas.x) || !fits_byte(atlas.y) || !fits_byte(alt)) return;
  Block& block = blocks_[block_of(c)];
  Cell& cell = block.cells[size_t(index_in_block(c))];
  if (cell.source < 0) {
    ++block.used;
    ++used_cells_;
  }
  cell = {int8_t(source), uint8_t(atlas.x), uint8_t(atlas.y), uint8_t(alt)};
  changed(c);
}

template <class ValueAt>
void TileLayer::write_column(Vec2i top, size_t n, ValueAt value) {
  auto fits_byte = [](int v) { return v >= 0 && v <= 255; };
  // With nobody listening, no one can look at the layer until the column is written, so the counts are kept
  // here and added once a block is left: the cell writes would otherwise make the compiler store them every cell.
  const bool heard = !cell_changed.empty();
  Block* block = nullptr;  // the block of the cell before, while it holds the next as well
  int block_y = 0, filled = 0;  // filled: cells of `block` that were empty, not yet counted
  uint64_t changes = 0;         // changes not yet counted in the revision
  auto count_block = [&] {
    if (block) block->used += filled;
    used_cells_ += size_t(filled);
    filled = 0;
  };
  for (size_t i = 0; i < n; ++i) {
    const Vec2i c{top.x, top.y + int(i)};
    const CellValue v = value(i);
    if (v.source < 0 || v.atlas == Vec2i{-1, -1}) {
      count_block();
      erase_cell(c);
      block = nullptr;  // erasing may remove the block
      continue;
    }
    if (v.source > 127 || !fits_byte(v.atlas.x) || !fits_byte(v.atlas.y) || !fits_byte(v.alt)) continue;
    if (!block || block_of(c).y != block_y) {
      count_block();
      block_y = block_of(c).y;
      block = &blocks_[block_of(c)];
    }
    Cell& cell = block->cells[size_t(index_in_block(c))];
    filled += cell.source < 0 ? 1 : 0;
    cell = {int8_t(v.source), uint8_t(v.atlas.x), uint8_t(v.atlas.y), uint8_t(v.alt)};
    if (heard) {
      count_block();
      changed(c);
    } else {
      ++changes;
    }
  }
  count_block();
  revision_ += changes;
}

void TileLayer::set_column(Vec2i top, int source, std::span<const Vec2i> atlas) {
  write_column(top, atlas.size(), [&](size_t i) { return CellValue{source, atlas[i], 0}; });
}

void TileLayer::set_column(Vec2i top, std::span<const CellValue> cells) {
  write_column(top, cells.size(), [&](size_t i) { return cells[i]; });
}

void TileLayer::get_column(Vec2i top, std::span<CellValue> out) const {
  const Block* block = nullptr;  // the block of the cell before, or null when it has none
  int block_y = 0;
  bool looked = false;
  for (size_t i = 0; i < out.size(); ++i) {
    const Vec2i c{top.x, top.y + int(i)};
    if (!looked || block_of(c).y != block_y) {
      block_y = block_of(c).y;
      auto it = blocks_.find(block_of(c));
      block = it == blocks_.end() ? nullptr : &it->second;
      looked = true;
    }
    const Cell* cell = block ? &block->cells[size_t(index_in_block(c))] : nullptr;
    out[i] = cell && cell->source >= 0 ? CellValue{cell->source, {cell->ax, cell->ay}, cell->alt} : CellValue{};
  }
}

void TileLayer::erase_cell(Vec2i c) {
  auto it = blocks_.find(block_of(c));
  if (it == blocks_.end()) return;
  Cell& cell = it->second.cells[size_t(index_in_block(c))];
  if (cell.source < 0) return;
  cell = Cell{};
  --used_cells_;
  if (--it->second.used == 0) {
    if (last_block_ == &it->second) last_block_ = nullptr;
    blocks_.erase(it);
  }
  changed(c);
}

void TileLayer::clear() {
  last_block_ = nullptr;
  blocks_.clear();
  used_cells_ = 0;
  ++revision_;
}

void TileLayer::changed(Vec2i c) {
  ++revision_;
  cell_changed.emit(c);
}

int TileLayer::cell_source(Vec2i c) const {
  const Cell* cell = find_cell(c);
  return cell ? cell->source : -1;
}

Vec2i TileLayer::cell_atlas(Vec2i c) const {
  const Cell* cell = find_cell(c);
  return cell ? Vec2i{cell->ax, cell->ay} : Vec2i{-1, -1};
}

int TileLayer::cell_alt(Vec2i c) const {
  const Cell* cell = find_cell(c);
  return cell ? cell->alt : -1;
}

bool TileLayer::cell_collides(Vec2i c, uint32_t mask) const {
  if ((wall_layer_ & mask) != 0 && c.x >= wall_column_) return true;
  if (!tile_set_) return false;
  const Cell* cell = find_cell(c);
  if (!cell) return false;
  const AtlasSource* src = tile_set_->atlas(cell->source);
  return src && (src->collision_layer & mask) != 0 && src->collides({cell->ax, cell->ay}, cell->alt);
}

Vec2i TileLayer::local_to_cell(Vec2 local) const {
  Vec2i ts = tile_size();
  return {floor_to_int(local.x / ts.x), floor_to_int(local.y / ts.y)};
}

int TileLayer::local_to_column(double local_x) const { return floor_to_int(local_x / tile_size().x); }

int TileLayer::local_to_row(double local_y) const { return floor_to_int(local_y / tile_size().y); }

Vec2 TileLayer::cell_to_local(Vec2i c) const {
  Vec2i ts = tile_size();
  return {double(c.x) * ts.x + ts.x * 0.5, double(c.y) * ts.y + ts.y * 0.5};
}

Vec2i TileLayer::world_to_cell(Vec2 world) const {
  const GlobalTransform t = global_transform();
  const Vec2 gs = t.scale;
  Vec2 d = world - t.position;
  return local_to_cell({gs.x != 0 ? d.x / gs.x : 0, gs.y != 0 ? d.y / gs.y : 0});
}

Vec2 TileLayer::cell_to_world(Vec2i c) const {
  const GlobalTransform t = global_transform();
  return t.position + cell_to_local(c) * t.scale;
}

Rect2 TileLayer::cell_rect_world(Vec2i c) const {
  return cell_rect_world(c, global_transform());
}

Rect2 TileLayer::cell_rect_world(Vec2i c, const GlobalTransform& t) const {
  Vec2i ts = tile_size();
  Vec2 local{double(c.x) * ts.x, double(c.y) * ts.y};
  return {t.position + local * t.scale, ts.to_vec2() * t.scale};
}

Rect2i TileLayer::cells_touching_world(Rect2 world) const {
  const GlobalTransform t = global_transform();
  const Vec2 gs = t.scale, gp = t.position;
  if (gs.x <= 0 || gs.y <= 0 || world.size.x < 0 || world.size.y < 0) return {};
  Vec2i ts = tile_size();
  Vec2 a = world.position - gp;
  Vec2 b = world.end() - gp;
  double x0 = a.x / (gs.x * ts.x), x1 = b.x / (gs.x * ts.x);
  double y0 = a.y / (gs.y * ts.y), y1 = b.y / (gs.y * ts.y);
  // Interiors only: a rectangle that ends exactly on a border does not reach the next cell.
  int64_t cx0 = clamp_to_int(std::floor(x0)), cy0 = clamp_to_int(std::floor(y0));
  int64_t cx1 = clamp_to_int(std::ceil(x1) - 1), cy1 = clamp_to_int(std::ceil(y1) - 1);
  if (world.size.x == 0) cx1 = cx0;
  if (world.size.y == 0) cy1 = cy0;
  if (cx1 < cx0 || cy1 < cy0) return {};
  // A rectangle wider than the int range of cells is cut at its end rather than wrapping round.
  constexpr int64_t MAX = std::numeric_limits<int>::max();
  return {int(cx0), int(cy0), int(std::min(cx1 - cx0 + 1, MAX)), int(std::min(cy1 - cy0 + 1, MAX))};
}

void TileLayer::emit_cell(DrawList& out, Vec2i c, const Cell& cell) const {
  const AtlasSource* src = tile_set_ ? tile_set_->atlas(cell.source) : nullptr;
  if (!src || !src->texture || !src->has_tile({cell.ax, cell.ay}, cell.alt)) return;
  Vec2i ts = tile_size();
  out.texture(src->texture, Rect2(double(c.x) * ts.x, double(c.y) * ts.y, ts.x, ts.y), src->region({cell.ax, cell.ay}));
}

namespace {
// A cell or block range as 64-bit bounds, so that no step of a walk near the int range's ends can overflow.
struct Span {
  int64_t lo = 0, hi = -1;  // inclusive; empty when hi < lo
  int64_t count() const { return hi < lo ? 0 : hi - lo + 1; }
};

// The cells whose boxes meet [from, to) along one axis of a view, clipped to the int range.
Span cells_meeting(double from, double to, int tile_px) {
  if (!(to > from)) return {};
  return {clamp_to_int(std::floor(from / tile_px)), clamp_to_int(std::ceil(to / tile_px) - 1)};
}

int64_t floor_div64(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
}  // namespace

void TileLayer::draw_block_cells(DrawList& out, Vec2i key, const Block& block, int64_t x0, int64_t x1, int64_t y0,
                                 int64_t y1) const {
  // Everything in 64 bits: a block at the int range's end has its last column at INT_MAX.
  const int64_t bx0 = int64_t(key.x) * BLOCK, by0 = int64_t(key.y) * BLOCK;
  const int64_t x_lo = std::max(x0, bx0), x_hi = std::min(x1, bx0 + BLOCK - 1);
  const int64_t y_lo = std::max(y0, by0), y_hi = std::min(y1, by0 + BLOCK - 1);
  for (int64_t y = y_lo; y <= y_hi; ++y)
    for (int64_t x = x_lo; x <= x_hi; ++x) {
      const Cell& cell = block.cells[size_t((y - by0) * BLOCK + (x - bx0))];
      if (cell.source >= 0) emit_cell(out, {int(x), int(y)}, cell);
    }
}

void TileLayer::draw_cells(DrawList& out, Rect2 local_view) const {
  if (blocks_.empty() || !(local_view.size.x > 0) || !(local_view.size.y > 0)) return;
  const Vec2i ts = tile_size();
  const Span xs = cells_meeting(local_view.position.x, local_view.position.x + local_view.size.x, ts.x);
  const Span ys = cells_meeting(local_view.position.y, local_view.position.y + local_view.size.y, ts.y);
  draw_cell_range(out, xs.lo, xs.hi, ys.lo, ys.hi);
}

void TileLayer::draw_cell_range(DrawList& out, int64_t x0, int64_t x1, int64_t y0, int64_t y1) const {
  const Span xs{x0, x1}, ys{y0, y1};
  if (blocks_.empty() || xs.count() == 0 || ys.count() == 0) return;
  const Span bxs{floor_div64(xs.lo, BLOCK), floor_div64(xs.hi, BLOCK)};
  const Span bys{floor_div64(ys.lo, BLOCK), floor_div64(ys.hi, BLOCK)};
  // A view wider than what is loaded walks the loaded blocks instead of the view's: the cost is the smaller
  // of the two, never the distance between far-apart blocks.
  if (double(bxs.count()) * double(bys.count()) > double(blocks_.size())) {
    std::vector<std::pair<Vec2i, const Block*>> shown;
    for (const auto& [key, block] : blocks_)
      if (key.x >= bxs.lo && key.x <= bxs.hi && key.y >= bys.lo && key.y <= bys.hi) shown.emplace_back(key, &block);
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
      return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
    });
    for (const auto& [key, block] : shown) draw_block_cells(out, key, *block, x0, x1, y0, y1);
    return;
  }
  for (int64_t by = bys.lo; by <= bys.hi; ++by)
    for (int64_t bx = bxs.lo; bx <= bxs.hi; ++bx) {
      auto it = blocks_.find({int(bx), int(by)});
      if (it != blocks_.end()) draw_block_cells(out, it->first, it->second, x0, x1, y0, y1);
    }
}

void TileLayer::draw(DrawList& out) {
  std::optional<Rect2> view = view_provider ? view_provider() : std::nullopt;
  if (!view) {
    // Every used cell, block by block: what is loaded, however far apart.
    constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    draw_cell_range(out, lo, hi, lo, hi);
    return;
  }
  Vec2 gs = global_scale();
  if (gs.x <= 0 || gs.y <= 0) return;
  Vec2 gp = global_position();
  Vec2 inv{1 / gs.x, 1 / gs.y};
  draw_cells(out, Rect2((view->position - gp) * inv, view->size * inv));
}

void TileLayer::enter_tree() { ctx().physics().add_layer(this); }
void TileLayer::exit_tree() { ctx().physics().remove(this); }

}  // namespace eng
