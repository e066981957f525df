// A headless world with one terrain layer, and helpers to place boxes and run fixed steps.
#pragma once
#include <memory>

#include "engine/core/context.hpp"
#include "engine/physics/area.hpp"
#include "engine/physics/kinematic_body.hpp"
#include "engine/physics/physics_queries.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "support/test_support.hpp"

namespace physics_test {

// Builds a headless context on a fake clock, hangs one terrain layer under a root entity, and lets
// a test fill cells, place boxes and step them. World's members initialise in declaration order,
// and each one uses those above it: clock, context, root, then ground. A body placed here gets
// gravity only through fall_step, which settle repeats.
inline constexpr double CELL = 74.0;

inline std::shared_ptr<eng::TileSet> terrain_tiles() {
  // The tile size and the atlas size must agree: 8 * 74 = 592 px gives 8 by 8 tiles.
  auto ts = std::make_shared<eng::TileSet>(eng::Vec2i{int(CELL), int(CELL)});
  ts->add_atlas(std::make_shared<eng::Texture>(eng::Image(8 * 74, 8 * 74)));
  return ts;
}

struct World {
  std::shared_ptr<eng::FakeClock> clock = std::make_shared<eng::FakeClock>();
  eng::Context ctx{testsupport::headless_options(clock)};
  eng::Entity2D* root = static_cast<eng::Entity2D*>(ctx.tree().change_screen_now(std::make_unique<eng::Entity2D>("World")));
  eng::TileLayer* ground = root->make_child<eng::TileLayer>("Ground", terrain_tiles());

  // Both ranges include their ends, so solid(0, 0, 0, 2) fills three cells; a reversed range fills
  // none.
  void solid(int x0, int x1, int y0, int y1, eng::TileLayer* layer = nullptr) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) (layer ? layer : ground)->set_cell({x, y}, 0, {0, 0});
  }
  // A body whose box is `size`, centred on `centre`.
  eng::KinematicBody* body(eng::Vec2 centre, eng::Vec2 size, std::string name = "Body") {
    auto* b = root->make_child<eng::KinematicBody>(std::move(name));
    // The shape takes half extents, hence the halving.
    b->make_child<eng::CollisionShape>("Shape", eng::RectShape{size * 0.5});
    b->position = centre;
    b->max_overlap_lift_px = 12 * CELL;
    return b;
  }
  eng::Rect2 box(const eng::KinematicBody* b) const { return *b->world_box(); }
  // An ordinary airborne step: gravity, then the slide.
  void fall_step(eng::KinematicBody* b) {
    // Velocity changes before the slide, so this step already moves with the new speed.
    b->velocity.y += ctx.physics().default_gravity() * ctx.fixed_step();
    b->move_and_slide();
  }
  void settle(eng::KinematicBody* b, int steps = 120) {
    for (int i = 0; i < steps; ++i) fall_step(b);
  }
};

}  // namespace physics_test
