// Drawing shapes built from simpler commands: the rounded rectangle's outline.
#include "engine/render/draw_list.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using eng::DrawCommand;
using eng::DrawList;
using eng::Vec2;

TEST(RoundedRect, ItsOutlineRunsAlongTheSidesAndRoundsEachCornerByTheRadius) {
  struct Case {
    eng::Rect2 r;
    double radius, want;  // the radius asked for and the one drawn
  } cases[] = {
      {{{10, 20}, {100, 40}}, 6, 6},
      {{{0, 0}, {30, 10}}, 12, 5},  // at most half the shorter side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    DrawList d;
    d.rounded_rect(c.r, c.radius, {1, 0, 0, 1});
    ASSERT_EQ(d.commands().size(), 1u);
    const DrawCommand& p = d.commands()[0];
    ASSERT_EQ(p.kind, DrawCommand::Kind::Polygon);
    const Vec2 lo = c.r.position, hi = c.r.position + c.r.size;
    double min_x = 1e9, min_y = 1e9, max_x = -1e9, max_y = -1e9;
    for (const Vec2& v : p.points) {
      min_x = std::min(min_x, v.x), max_x = std::max(max_x, v.x);
      min_y = std::min(min_y, v.y), max_y = std::max(max_y, v.y);
      // Beyond the straight parts of the sides, a point lies on its corner's circle.
      const Vec2 centre{std::clamp(v.x, lo.x + c.want, hi.x - c.want), std::clamp(v.y, lo.y + c.want, hi.y - c.want)};
      if (std::abs(v.x - centre.x) > 1e-9 && std::abs(v.y - centre.y) > 1e-9)
        EXPECT_NEAR((v - centre).length(), c.want, 1e-9);
    }
    EXPECT_NEAR(min_x, lo.x, 1e-9);
    EXPECT_NEAR(min_y, lo.y, 1e-9);
    EXPECT_NEAR(max_x, hi.x, 1e-9);
    EXPECT_NEAR(max_y, hi.y, 1e-9);
    for (const Vec2& corner : {lo, hi, Vec2{lo.x, hi.y}, Vec2{hi.x, lo.y}})
      for (const Vec2& v : p.points) EXPECT_GT((v - corner).length(), c.want * 0.4) << "the corner is cut";
  }
  // No radius: a plain rectangle.
  DrawList d;
  d.rounded_rect({{0, 0}, {8, 8}}, 0, {1, 1, 1, 1});
  EXPECT_EQ(d.commands().at(0).kind, DrawCommand::Kind::Rect);
}

}  // namespace
