// Slides, contacts, floor snap, tests at rest, step-ups and swept motion of kinematic bodies.
#include "engine/physics/kinematic_body.hpp"

#include <gtest/gtest.h>

#include "physics_fixture.hpp"

namespace {

using eng::KinematicBody;
using eng::Vec2;
using physics_test::CELL;
using physics_test::World;

// Rows are CELL high and y grows downwards, so row 1 has its top edge at y = CELL.
constexpr double FLOOR_Y = CELL;  // the ground row is cell row 1

// The owner's step-up: for lifts of 1 … 6 px, a lift that is free at rest is tried with a slide over the
// step; it is kept when the slide moved the body sideways.
bool try_step_up(KinematicBody& b) {
  const Vec2 start = b.position;
  for (int h = 1; h <= 6; ++h) {
    // A lift whose place is already blocked is skipped, but higher ones are still tried.
    if (b.test_move({0, double(-h)})) continue;
    b.position = start - Vec2{0, double(h)};
    b.move_and_slide();
    // On success the body stays where the slide left it, so the caller must not move it again.
    if (std::fabs(b.last_motion().x) > 0.05) return true;
    // Each lift is measured from the starting position, so a failed slide is undone before the
    // next attempt.
    b.position = start;
  }
  b.position = start;
  return false;
}

TEST(KinematicBodySlide, StepUpClimbsSmallLipsButNotAWholeCell) {
  struct Row { double lip_px; bool climbed; };
  // With the 0.3 px safe margin a lift of h clears lips below h − 0.29 px: lift 6 clears 5 px, not 6 px.
  const Row rows[] = {{1, true}, {5, true}, {6, false}, {74, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "lip " << r.lip_px << " px");
    World w;
    w.solid(-5, 20, 1, 1);
    // A lip of 74 px is a whole cell and can be built in the ground layer itself. Other heights do
    // not fit the grid and need a shifted layer.
    if (r.lip_px == CELL) {
      w.solid(3, 20, 0, 0);
    } else {
      // The lip is a second layer of cells raised by the lip's height above the ground.
      auto* lip = w.root->make_child<eng::TileLayer>("Lip", physics_test::terrain_tiles());
      lip->position = {0, -r.lip_px};
      // The cells are again in row 1, but the layer is raised: a lip of 5 px has its top at 74 - 5
      // = 69.
      w.solid(3, 20, 1, 1, lip);
    }
    // Position is the centre of the box, so the feet start at 30 + 40 = 70, 4 px above the floor,
    // and the right edge at 170, 52 px before the lip at 222.
    auto* b = w.body({150, 30}, {40, 80});
    b->safe_margin = 0.3;
    b->floor_snap_length = 6;
    w.settle(b, 30);
    ASSERT_TRUE(b->is_on_floor());
    ASSERT_NEAR(w.box(b).end().y, FLOOR_Y - eng::CONTACT_GAP_PX, 1e-6);

    bool stepped = false;
    // At 200 px/s and 60 steps per second the body covers about 3.3 px a step. It meets the lip
    // after some 16 steps and has enough left to get wholly onto it.
    for (int i = 0; i < 60; ++i) {
      b->velocity.x = 200;
      w.fall_step(b);
      // A step-up is tried only when the body stands, touches a wall and has practically stopped
      // moving sideways. One success is remembered for the rest of the walk.
      if (b->is_on_floor() && b->is_on_wall() && std::fabs(b->last_motion().x) < 0.05) stepped |= try_step_up(*b);
    }
    EXPECT_EQ(stepped, r.climbed);
    if (r.climbed) {
      // The left edge has passed the start of the lip, so the whole body is on top and not merely
      // its front.
      EXPECT_GT(w.box(b).position.x, 3 * CELL);
      EXPECT_NEAR(w.box(b).end().y, FLOOR_Y - r.lip_px - eng::CONTACT_GAP_PX, 1e-6);
      EXPECT_TRUE(b->is_on_floor());
    } else {
      EXPECT_NEAR(w.box(b).end().x, 3 * CELL - eng::CONTACT_GAP_PX, 1e-6);
    }
  }
}

TEST(KinematicBodySlide, TestAtRestSeesTheFloorWithinTheMarginAndTheProbeDistance) {
  struct Row { double gap_px; bool near; };
  // The probe of 2.0 px and the margin of 0.3 px add up to a reach of 2.3 px, so a gap of 2.2 is
  // seen and one of 2.5 is not.
  const Row rows[] = {{0.01, true}, {1.0, true}, {2.2, true}, {2.5, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "gap " << r.gap_px);
    World w;
    w.solid(-2, 2, 1, 1);
    auto* b = w.body({0, FLOOR_Y - 40 - r.gap_px}, {40, 80});
    b->safe_margin = 0.3;
    EXPECT_EQ(b->test_move({0, 2.0}), r.near);
    EXPECT_EQ(b->position.y, FLOOR_Y - 40 - r.gap_px);  // a test never moves the body
  }
}

TEST(KinematicBodySlide, TestAtRestStillSeesAWallBesideALiftedBodyAndSweepsAMotion) {
  World w;
  w.solid(-3, 3, 1, 1);
  // The wall stands in column 1 with its left face at x = 74 and reaches from row -3 down to the
  // floor.
  w.solid(1, 1, -3, 0);
  auto* b = w.body({0, 0}, {40, 40});
  b->safe_margin = 0.3;
  // 6000 px/s is 100 px in one step, more than the 54 px to the wall, so a single slide brings the
  // body into contact.
  b->velocity = {6000, 0};
  b->move_and_slide();
  ASSERT_TRUE(b->is_on_wall());
  eng::SlideCollision c;
  // The first argument displaces the box before testing. Lifted by 30 px it still has the wall
  // beside it, and the contact gap is smaller than the margin.
  EXPECT_TRUE(b->test_move({0, -30}, {}, &c));
  EXPECT_EQ(c.collider, w.ground);
  EXPECT_EQ(c.cell.x, 1);
  // One pixel further left the distance exceeds the margin of 0.3 px, so the same lift is free.
  EXPECT_FALSE(b->test_move({-1, -30}));
  // With a motion the displaced, grown box is swept: the floor is 54 px below the box.
  EXPECT_FALSE(b->test_move({-1, 0}, {0, 50}));
  EXPECT_TRUE(b->test_move({-1, 0}, {0, 60}, &c));
  EXPECT_EQ(c.normal, Vec2(0, -1));
  EXPECT_EQ(c.cell, eng::Vec2i(0, 1));
}

TEST(KinematicBodySlide, FloorSnapKeepsAStandingBodyOnTheFloorOnlyWithASnapLength) {
  struct Row { double snap; bool on_floor; };
  const Row rows[] = {{1.0, true}, {6.0, true}, {0.0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "snap " << r.snap);
    World w;
    w.solid(-2, 2, 1, 1);
    auto* b = w.body({0, 20}, {40, 80});
    w.settle(b);
    ASSERT_TRUE(b->is_on_floor());
    // The snap length is set only after settling, so all rows start from the same standing
    // position.
    b->floor_snap_length = r.snap;
    // With no velocity the slide itself meets nothing. Only the snap can find the floor, and
    // without it the body counts as airborne although it has not moved.
    b->velocity = {};
    b->move_and_slide();
    EXPECT_EQ(b->is_on_floor(), r.on_floor);
    EXPECT_EQ(b->floor_normal(), r.on_floor ? Vec2(0, -1) : Vec2());
    EXPECT_NEAR(w.box(b).end().y, FLOOR_Y - eng::CONTACT_GAP_PX, 1e-9);
  }
}

TEST(KinematicBodySlide, SnapDoesNotHoldABodyThatMovesUp) {
  World w;
  w.solid(-2, 2, 1, 1);
  auto* b = w.body({0, 20}, {40, 80});
  b->floor_snap_length = 6;
  w.settle(b);
  // The body rises 100 / 60 = 1.67 px in the step, less than the snap length of 6. The floor is
  // still in reach, so the upward velocity is what must prevent the snap.
  b->velocity = {0, -100};
  b->move_and_slide();
  EXPECT_FALSE(b->is_on_floor());
  EXPECT_NEAR(b->last_motion().y, -100.0 / 60, 1e-9);
}

TEST(KinematicBodySlide, WalkingAcrossCellSeamsKeepsTheFloorAndNeverHitsAWall) {
  struct Row { const char* what; double vy; double start_gap; };
  const Row rows[] = {
      {"with gravity", 20, eng::CONTACT_GAP_PX},
      {"level, resting on the snap", 0, eng::CONTACT_GAP_PX},
      {"touching the floor exactly", 0, 0.0},
      {"sunk a hair into the floor", 0, -1e-9},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    World w;
    w.solid(-5, 10, 1, 1);
    // The box starts at x = -6 to 34, inside the first cells, with its feet at the row's gap above
    // the floor. A negative gap sinks them into it.
    auto* b = w.body({CELL - 60, FLOOR_Y - 40 - r.start_gap}, {40, 80});
    w.settle(b, 0);
    b->velocity = {0, 1};
    b->move_and_slide();  // a first contact so that the snap has a floor to keep
    for (int i = 0; i < 40; ++i) {
      double x0 = b->position.x;
      b->velocity = {300, r.vy};
      b->move_and_slide();
      // 300 / 60 = 5 px per step must be covered in full. A seam between two floor cells taken for
      // a wall would shorten the motion.
      EXPECT_NEAR(b->position.x - x0, 5.0, 1e-9) << "step " << i;
      EXPECT_TRUE(b->is_on_floor()) << "step " << i;
      EXPECT_FALSE(b->is_on_wall()) << "step " << i;
    }
    // After 40 steps the body has moved 200 px and its left edge is beyond the seams at 74 and
    // 148.
    EXPECT_GT(w.box(b).position.x, 2 * CELL);
  }
}

TEST(KinematicBodySlide, ContactsSortByNormalAndStopTheVelocityIntoThem) {
  struct Row { const char* what; Vec2 velocity; bool floor, wall, ceiling; Vec2 velocity_after; };
  // The body starts in the open cell (0, 0): ceiling above, floor below, wall to the right.
  const Row rows[] = {
      {"falls onto the floor", {0, 3000}, true, false, false, {0, 0}},
      {"jumps into the ceiling", {0, -3000}, false, false, true, {0, 0}},
      {"runs into the wall, keeping its push", {3000, 0}, false, true, false, {3000, 0}},
      {"slides up the wall", {3000, -600}, false, true, false, {3000, -600}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    World w;
    w.solid(-3, 3, 1, 1);
    w.solid(-3, 3, -1, -1);
    w.solid(1, 1, 0, 0);
    // The box of 20 px sits in the middle of the cell with 27 px free on each side. A speed of
    // 3000 covers 50 px in a step and makes contact, while -600 rises only 10 px and stays clear
    // of the ceiling.
    auto* b = w.body({37, 37}, {20, 20});
    b->velocity = r.velocity;
    b->move_and_slide();
    EXPECT_EQ(b->is_on_floor(), r.floor);
    EXPECT_EQ(b->is_on_wall(), r.wall);
    EXPECT_EQ(b->is_on_ceiling(), r.ceiling);
    // Floor and ceiling contacts clear the vertical speed, but a wall contact leaves the sideways
    // speed as it was.
    EXPECT_EQ(b->velocity, r.velocity_after);
    // Guards the access to the first collision below.
    ASSERT_FALSE(b->slide_collisions().empty());
    EXPECT_EQ(b->slide_collisions()[0].collider, w.ground);
    eng::Rect2 box = w.box(b);
    // The ceiling is row -1, whose underside is at y = 0, so the top of the box rests one contact
    // gap below that.
    if (r.ceiling) EXPECT_NEAR(box.position.y, eng::CONTACT_GAP_PX, 1e-9);
    if (r.wall) {
      EXPECT_NEAR(box.end().x, CELL - eng::CONTACT_GAP_PX, 1e-9);
      EXPECT_EQ(b->wall_normal(), Vec2(-1, 0));
      EXPECT_EQ(b->slide_collisions()[0].cell, eng::Vec2i(1, 0));
    }
  }
}

TEST(KinematicBodySlide, FastBodiesNeverTunnelThroughOneCell) {
  struct Row { const char* what; Vec2 velocity; };
  // Each step covers 100 px, more than the 74 px of a cell, so testing only the end position could
  // jump over an obstacle.
  const Row rows[] = {{"through a wall", {6000, 0}}, {"through a floor", {0, 6000}}, {"diagonally", {6000, 6000}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    World w;
    w.solid(5, 5, -10, 10);  // a wall one cell thick
    w.solid(-10, 10, 5, 5);  // a floor one cell thick
    auto* b = w.body({37, 37}, {10, 10});
    for (int i = 0; i < 30; ++i) {
      // The velocity is set anew each time because a contact may have cleared part of it, and the
      // body has to keep pushing for all 30 steps.
      b->velocity = r.velocity;
      b->move_and_slide();
    }
    eng::Rect2 box = w.box(b);
    EXPECT_LE(box.end().x, 5 * CELL);
    EXPECT_LE(box.end().y, 5 * CELL);
  }
}

TEST(KinematicBodySlide, OtherBodiesAreObstaclesOnTheMask) {
  World w;
  auto* wall = w.body({100, 0}, {20, 200}, "Wall");
  auto* b = w.body({0, 0}, {20, 20});
  b->velocity = {6000, 0};
  b->move_and_slide();
  EXPECT_TRUE(b->is_on_wall());
  // The other body is centred at x = 100 and 20 px wide, so its near face is at 90.
  EXPECT_NEAR(w.box(b).end().x, 90 - eng::CONTACT_GAP_PX, 1e-9);
  EXPECT_EQ(b->slide_collisions()[0].collider, wall);

  wall->collision_layer = 1u << 3;  // off the body's mask
  b->velocity = {6000, 0};
  b->move_and_slide();
  EXPECT_FALSE(b->is_on_wall());
}

TEST(KinematicBodySlide, ObstaclesLeaveWithTheTreeAndComeBackWhenReadded) {
  World w;
  auto* wall = w.body({100, 0}, {20, 200}, "Wall");
  auto* b = w.body({0, 0}, {20, 20});
  // The returned handle keeps the removed node alive, so the wall pointer remains valid and can be
  // compared after it is added back.
  auto held = w.root->remove_child(wall);
  // move_and_collide takes a distance in pixels and not a velocity. The unhindered motion really
  // shifts the body, hence the reset on the next line.
  EXPECT_FALSE(b->move_and_collide({200, 0}).has_value());
  b->position = {0, 0};
  w.root->add_child(std::move(held));
  auto hit = b->move_and_collide({200, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, wall);
  b->position = {0, 0};
  w.solid(-2, 2, 1, 1);
  EXPECT_TRUE(b->test_move({0, 80}));
  auto layer = w.root->remove_child(w.ground);
  // Cells are written while the layer is outside the tree. They must not become obstacles in the
  // world it has left.
  w.solid(-2, 2, 1, 1, static_cast<eng::TileLayer*>(layer.get()));
  EXPECT_FALSE(b->test_move({0, 80}));
}

TEST(KinematicBodySlide, ABodyAsWideAsItsShaftNeverStepsBackIntoTheOtherWall) {
  World w;
  w.solid(-1, -1, -5, 5);
  w.solid(1, 1, -5, 5);
  auto* b = w.body({37, 0}, {74, 40});  // touches both walls exactly
  for (int i = 0; i < 10; ++i) {
    b->velocity = {i % 2 ? -3000.0 : 3000.0, 0};
    b->move_and_slide();
    EXPECT_TRUE(b->is_on_wall()) << i;
    // Backing off by the contact gap from one wall would press the body into the other, so it has
    // to stay exactly in the middle.
    EXPECT_NEAR(b->position.x, 37, 1e-9) << i;
  }
}

TEST(KinematicBodySlide, MoveAndCollideStopsAtTheFirstContact) {
  World w;
  w.solid(3, 3, -2, 2);
  auto* b = w.body({37, 37}, {20, 20});
  // The wall is 175 px away, which is 1.75 % of the motion, so the body has dropped only 1.75 px
  // on contact and hits the cell in row 0.
  auto hit = b->move_and_collide({10000, 100});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->cell, eng::Vec2i(3, 0));
  EXPECT_EQ(hit->normal, Vec2(-1, 0));
  EXPECT_NEAR(w.box(b).end().x, 3 * CELL - eng::CONTACT_GAP_PX, 1e-9);
  // A contact gap is left after the hit, and moving away from the wall must not report it again.
  EXPECT_FALSE(b->move_and_collide({-10, 0}).has_value());
}

TEST(KinematicBodySlide, BodiesOfTwoContextsNeverMeet) {
  World a, other;
  // Only the second world has ground, at the height where the body of the first would land if the
  // two shared obstacles.
  other.solid(-5, 5, 1, 1);
  auto* b = a.body({0, 20}, {40, 80});
  a.settle(b, 60);
  EXPECT_FALSE(b->is_on_floor());
  EXPECT_GT(b->position.y, 200);
}

TEST(KinematicBodySlide, DefaultGravityComesFromTheSettings) {
  World w;
  EXPECT_EQ(w.ctx.physics().default_gravity(), 980.0);
  // The setting changes after the world was built, so the gravity must follow the current settings
  // and not a value kept from the start.
  w.ctx.settings().set("physics/default_gravity", 500.0);
  EXPECT_EQ(w.ctx.physics().default_gravity(), 500.0);
}

}  // namespace

namespace {

TEST(KinematicBodySlide, ABodyPutInsideTheGroundIsLiftedOntoItsSurface) {
  struct Case { const char* name; double centre_y; int ground_top_row; };
  // The ground begins at y = 222. The feet start at 257, 469 and 173, that is 35 px and 247 px
  // below the surface and 49 px above it.
  for (Case c : {Case{"half a cell deep", 3 * CELL + 10, 3}, Case{"three cells deep", 6 * CELL, 3},
                 Case{"standing free", 2 * CELL, 3}}) {
    SCOPED_TRACE(c.name);
    World w;
    w.solid(-5, 5, c.ground_top_row, 12);
    KinematicBody* b = w.body({37, c.centre_y}, {30, 50});
    w.settle(b, 90);
    EXPECT_TRUE(b->is_on_floor());
    // The tolerance of half a pixel asks only that the feet end at the surface, whether the body
    // was lifted or fell there.
    EXPECT_NEAR(w.box(b).end().y, c.ground_top_row * CELL, 0.5);
  }
}

}  // namespace
