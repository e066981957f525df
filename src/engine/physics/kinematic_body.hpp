// A body moved by code: slides its shapes' box over the tile union and other bodies, with floor, wall and
// ceiling contacts, floor snap, a test at rest and a stop-at-first-contact motion.
#pragma once
#include <optional>
#include <span>
#include <vector>

#include "engine/physics/collision_object.hpp"
#include "engine/physics/physics_queries.hpp"

namespace eng {

inline constexpr double CONTACT_GAP_PX = 0.01;  // a stopped box rests this far from what stopped it

struct SlideCollision {
  Vec2 position;  // the contact on the obstacle's face
  Vec2 normal;    // out of the obstacle
  Node* collider = nullptr;  // the body, or the tile layer for a cell
  Vec2i cell = NO_CELL;
  Vec2 travel;     // how far the body moved before the contact
  Vec2 remainder;  // the motion that was left at the contact
};

class KinematicBody : public CollisionObject {
 public:
  explicit KinematicBody(std::string name = "Body") : CollisionObject(std::move(name), Kind::Body) {}

  Vec2 velocity;  // px/s
  Vec2 up_direction{0, -1};
  double floor_snap_length = 1.0;
  double safe_margin = 0.08;  // grows the box in test_move
  double floor_max_angle = 0.785398;
  int max_slides = 4;
  // How far a body put inside solid ground is lifted out at most (the game sizes it in cells); 0 leaves it.
  double max_overlap_lift_px = 0;
  // False: the body meets the tile cells of its mask only, never another body (creatures, whose numbers would
  // otherwise make every slide walk every object).
  bool collide_with_bodies = true;

  // Moves by velocity × the context's fixed step, sliding along what it meets; the velocity loses its part
  // into floor and ceiling contacts (a wall leaves it). True when anything was met.
  bool move_and_slide();
  bool is_on_floor() const { return on_floor_; }
  bool is_on_wall() const { return on_wall_; }
  bool is_on_ceiling() const { return on_ceiling_; }
  Vec2 floor_normal() const { return floor_normal_; }
  Vec2 wall_normal() const { return wall_normal_; }
  Vec2 last_motion() const { return last_motion_; }
  std::span<const SlideCollision> slide_collisions() const { return collisions_; }

  // A test at rest: the box moved by `displacement` and grown by safe_margin on every side overlaps an
  // obstacle, or (with a motion) would meet one on the way. Nothing moves.
  bool test_move(Vec2 displacement, Vec2 motion = {}, SlideCollision* out = nullptr) const;
  // Moves by `motion`, stopping short of the first contact, which it returns. Velocity is left alone.
  std::optional<SlideCollision> move_and_collide(Vec2 motion);

 private:
  void lift_out_of_overlap();
  enum class Side { Floor, Wall, Ceiling };
  Side classify(Vec2 normal) const;
  // One swept step: moves to the contact (or the whole way) and returns the contact.
  // `parent`: the parent's transform, taken before (it does not move during a slide).
  std::optional<SlideCollision> sweep_and_move(Vec2 motion, const std::optional<GlobalTransform>& parent);
  Vec2 back_off(const Rect2& start_box, Vec2 travel, Vec2 normal) const;

  bool on_floor_ = false, on_wall_ = false, on_ceiling_ = false;
  Vec2 floor_normal_, wall_normal_, last_motion_;
  std::vector<SlideCollision> collisions_;
};

}  // namespace eng
