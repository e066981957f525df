// Registry walks, the swept-box motion test over the tile union and other bodies, and the queries.
#include "engine/physics/physics_queries.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/context.hpp"
#include "engine/physics/box_sweep.hpp"
#include "engine/physics/collision_object.hpp"
#include "engine/tiles/tile_layer.hpp"

namespace eng {

namespace {

// Answers motion, overlap, shape and ray tests against two registries, tile layers and collision
// objects, held as handles and checked against this context at each use. Sweeps and rays keep the
// contact with the smallest t through a local consider lambda. Shape queries gather the objects
// hit, sort them by place in the tree, then add cells up to max_results. Box-shaped tests scan the
// range of cells they touch and skip a layer whose range exceeds this cap, while a ray steps from
// cell to cell with the cap as its step budget.
constexpr long long MAX_CELLS_PER_TEST = 1'000'000;  // a runaway motion or query never scans more than this

// Child indices from the root down: comparing these orders nodes as a pre-order walk does.
std::vector<size_t> tree_key(const Node* n) {
  std::vector<size_t> key;
  // A root gives an empty key. The third child of the root's second child gives {1, 2}, which
  // sorts after its parent's {1} because a prefix compares lower.
  for (const Node* cur = n; cur->parent(); cur = cur->parent()) {
    const Node* p = cur->parent();
    size_t i = 0;
    while (i < p->child_count() && p->child(i) != cur) ++i;
    key.push_back(i);
  }
  std::reverse(key.begin(), key.end());
  return key;
}

template <class T>
void sort_tree_order(std::vector<T*>& nodes) {
  // Keys are built once per node before sorting, since each one scans the siblings at every level
  // up to the root.
  std::vector<std::pair<std::vector<size_t>, T*>> keyed;
  keyed.reserve(nodes.size());
  for (T* n : nodes) keyed.emplace_back(tree_key(n), n);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < nodes.size(); ++i) nodes[i] = keyed[i].second;
}

bool excluded(const QueryFilter& f, const Node* n) {
  return std::find(f.exclude.begin(), f.exclude.end(), n) != f.exclude.end();
}

// The object's layer is matched against the filter's mask; the object's own mask plays no part.
bool passes(const QueryFilter& f, const CollisionObject* o) {
  bool kind_ok = o->kind() == CollisionObject::Kind::Area ? f.areas : f.bodies;
  return kind_ok && (o->collision_layer & f.mask) != 0 && !excluded(f, o);
}

Rect2 merged(const Rect2& a, const Rect2& b) {
  Vec2 lo{std::min(a.position.x, b.position.x), std::min(a.position.y, b.position.y)};
  Vec2 hi{std::max(a.end().x, b.end().x), std::max(a.end().y, b.end().y)};
  return {lo, hi - lo};
}

// The cast widens before multiplying: 100000 × 100000 cells gives 10^10 instead of overflowing a
// 32-bit int, so the cap comparison holds.
long long cell_count(const Rect2i& r) { return (long long)r.size.x * r.size.y; }

// Where a moving box touches an obstacle: on the obstacle's face, centred on the overlap along it.
Vec2 contact_point(const Rect2& moved, const Rect2& obstacle, Vec2 normal) {
  // The normal points out of the obstacle, so a negative x means its left face. With the box at y
  // 10..30 and the obstacle at y 20..40, the overlap is 20..30 and the contact lies at y = 25.
  if (normal.x != 0) {
    double x = normal.x < 0 ? obstacle.position.x : obstacle.end().x;
    double y0 = std::max(moved.position.y, obstacle.position.y), y1 = std::min(moved.end().y, obstacle.end().y);
    return {x, (y0 + y1) * 0.5};
  }
  double y = normal.y < 0 ? obstacle.position.y : obstacle.end().y;
  double x0 = std::max(moved.position.x, obstacle.position.x), x1 = std::min(moved.end().x, obstacle.end().x);
  return {(x0 + x1) * 0.5, y};
}

// Expects a unit normal along one axis, since the casts truncate: (0, -1) leads to the cell above.
Vec2i to_cell_step(Vec2 normal) { return {int(normal.x), int(normal.y)}; }

WorldShape cell_shape(const Rect2& r) {
  WorldShape w;
  w.kind = WorldShape::Kind::Rect;
  w.half = r.size * 0.5;
  w.centre = r.position + w.half;
  return w;
}

}  // namespace

