// The physics of one context: the registry of tile layers, bodies and areas, the swept-box and resting
// tests that bodies move by, and the point, circle, rectangle and ray queries.
#pragma once
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/scene/node_ref.hpp"

namespace eng {

class Context;
class Node;
class TileLayer;
class CollisionObject;

inline constexpr double DEFAULT_GRAVITY_PX_S2 = 980.0;
inline constexpr const char* DEFAULT_GRAVITY_SETTING = "physics/default_gravity";
inline constexpr Vec2i NO_CELL{INT_MIN, INT_MIN};

// One thing a query or a motion met: an object, or a cell of a tile layer (then `collider` is the layer).
struct PhysicsContact {
  Node* collider = nullptr;
  Vec2i cell = NO_CELL;
  Vec2 position;  // on the obstacle's face (motions and rays); the query point otherwise
  Vec2 normal;    // out of the obstacle
  double t = 0;   // fraction of the motion or ray
  bool is_cell() const { return cell != NO_CELL; }
};

struct QueryFilter {
  uint32_t mask = 0xFFFFFFFFu;
  bool bodies = true;  // kinematic bodies and tile cells
  bool areas = false;
  int max_results = 32;
  std::span<Node* const> exclude = {};
  bool objects = true;  // false: tile cells only (bodies and areas are not looked at)
};

class PhysicsQueries {
 public:
  explicit PhysicsQueries(Context& ctx) : ctx_(ctx) {}
  PhysicsQueries(const PhysicsQueries&) = delete;
  PhysicsQueries& operator=(const PhysicsQueries&) = delete;

  // Settings "physics/default_gravity" (980 px/s² unless set), pointing down.
  double default_gravity() const;
  Vec2 default_gravity_vector() const { return {0, 1}; }

  // Results: areas and bodies in tree order, then cells (layers in tree order, each row-major); then truncated.
  std::vector<PhysicsContact> point(Vec2 p, const QueryFilter& f) const;
  std::vector<PhysicsContact> circle(Vec2 centre, double r, const QueryFilter& f) const;
  std::vector<PhysicsContact> rect(Rect2 r, const QueryFilter& f) const;
  std::vector<PhysicsContact> point(Vec2 p, uint32_t mask, bool bodies, bool areas, int max_results) const {
    return point(p, QueryFilter{mask, bodies, areas, max_results});
  }
  std::vector<PhysicsContact> circle(Vec2 c, double r, uint32_t mask, bool bodies, bool areas, int max_results) const {
    return circle(c, r, QueryFilter{mask, bodies, areas, max_results});
  }
  std::vector<PhysicsContact> rect(Rect2 r, uint32_t mask, bool bodies, bool areas, int max_results) const {
    return rect(r, QueryFilter{mask, bodies, areas, max_results});
  }

  // The first box the segment enters: every colliding cell is its own box and the box holding `from` is
  // skipped, so a ray started inside solid ground reports the next face along it.
  std::optional<PhysicsContact> ray(Vec2 from, Vec2 to, const QueryFilter& f) const;

  // What bodies move by. Obstacles are the colliding cells of every layer meeting `mask`, as one union
  // (faces between two colliding cells never stop a box), and the boxes of other bodies on `mask`.
  // `with_bodies` false: the tile cells alone (a body that meets only the terrain costs nothing per other object).
  std::optional<PhysicsContact> sweep_box(const Rect2& box, Vec2 motion, uint32_t mask, const Node* self,
                                          bool with_bodies = true) const;
  std::optional<PhysicsContact> overlap_box(const Rect2& box, uint32_t mask, const Node* self,
                                            bool with_bodies = true) const;

  // Registry; objects join on entering the tree and leave on exiting it.
  void add_layer(TileLayer* layer);
  void add_object(CollisionObject* obj);
  void remove(const Node* n);
  std::vector<TileLayer*> layers() const;
  std::vector<CollisionObject*> objects() const;

 private:
  template <class Test>
  std::vector<PhysicsContact> shape_query(const QueryFilter& f, Rect2 bounds, Test&& test) const;

  // The layer behind the handle while it lives in this context; null otherwise. Motions and rays walk the
  // registry through it rather than through a copied list.
  TileLayer* live_layer(const NodeRef<TileLayer>& r) const;

  Context& ctx_;
  std::vector<NodeRef<TileLayer>> layers_;
  std::vector<NodeRef<CollisionObject>> objects_;
};

}  // namespace eng
