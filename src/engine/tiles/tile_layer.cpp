// Sparse cell storage in 32 × 32 blocks, conversions through the layer's transform, and visible-cell drawing.
#include "engine/tiles/tile_layer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/physics/physics_queries.hpp"

namespace eng {

namespace {
int floor_div(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
int floor_to_int(double v) { return int(std::floor(v)); }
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

Vec2i TileLayer::block_of(Vec2i c) { return {floor_div(c.x, BLOCK), floor_div(c.y, BLOCK)}; }

int TileLayer::index_in_block(Vec2i c) {
  int lx = c.x - floor_div(c.x, BLOCK) * BLOCK;
  int ly = c.y - floor_div(c.y, BLOCK) * BLOCK;
  return ly * BLOCK + lx;
}

const TileLayer::Cell* TileLayer::find_cell(Vec2i c) const {
  auto it = blocks_.find(block_of(c));
  if (it == blocks_.end()) return nullptr;
  const Cell& cell = it->second.cells[size_t(index_in_block(c))];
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

void TileLayer::erase_cell(Vec2i c) {
  auto it = blocks_.find(block_of(c));
  if (it == blocks_.end()) return;
  Cell& cell = it->second.cells[size_t(index_in_block(c))];
  if (cell.source < 0) return;
  cell = Cell{};
  --used_cells_;
  if (--it->second.used == 0) blocks_.erase(it);
  changed(c);
}

void TileLayer::clear() {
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

Vec2 TileLayer::cell_to_local(Vec2i c) const {
  Vec2i ts = tile_size();
  return {double(c.x) * ts.x + ts.x * 0.5, double(c.y) * ts.y + ts.y * 0.5};
}

Vec2i TileLayer::world_to_cell(Vec2 world) const {
  Vec2 gs = global_scale();
  Vec2 d = world - global_position();
  return local_to_cell({gs.x != 0 ? d.x / gs.x : 0, gs.y != 0 ? d.y / gs.y : 0});
}

Vec2 TileLayer::cell_to_world(Vec2i c) const { return global_position() + cell_to_local(c) * global_scale(); }

Rect2 TileLayer::cell_rect_world(Vec2i c) const {
  Vec2i ts = tile_size();
  Vec2 gs = global_scale();
  Vec2 local{double(c.x) * ts.x, double(c.y) * ts.y};
  return {global_position() + local * gs, ts.to_vec2() * gs};
}

Rect2i TileLayer::cells_touching_world(Rect2 world) const {
  Vec2 gs = global_scale();
  Vec2 gp = global_position();
  if (gs.x <= 0 || gs.y <= 0 || world.size.x < 0 || world.size.y < 0) return {};
  Vec2i ts = tile_size();
  Vec2 a = world.position - gp;
  Vec2 b = world.end() - gp;
  double x0 = a.x / (gs.x * ts.x), x1 = b.x / (gs.x * ts.x);
  double y0 = a.y / (gs.y * ts.y), y1 = b.y / (gs.y * ts.y);
  // Interiors only: a rectangle that ends exactly on a border does not reach the next cell.
  int cx0 = floor_to_int(x0), cy0 = floor_to_int(y0);
  int cx1 = int(std::ceil(x1)) - 1, cy1 = int(std::ceil(y1)) - 1;
  if (world.size.x == 0) cx1 = cx0;
  if (world.size.y == 0) cy1 = cy0;
  if (cx1 < cx0 || cy1 < cy0) return {};
  return {cx0, cy0, cx1 - cx0 + 1, cy1 - cy0 + 1};
}

void TileLayer::emit_cell(DrawList& out, Vec2i c, const Cell& cell) const {
  const AtlasSource* src = tile_set_ ? tile_set_->atlas(cell.source) : nullptr;
  if (!src || !src->texture || !src->has_tile({cell.ax, cell.ay}, cell.alt)) return;
  Vec2i ts = tile_size();
  out.texture(src->texture, Rect2(double(c.x) * ts.x, double(c.y) * ts.y, ts.x, ts.y), src->region({cell.ax, cell.ay}));
}

void TileLayer::draw_cells(DrawList& out, Rect2 local_view) const {
  if (blocks_.empty() || local_view.size.x <= 0 || local_view.size.y <= 0) return;
  Vec2i ts = tile_size();
  int cx0 = floor_to_int(local_view.position.x / ts.x);
  int cy0 = floor_to_int(local_view.position.y / ts.y);
  int cx1 = int(std::ceil(local_view.end().x / ts.x)) - 1;
  int cy1 = int(std::ceil(local_view.end().y / ts.y)) - 1;
  Vec2i b0 = block_of({cx0, cy0}), b1 = block_of({cx1, cy1});
  // Rows of cells in order; each block's look-up is done once per band of 32 rows.
  for (int by = b0.y; by <= b1.y; ++by) {
    std::vector<const Block*> row;
    for (int bx = b0.x; bx <= b1.x; ++bx) {
      auto it = blocks_.find({bx, by});
      row.push_back(it == blocks_.end() ? nullptr : &it->second);
    }
    int y_lo = std::max(cy0, by * BLOCK), y_hi = std::min(cy1, by * BLOCK + BLOCK - 1);
    for (int y = y_lo; y <= y_hi; ++y)
      for (int bx = b0.x; bx <= b1.x; ++bx) {
        const Block* block = row[size_t(bx - b0.x)];
        if (!block) continue;
        int x_lo = std::max(cx0, bx * BLOCK), x_hi = std::min(cx1, bx * BLOCK + BLOCK - 1);
        for (int x = x_lo; x <= x_hi; ++x) {
          const Cell& cell = block->cells[size_t(index_in_block({x, y}))];
          if (cell.source >= 0) emit_cell(out, {x, y}, cell);
        }
      }
  }
}

void TileLayer::draw(DrawList& out) {
  std::optional<Rect2> view = view_provider ? view_provider() : std::nullopt;
  if (!view) {
    if (blocks_.empty()) return;
    Vec2i lo = blocks_.begin()->first, hi = lo;
    for (const auto& [key, block] : blocks_) {
      lo = {std::min(lo.x, key.x), std::min(lo.y, key.y)};
      hi = {std::max(hi.x, key.x), std::max(hi.y, key.y)};
    }
    Vec2i ts = tile_size();
    Vec2 p0{double(lo.x) * BLOCK * ts.x, double(lo.y) * BLOCK * ts.y};
    Vec2 p1{double(hi.x + 1) * BLOCK * ts.x, double(hi.y + 1) * BLOCK * ts.y};
    draw_cells(out, Rect2(p0, p1 - p0));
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