double PhysicsQueries::default_gravity() const {
  return ctx_.settings().get_real(DEFAULT_GRAVITY_SETTING, DEFAULT_GRAVITY_PX_S2);
}

void PhysicsQueries::add_layer(TileLayer* layer) {
  // Removing first keeps a single entry per layer; adding one again moves it to the end.
  remove(layer);
  layers_.push_back(layer->ref_as<TileLayer>());
}

void PhysicsQueries::add_object(CollisionObject* obj) {
  remove(obj);
  objects_.push_back(obj->ref_as<CollisionObject>());
}

void PhysicsQueries::remove(const Node* n) {
  // Each removal also sweeps out handles that have gone empty, whichever node was asked for.
  std::erase_if(layers_, [&](const auto& r) { return !r || r.get() == n; });
  std::erase_if(objects_, [&](const auto& r) { return !r || r.get() == n; });
}

TileLayer* PhysicsQueries::live_layer(const NodeRef<TileLayer>& r) const {
  TileLayer* l = r.get();
  return l && l->ctx_ptr() == &ctx_ ? l : nullptr;
}

std::vector<TileLayer*> PhysicsQueries::layers() const {
  std::vector<TileLayer*> out;
  for (const auto& r : layers_)
    if (TileLayer* l = live_layer(r)) out.push_back(l);
  return out;
}

std::vector<CollisionObject*> PhysicsQueries::objects() const {
  std::vector<CollisionObject*> out;
  for (const auto& r : objects_)
    if (CollisionObject* o = r.get(); o && o->ctx_ptr() == &ctx_) out.push_back(o);
  return out;
}

std::optional<PhysicsContact> PhysicsQueries::sweep_box(const Rect2& box, Vec2 motion, uint32_t mask,
                                                        const Node* self, bool with_bodies) const {
  std::optional<PhysicsContact> best;
  auto consider = [&](Node* collider, Vec2i cell, const Rect2& obstacle, double t, Vec2 normal) {
    // On equal t the earlier candidate stays, so layers win over bodies and, among layers, the one
    // registered first.
    if (best && t >= best->t) return;
    Rect2 moved{box.position + motion * t, box.size};
    best = PhysicsContact{collider, cell, contact_point(moved, obstacle, normal), normal, t};
  };
  // Covers the start and end boxes, with a small margin so that cells merely touched at an edge
  // are still scanned. A box at x 0..10 moving 5 right scans -0.001..15.001; the exact test below
  // decides.
  Rect2 swept = merged(box, Rect2(box.position + motion, box.size)).grown(1e-3);
  for (const auto& ref : layers_) {
    TileLayer* layer = live_layer(ref);
    if (!layer) continue;
    Rect2i cells = layer->cells_touching_world(swept);
    if (cell_count(cells) > MAX_CELLS_PER_TEST) continue;
    // Taken once per layer and handed to each cell's rectangle, instead of being fetched again for
    // every cell.
    const Entity2D::GlobalTransform lt = layer->global_transform();
    for (int y = cells.position.y; y < cells.end().y; ++y)
      for (int x = cells.position.x; x < cells.end().x; ++x) {
        Vec2i c{x, y};
        if (!layer->cell_collides(c, mask)) continue;
        Rect2 cb = layer->cell_rect_world(c, lt);
        auto hit = eng::sweep_box(box, motion, cb);
        if (!hit) continue;
        // A face shared with another colliding cell lies inside the union and never stops a box. At an exact
        // corner the upward or downward face is tried first, so a box landing on a ledge's edge stands on it.
        Vec2 faces[2] = {hit->normal, {}};
        size_t face_count = 1;
        if (hit->alt_normal) {
          faces[face_count++] = *hit->alt_normal;
          if (hit->alt_normal->y != 0) std::swap(faces[0], faces[1]);
        }
        // A face counts only if the cell beyond it does not collide. A box sliding right over two
        // adjoining floor cells may touch the second one's left face, but the first cell lies at c
        // + (-1, 0), so that face is passed over. If no face is open, the cell gives no contact.
        for (size_t i = 0; i < face_count; ++i)
          if (const Vec2 n = faces[i]; !layer->cell_collides(c + to_cell_step(n), mask)) {
            consider(layer, c, cb, hit->t, n);
            break;
          }
      }
  }
  if (!with_bodies) return best;
  for (CollisionObject* o : objects()) {
    // Areas never block a motion, and the moving body must skip itself or it would meet its own
    // box.
    if (o == self || o->kind() != CollisionObject::Kind::Body || (o->collision_layer & mask) == 0) continue;
    auto ob = o->world_box();
    if (!ob) continue;
    if (auto hit = eng::sweep_box(box, motion, *ob)) consider(o, NO_CELL, *ob, hit->t, hit->normal);
  }
  return best;
}

