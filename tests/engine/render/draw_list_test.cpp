// Drawing shapes built from simpler commands (the rounded rectangle's outline) and turned text's placement.
#include "engine/render/draw_list.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/render/renderer.hpp"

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

TEST(TurnedText, ItTurnsAndScalesAboutTheLeftEndOfItsBaseline) {
  // Metric text "abcd" at size 10: 22 wide, its top 8 above the baseline, 12 high.
  const eng::MetricFont metric;
  struct Case {
    double angle, scale;
    eng::Rect2 want;
  } cases[] = {
      {0, 1, {{100, 42}, {22, 12}}},
      {std::numbers::pi / 2, 1, {{96, 50}, {12, 22}}},  // a quarter turn clockwise: reads downward
      {std::numbers::pi / 2, 0.5, {{98, 50}, {6, 11}}},
      {std::numbers::pi, 1, {{78, 46}, {22, 12}}},      // upside down, reading leftward
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.scale);
    DrawList d;
    d.text_rotated(nullptr, {100, 50}, "abcd", 10, {0, 0, 0, 1}, c.angle, c.scale);
    const DrawCommand& t = d.commands().at(0);
    EXPECT_EQ(t.kind, DrawCommand::Kind::Text);
    const eng::Rect2 b = eng::screen_bounds(t, {}, metric);
    EXPECT_NEAR(b.position.x, c.want.position.x, 1e-9);
    EXPECT_NEAR(b.position.y, c.want.position.y, 1e-9);
    EXPECT_NEAR(b.size.x, c.want.size.x, 1e-9);
    EXPECT_NEAR(b.size.y, c.want.size.y, 1e-9);
  }
}

}  // namespace
