// Slide, snap, test-at-rest and collide motions of kinematic bodies.
#include "engine/physics/kinematic_body.hpp"

#include <cmath>

#include "engine/core/context.hpp"

namespace eng {

namespace {
constexpr double MIN_MOTION_SQ = 1e-18;
constexpr double SIDE_EPS = 1e-6;
}  // namespace

// The travel up to a contact, ending CONTACT_GAP_PX off the face. A body that began closer than the gap
// steps back to it, so the gap never wears away over many slides; that step back stops at anything behind.
Vec2 KinematicBody::back_off(const Rect2& start_box, Vec2 travel, Vec2 normal) const {
  double along = -travel.dot(normal);
  if (along >= CONTACT_GAP_PX) return travel + normal * CONTACT_GAP_PX;
  Vec2 base = travel + normal * along;  // no progress along the normal
  Vec2 back = normal * (CONTACT_GAP_PX - along);
  Rect2 from{start_box.position + base, start_box.size};
  auto behind = ctx().physics().sweep_box(from, back, collision_mask, this, collide_with_bodies);
  return base + back * (behind ? behind->t : 1.0);
}

KinematicBody::Side KinematicBody::classify(Vec2 n) const {
  double c = std::cos(floor_max_angle) - SIDE_EPS;
  if (n.dot(up_direction) >= c) return Side::Floor;
  if (n.dot(-up_direction) >= c) return Side::Ceiling;
  return Side::Wall;
}

std::optional<SlideCollision> KinematicBody::sweep_and_move(Vec2 motion, const std::optional<GlobalTransform>& parent) {
  const GlobalTransform own = global_transform_in(parent);
  const Vec2 at = own.position;
  std::optional<Rect2> box = world_box_at(own);
  if (!box || !is_inside_tree()) {
    set_global_position_in(parent, at + motion);
    return std::nullopt;
  }
  auto hit = ctx().physics().sweep_box(*box, motion, collision_mask, this, collide_with_bodies);
  if (!hit) {
    set_global_position_in(parent, at + motion);
    return std::nullopt;
  }
  Vec2 travel = back_off(*box, motion * hit->t, hit->normal);
  set_global_position_in(parent, at + travel);
  return SlideCollision{hit->position, hit->normal, hit->collider, hit->cell, travel, motion - travel};
}

void KinematicBody::lift_out_of_overlap() {
  // Without a lift of at least a pixel there is nothing to try (and the overlap test is skipped).
  if (max_overlap_lift_px < 1 || !is_inside_tree()) return;
  std::optional<Rect2> box = world_box();
  if (!box) return;
  const auto& physics = ctx().physics();
  if (!physics.overlap_box(*box, collision_mask, this, collide_with_bodies)) return;
  // Put inside solid ground (a spawn point or a teleport below the surface): the smallest lift along
  // `up_direction` that frees the box, searched pixel by pixel up to a bound; beyond it the body stays.
  const Vec2 up = up_direction.normalized();
  for (double lift = 1; lift <= max_overlap_lift_px; lift += 1) {
    Rect2 moved{box->position + up * lift, box->size};
    if (!physics.overlap_box(moved, collision_mask, this, collide_with_bodies)) {
      set_global_position(global_position() + up * (lift + CONTACT_GAP_PX));
      return;
    }
  }
}

bool KinematicBody::move_and_slide() {
  const double dt = is_inside_tree() ? ctx().fixed_step() : 0.0;
  lift_out_of_overlap();
  const bool was_on_floor = on_floor_;
  const bool moving_up = velocity.dot(up_direction) > 0;
  // Nothing in a slide moves the parent: its transform is taken once for every move of the body.
  const std::optional<GlobalTransform> parent = parent_transform();
  auto here = [&] { return global_transform_in(parent); };
  const Vec2 start = here().position;
  on_floor_ = on_wall_ = on_ceiling_ = false;
  floor_normal_ = wall_normal_ = {};
  collisions_.clear();

  Vec2 motion = velocity * dt;
  for (int i = 0; i < max_slides && motion.length_squared() > MIN_MOTION_SQ; ++i) {
    auto hit = sweep_and_move(motion, parent);
    if (!hit) break;
    Vec2 n = hit->normal;
    switch (classify(n)) {
      case Side::Floor:
        on_floor_ = true;
        floor_normal_ = n;
        break;
      case Side::Ceiling: on_ceiling_ = true; break;
      case Side::Wall:
        on_wall_ = true;
        wall_normal_ = n;
        break;
    }
    // Floors and ceilings take the speed into them; a wall keeps it, so an owner can tell that the body is
    // pushing against a wall (the step-up reads the horizontal speed after the slide).
    if (double into = velocity.dot(n); into < 0 && classify(n) != Side::Wall) velocity -= n * into;
    Vec2 rest = hit->remainder;
    motion = rest - n * rest.dot(n);
    collisions_.push_back(*hit);
  }

  // Floor snap: a body that stood on a floor and is not rising follows the floor down by up to the snap
  // length; with a snap length of 0 it leaves the floor at once.
  if (was_on_floor && !on_floor_ && !moving_up && floor_snap_length > 0 && is_inside_tree()) {
    if (std::optional<Rect2> box = world_box_at(here())) {
      Vec2 down = -up_direction * floor_snap_length;
      auto hit = ctx().physics().sweep_box(*box, down, collision_mask, this, collide_with_bodies);
      if (hit && classify(hit->normal) == Side::Floor) {
        set_global_position_in(parent, here().position + back_off(*box, down * hit->t, hit->normal));
        on_floor_ = true;
        floor_normal_ = hit->normal;
      }
    }
  }
  last_motion_ = here().position - start;
  return !collisions_.empty();
}

bool KinematicBody::test_move(Vec2 displacement, Vec2 motion, SlideCollision* out) const {
  std::optional<Rect2> box = world_box();
  if (!box || !is_inside_tree()) return false;
  Rect2 b = Rect2(box->position + displacement, box->size).grown(safe_margin);
  const PhysicsQueries& space = ctx().physics();
  auto hit = space.overlap_box(b, collision_mask, this, collide_with_bodies);
  if (!hit && motion.length_squared() > MIN_MOTION_SQ)
    hit = space.sweep_box(b, motion, collision_mask, this, collide_with_bodies);
  if (!hit) return false;
  if (out) *out = SlideCollision{hit->position, hit->normal, hit->collider, hit->cell, motion * hit->t, motion * (1 - hit->t)};
  return true;
}

std::optional<SlideCollision> KinematicBody::move_and_collide(Vec2 motion) {
  if (motion.length_squared() <= MIN_MOTION_SQ) return std::nullopt;
  return sweep_and_move(motion, parent_transform());
}

}  // namespace eng
