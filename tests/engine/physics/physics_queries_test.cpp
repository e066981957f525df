// Rays, point, circle and rectangle queries: what they see, in what order, and how many.
#include "engine/physics/physics_queries.hpp"

#include <gtest/gtest.h>

#include "engine/physics/ray_probe.hpp"
#include "physics_fixture.hpp"

namespace {

using eng::Area;
using eng::PhysicsContact;
using eng::QueryFilter;
using eng::Vec2;
using eng::Vec2i;
using physics_test::CELL;
using physics_test::World;

// Checks rays, a probe and the point, circle and rectangle queries in small worlds whose answers
// can be worked out by hand from 74 px cells. Each test builds its own world, so no placed object
// leaks into the next one. Where several things match, the order and the limit are checked as well
// as the set: areas follow the scene tree, and cells follow objects. Table rows carry a text that
// SCOPED_TRACE prints, so a failure names its case.
TEST(PhysicsRay, EveryCellIsItsOwnBoxAndTheStartBoxIsSkipped) {
  World w;
  // The column covers x 0 to 74 and y 0 to 222.
  w.solid(0, 0, 0, 2);  // a column of three cells
  w.solid(3, 3, 0, 0);
  // This cell spans x 148 to 222 and y 74 to 148; the one above it spans x 222 to 296 in the top
  // row.
  w.solid(2, 2, 1, 1);
  // An empty cell means the ray must miss, and then the point and normal are not compared.
  struct Row { const char* what; Vec2 from, to; std::optional<Vec2i> cell; Vec2 point, normal; };
  // The diagonal row runs 290 px across and 140 down. It reaches x = 148 after 138 px across, at y
  // = 10 + 140 * 138 / 290, about 76.6. That is just below the border at 74, so it enters cell (2,
  // 1) through its left face. Before that it crosses only empty cells, apart from the one it
  // starts in.
  const Row rows[] = {
      {"from above onto the top face", {37, -50}, {37, 300}, Vec2i{0, 0}, {37, 0}, {0, -1}},
      {"from 1 px above a border: the next cell's face", {37, 73}, {37, 300}, Vec2i{0, 1}, {37, 74}, {0, -1}},
      {"from inside the last cell: nothing below", {37, 200}, {37, 400}, std::nullopt, {}, {}},
      {"upwards from inside: the face above", {37, 150}, {37, -100}, Vec2i{0, 1}, {37, 148}, {0, 1}},
      {"sideways from inside to the next solid cell", {37, 37}, {400, 37}, Vec2i{3, 0}, {222, 37}, {-1, 0}},
      {"leftwards onto a side face", {100, 110}, {-100, 110}, Vec2i{0, 1}, {74, 110}, {1, 0}},
      {"diagonal: the exact cell walk", {10, 10}, {300, 150}, Vec2i{2, 1}, {148, 10 + 140.0 * 138 / 290}, {-1, 0}},
      {"too short", {37, -50}, {37, -1}, std::nullopt, {}, {}},
      {"between the cells", {74, -50}, {74 + 74 + 10, 300}, std::nullopt, {}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto hit = w.ctx.physics().ray(r.from, r.to, QueryFilter{});
    // An assertion, not an expectation, because the lines below dereference both optionals.
    ASSERT_EQ(hit.has_value(), r.cell.has_value());
    if (!hit) continue;
    EXPECT_EQ(hit->collider, w.ground);
    EXPECT_EQ(hit->cell, *r.cell);
    EXPECT_NEAR(hit->position.x, r.point.x, 1e-9);
    EXPECT_NEAR(hit->position.y, r.point.y, 1e-9);
    EXPECT_EQ(hit->normal, r.normal);
  }
}

TEST(PhysicsRay, SeesBodiesAndAreasOnlyWhenAskedAndHonoursExclusions) {
  World w;
  auto* body = w.body({300, 0}, {20, 20});
  auto* area = w.root->make_child<Area>("Hurtbox");
  // The area's box spans x 190 to 210 and the body's 290 to 310, so a ray from the origin meets
  // the area first.
  area->position = {200, 0};
  area->collision_layer = eng::HURTBOX_MASK;
  area->collision_mask = 0;
  area->make_child<eng::CollisionShape>("Shape", eng::RectShape{{10, 10}});
  auto& phys = w.ctx.physics();
  // The default filter leaves areas out: the farther body is returned although the area lies in
  // front of it.
  EXPECT_EQ(phys.ray({0, 0}, {500, 0}, QueryFilter{})->collider, body);
  EXPECT_EQ(phys.ray({0, 0}, {500, 0}, QueryFilter{0xFFFFFFFF, true, true})->collider, area);
  // Bodies are switched off and the mask asks for bit 0 alone, which the area's layer does not
  // carry.
  EXPECT_FALSE(phys.ray({0, 0}, {500, 0}, QueryFilter{1, false, true}).has_value());
  // Exclusion goes by node pointer. With areas off as well, nothing is left on the ray's path.
  eng::Node* const skip[] = {body};
  EXPECT_FALSE(phys.ray({0, 0}, {500, 0}, QueryFilter{0xFFFFFFFF, true, false, 1, skip}).has_value());
  EXPECT_FALSE(phys.ray({300, 0}, {500, 0}, QueryFilter{}).has_value());  // starts inside the body's box
}

TEST(PhysicsRay, ProbeCastsFromItsPlaceAndSkipsItsParent) {
  World w;
  // The floor's top face is at y = 74.
  w.solid(-2, 2, 1, 1);
  auto* bug = w.body({0, 30}, {30, 30});
  auto* probe = bug->make_child<eng::RayProbe>("Floor");
  // The position is relative to the parent, so the ray starts at y = 30 - 6 = 24, inside the
  // parent's own box (15 to 45).
  probe->position = {0, -6};
  // The target is relative to the probe: the ray ends at 24 + 60 = 84, past the floor at 74.
  probe->target = {0, 60};
  // Casts at once, so the result can be read without running a frame.
  probe->force_update();
  ASSERT_TRUE(probe->is_colliding());
  EXPECT_EQ(probe->collider(), w.ground);
  EXPECT_EQ(probe->hit_point(), Vec2(0, 74));
  EXPECT_EQ(probe->hit_normal(), Vec2(0, -1));
  // The ray now ends at 24 + 20 = 44, 30 px short of the floor.
  probe->target = {0, 20};
  w.ctx.frame(w.ctx.fixed_step());  // refreshed every fixed step
  EXPECT_FALSE(probe->is_colliding());
}

// Ten overlapping hurtbox areas at the origin, surrounded by things a query for areas on that bit
// must pass over: terrain, a body on the same bit and an area that is not on it. After
// construction, hurtboxes holds the ten in the order the queries are expected to return them.
struct HurtboxWorld : World {
  std::vector<Area*> hurtboxes;
  HurtboxWorld() {
    solid(-2, 2, -2, 2);  // terrain under the point: never an area
    auto* group = root->make_child<eng::Entity2D>("Group");
    auto* body = this->body({0, 0}, {40, 40}, "Body");
    // The body shares the hurtbox bit, so the mask alone cannot keep it out; only the switch for
    // bodies can.
    body->collision_layer = eng::HURTBOX_MASK;
    auto* other = root->make_child<Area>("OnBitZero");
    other->make_child<eng::CollisionShape>("Shape", eng::CircleShape{50});
    // Added under the earlier group last, so joining order and tree order differ.
    for (int i = 9; i >= 0; --i) {
      auto* a = (i < 5 ? group : root)->make_child<Area>("Hurtbox" + std::to_string(i));
      a->collision_layer = eng::HURTBOX_MASK;
      a->collision_mask = 0;
      a->make_child<eng::CollisionShape>("Shape", eng::CircleShape{20});
      hurtboxes.push_back(a);
    }
    // The loop pushed 9 first, so reversing makes each index equal the number in the area's name.
    std::reverse(hurtboxes.begin(), hurtboxes.end());
    // Tree order: Group's children (added 4 … 0), then the root's areas 9 … 5.
    std::vector<Area*> in_tree;
    for (int i = 4; i >= 0; --i) in_tree.push_back(hurtboxes[size_t(i)]);
    for (int i = 9; i >= 5; --i) in_tree.push_back(hurtboxes[size_t(i)]);
    // The final order is 4, 3, 2, 1, 0, 9, 8, 7, 6, 5.
    hurtboxes = in_tree;
  }
};

TEST(PhysicsQueriesAreas, PointAndCircleOnTheHurtboxBitFindAreasOnlyInTreeOrderUpToTheLimit) {
  HurtboxWorld w;
  auto& phys = w.ctx.physics();
  struct Row { const char* what; std::vector<PhysicsContact> found; size_t expected; };
  // The circle rows touch all ten areas: the centres are 40 px apart and the radii add up to 25 +
  // 20 = 45. A limit of 3 must therefore cut the list to its first three in tree order.
  const Row rows[] = {
      {"point, at most 8", phys.point({5, 5}, eng::HURTBOX_MASK, false, true, 8), 8},
      {"point, at most 32", phys.point({5, 5}, eng::HURTBOX_MASK, false, true, 32), 10},
      {"circle, at most 3", phys.circle({40, 0}, 25, eng::HURTBOX_MASK, false, true, 3), 3},
      {"circle, unlimited", phys.circle({40, 0}, 25, eng::HURTBOX_MASK, false, true, 100), 10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_EQ(r.found.size(), r.expected);
    for (size_t i = 0; i < r.found.size(); ++i) {
      EXPECT_EQ(r.found[i].collider, w.hurtboxes[i]) << i;
      EXPECT_FALSE(r.found[i].is_cell());
    }
  }
  // A limit of zero returns nothing, even though ten areas match.
  EXPECT_TRUE(phys.point({5, 5}, eng::HURTBOX_MASK, false, true, 0).empty());
}

TEST(PhysicsQueriesAreas, ShapesAreTestedExactly) {
  World w;
  auto* a = w.root->make_child<Area>("Round");
  a->make_child<eng::CollisionShape>("Shape", eng::CircleShape{20});
  auto* cap = w.root->make_child<Area>("Capsule");
  cap->position = {200, 0};
  cap->make_child<eng::CollisionShape>("Shape", eng::CapsuleShape{10, 60});
  auto* off = w.root->make_child<Area>("Disabled");
  // Enabled, this box would reach 100 px each way from the origin and add a hit to both circle
  // rows.
  off->make_child<eng::CollisionShape>("Shape", eng::RectShape{{100, 100}})->disabled = true;
  auto& phys = w.ctx.physics();
  struct Row { const char* what; Vec2 p; size_t hits; };
  // The point (18, 18) is about 25.5 px from the centre, outside radius 20 but inside the box
  // around it. The capsule's caps are centred 20 px above and below its middle, so (200, 29) is 9
  // px from the lower one and (208, 28) about 11.3 px, just over the radius of 10.
  const Row rows[] = {
      {"circle centre", {0, 0}, 1},          {"inside the circle's box corner", {18, 18}, 0},
      {"capsule cap", {200, 29}, 1},         {"beside the capsule cap", {208, 28}, 0},
      {"capsule side", {209, 0}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(phys.point(r.p, 0xFFFFFFFF, false, true, 8).size(), r.hits);
  }
  // Circle against circle by the sum of the radii, not by boxes: 35.4 px apart meets, 42.4 px does not.
  EXPECT_EQ(phys.circle({25, 25}, 20, 0xFFFFFFFF, false, true, 8).size(), 1u);
  EXPECT_EQ(phys.circle({30, 30}, 20, 0xFFFFFFFF, false, true, 8).size(), 0u);
}

TEST(PhysicsQueriesCells, CellsComeAfterObjectsInRowMajorOrderAndReportTheLayer) {
  World w;
  // The cells are set out of order, so the result cannot match row-major order merely by following
  // insertion.
  w.ground->set_cell({1, 0}, 0, {0, 0});
  w.ground->set_cell({0, 1}, 0, {0, 0});
  w.ground->set_cell({1, 1}, 0, {0, 0});
  w.ground->set_cell({0, 0}, 0, {0, 0});
  auto* b = w.body({74, 74}, {10, 10});
  // The rectangle spans 60 to 90 on both axes and so overlaps all four cells around the corner at
  // (74, 74), as well as the body.
  auto found = w.ctx.physics().rect({60, 60, 30, 30}, 1, true, false, 16);
  ASSERT_EQ(found.size(), 5u);
  EXPECT_EQ(found[0].collider, b);
  const Vec2i order[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(found[i + 1].collider, w.ground);
    EXPECT_EQ(found[i + 1].cell, order[i]);
  }
  // One limit covers objects and cells together: here the body and one cell use it up.
  EXPECT_EQ(w.ctx.physics().rect({60, 60, 30, 30}, 1, true, false, 2).size(), 2u);
  // A rectangle that ends on a border does not reach the next cell; a point on a border is in the right cell.
  b->collision_layer = 0;
  auto inner = w.ctx.physics().rect({0, 0, 74, 74}, 1, true, false, 16);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0].cell, Vec2i(0, 0));
  auto on_border = w.ctx.physics().point({74, 10}, 1, true, false, 16);
  ASSERT_EQ(on_border.size(), 1u);
  EXPECT_EQ(on_border[0].cell, Vec2i(1, 0));
}

}  // namespace