// Returns the first overlap found, cells before bodies, not the deepest. The normal is zero and t
// is 0, so the caller learns what it overlaps but not which way leads out.
std::optional<PhysicsContact> PhysicsQueries::overlap_box(const Rect2& box, uint32_t mask, const Node* self,
                                                          bool with_bodies) const {
  for (const auto& ref : layers_) {
    TileLayer* layer = live_layer(ref);
    if (!layer) continue;
    Rect2i cells = layer->cells_touching_world(box);
    if (cell_count(cells) > MAX_CELLS_PER_TEST) continue;
    for (int y = cells.position.y; y < cells.end().y; ++y)
      for (int x = cells.position.x; x < cells.end().x; ++x)
        if (layer->cell_collides({x, y}, mask) && boxes_overlap(box, layer->cell_rect_world({x, y})))
          return PhysicsContact{layer, {x, y}, box.center(), {}, 0};
  }
  if (!with_bodies) return std::nullopt;
  for (CollisionObject* o : objects()) {
    if (o == self || o->kind() != CollisionObject::Kind::Body || (o->collision_layer & mask) == 0) continue;
    if (auto ob = o->world_box(); ob && boxes_overlap(box, *ob)) return PhysicsContact{o, NO_CELL, box.center(), {}, 0};
  }
  return std::nullopt;
}

// The test is a predicate on one world shape. The bounds must enclose the area tested, because
// cells outside them are never looked at; objects are tested without regard to them. Their centre
// is reported as the position of every result.
template <class Test>
std::vector<PhysicsContact> PhysicsQueries::shape_query(const QueryFilter& f, Rect2 bounds, Test&& test) const {
  std::vector<PhysicsContact> out;
  // Also guards the cast below, where a negative limit would turn into a huge unsigned one.
  if (f.max_results <= 0) return out;
  const size_t limit = size_t(f.max_results);
  std::vector<CollisionObject*> hits;
  for (CollisionObject* o : objects()) {
    if (!passes(f, o)) continue;
    for (const WorldShape& s : o->world_shapes())
      if (test(s)) {
        // Stopping at the first matching shape lists an object once, however many of its shapes
        // match.
        hits.push_back(o);
        break;
      }
  }
  // Sorting comes before the limit is applied, so which objects survive it depends on the tree and
  // not on registration order.
  sort_tree_order(hits);
  for (CollisionObject* o : hits) {
    if (out.size() >= limit) return out;
    out.push_back(PhysicsContact{o, NO_CELL, bounds.center(), {}, 0});
  }
  if (!f.bodies) return out;
  std::vector<TileLayer*> ls = layers();
  sort_tree_order(ls);
  for (TileLayer* layer : ls) {
    if (excluded(f, layer)) continue;
    Rect2i cells = layer->cells_touching_world(bounds);
    if (cell_count(cells) > MAX_CELLS_PER_TEST) continue;
    for (int y = cells.position.y; y < cells.end().y; ++y)
      for (int x = cells.position.x; x < cells.end().x; ++x) {
        if (!layer->cell_collides({x, y}, f.mask) || !test(cell_shape(layer->cell_rect_world({x, y})))) continue;
        if (out.size() >= limit) return out;
        out.push_back(PhysicsContact{layer, {x, y}, bounds.center(), {}, 0});
      }
  }
  return out;
}

std::vector<PhysicsContact> PhysicsQueries::point(Vec2 p, const QueryFilter& f) const {
  return shape_query(f, Rect2(p, {0, 0}), [&](const WorldShape& s) { return s.has_point(p); });
}

std::vector<PhysicsContact> PhysicsQueries::circle(Vec2 c, double r, const QueryFilter& f) const {
  // Radius 10 around (50, 50) scans the square 40..60; a cell reaching only into its corners is
  // then turned down by meets_circle.
  return shape_query(f, Rect2(c - Vec2{r, r}, {2 * r, 2 * r}), [&](const WorldShape& s) { return s.meets_circle(c, r); });
}

std::vector<PhysicsContact> PhysicsQueries::rect(Rect2 r, const QueryFilter& f) const {
  return shape_query(f, r, [&](const WorldShape& s) { return s.meets_rect(r); });
}

std::optional<PhysicsContact> PhysicsQueries::ray(Vec2 from, Vec2 to, const QueryFilter& f) const {
  constexpr double INF = std::numeric_limits<double>::infinity();
  // Left unnormalised, so t runs from 0 at the start to 1 at the end of the ray.
  Vec2 delta = to - from;
  std::optional<PhysicsContact> best;
  auto consider = [&](Node* collider, Vec2i cell, double t, Vec2 normal) {
    if (!best || t < best->t) best = PhysicsContact{collider, cell, from + delta * t, normal, t};
  };
  for (CollisionObject* o : f.objects ? objects() : std::vector<CollisionObject*>{}) {
    if (!passes(f, o)) continue;
    // Each shape is met at its bounding box, and the nearest of an object's shapes wins through
    // consider.
    for (const WorldShape& s : o->world_shapes())
      if (auto hit = ray_box(from, delta, s.bounds())) consider(o, NO_CELL, hit->t, hit->normal);
  }
  if (f.bodies) {
    // Exact cell walk: every crossing of a cell border is visited in order of the ray's parameter.
    for (const auto& ref : layers_) {
      TileLayer* layer = live_layer(ref);
      if (!layer || excluded(f, layer)) continue;
      const Entity2D::GlobalTransform lt = layer->global_transform();
      const Vec2 gs = lt.scale;
      // The walk divides by the cell size and takes its direction from the sign of the scaled
      // motion, so it needs a positive scale.
      if (gs.x <= 0 || gs.y <= 0) continue;
      Vec2 unit = layer->tile_size().to_vec2() * gs;
      // From here on lengths are in cells, which puts the cell borders at whole numbers.
      Vec2 u0 = (from - lt.position) * Vec2{1 / unit.x, 1 / unit.y};
      Vec2 du = delta * Vec2{1 / unit.x, 1 / unit.y};
      Vec2i c{int(std::floor(u0.x)), int(std::floor(u0.y))};
      int sx = du.x > 0 ? 1 : (du.x < 0 ? -1 : 0), sy = du.y > 0 ? 1 : (du.y < 0 ? -1 : 0);
      // The ray parameter of the first border on each axis, then the spacing between borders.
      // Starting at 2.25 and moving 3 cells right, tmx = 0.75 / 3 = 0.25 and tdx = 1/3, so borders
      // come at 0.25, 0.583 and 0.917. An axis without motion gets infinity; with both infinite,
      // the first step ends the walk.
      double tmx = sx > 0 ? (c.x + 1 - u0.x) / du.x : (sx < 0 ? (c.x - u0.x) / du.x : INF);
      double tmy = sy > 0 ? (c.y + 1 - u0.y) / du.y : (sy < 0 ? (c.y - u0.y) / du.y : INF);
      double tdx = sx ? 1 / std::fabs(du.x) : INF, tdy = sy ? 1 / std::fabs(du.y) : INF;
      // Bounds the number of border crossings with a few to spare: 3.5 cells across and 2.2 down
      // allow 5 + 4 = 9 steps.
      long long budget = (long long)(std::fabs(du.x) + std::fabs(du.y)) + 4;
      if (budget > MAX_CELLS_PER_TEST) budget = MAX_CELLS_PER_TEST;
      for (long long i = 0; i < budget; ++i) {
        double t;
        Vec2 normal;
        // The step is taken before the cell is tested, which is why the starting cell is never
        // reported. The normal faces back against the step; at an exact corner x is crossed first.
        if (tmx <= tmy) {
          t = tmx;
          c.x += sx;
          tmx += tdx;
          normal = {double(-sx), 0};
        } else {
          t = tmy;
          c.y += sy;
          tmy += tdy;
          normal = {0, double(-sy)};
        }
        // Since t only grows along the walk, no later cell of this layer can beat the best contact
        // once this one cannot.
        if (t > 1 || (best && t >= best->t)) break;
        if (layer->cell_collides(c, f.mask)) {
          consider(layer, c, t, normal);
          break;
        }
      }
    }
  }
  return best;
}

}  // namespace eng
