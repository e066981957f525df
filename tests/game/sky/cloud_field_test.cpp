// The drifting clouds: the pool, the first scatter and its cull, fair places, speeds and the spawns ahead.
#include "game/sky/cloud_field.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/render/viewport.hpp"
#include "engine/testing/harness.hpp"
#include "game/sky/sky.hpp"

namespace {

using eng::testkit::Harness;
using eng::testkit::Instance;
using game::CloudField;

Harness::Opts opts() {
  Harness::Opts o;
  o.screen = [](eng::Context& ctx) {
    game::register_sky_art(ctx.assets().catalog());
    auto s = std::make_unique<eng::Node>("Screen");
    s->make_child<CloudField>();
    return s;
  };
  return o;
}

// No name is passed when the child is made, so this lookup relies on the field calling itself
// "clouds".
CloudField& field_of(Instance& i) { return *dynamic_cast<CloudField*>(i.screen()->find("clouds")); }

// Sideways the limits move with the view, up and down they follow the field's own y range. With a
// view from 0 to 1000, x may run from -22000 to 23000, edges included.
bool inside_kill_bounds(const CloudField& f, const eng::Sprite* s) {
  const eng::Rect2 r = f.visible_rect();
  return s->position.x >= r.position.x - 22000 && s->position.x <= r.end().x + 22000 &&
         s->position.y >= f.y_min - 800 && s->position.y <= f.y_max + 800;
}

TEST(CloudField, StartUpScattersTwentyEightAndTheFirstFrameCullsThoseFarOutOfView) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  CloudField& f = field_of(i);
  EXPECT_EQ(f.child_count(), 48u);
  EXPECT_EQ(f.active_count(), 28u);
  EXPECT_EQ(f.pooled_count(), 20u);
  // Counted before the frame, since the cull runs in it. The fastest cloud drifts only 0.8 px in
  // that frame.
  int inside = 0;
  for (const eng::Sprite* s : f.active()) {
    EXPECT_GE(s->position.x, -40000);
    EXPECT_LE(s->position.x, 40000);
    inside += inside_kill_bounds(f, s);
  }
  h.frame();
  EXPECT_EQ(int(f.active_count()), inside);
  EXPECT_LT(f.active_count(), 28u) << "most of an 80000 px scatter lies beyond the kill bounds";
  for (const eng::Sprite* s : f.active()) {
    EXPECT_TRUE(s->visible);
    EXPECT_TRUE(inside_kill_bounds(f, s));
  }
  // Pooled sprites stay children of the field and are merely hidden, so the hidden children must
  // match the pool's size.
  size_t hidden = 0;
  for (size_t k = 0; k < f.child_count(); ++k) hidden += !dynamic_cast<eng::Sprite*>(f.child(k))->visible;
  EXPECT_EQ(hidden, f.pooled_count());
}

TEST(CloudField, CloudsDriftLeftFasterWhenBiggerAndNewOnesComeFromFarRight) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  CloudField& f = field_of(i);
  h.frame();
  for (const eng::Sprite* s : f.active()) {
    const double sc = s->scale.x;
    EXPECT_GE(sc, 0.7);
    EXPECT_LE(sc, 1.4);
    // Takes the size factor out of the speed again. The factor is 0.7 at scale 0.7 and 1.2 at
    // scale 1.4, so a big cloud moving at -48 was drawn as -40, the fast end of the range.
    const double drawn = f.speed_of(s) / (0.7 + 0.5 * (sc - 0.7) / 0.7);
    EXPECT_GE(drawn, -40 - 1e-9);
    EXPECT_LE(drawn, -15 + 1e-9);
    EXPECT_FLOAT_EQ(s->modulate.a, 0.92f);
  }
  const eng::Sprite* some = f.active().front();
  const double x0 = some->position.x, v = f.speed_of(some);
  h.frame();
  EXPECT_NEAR(some->position.x - x0, v / 60, 1e-6);

  const double right = f.visible_rect().end().x;
  const size_t before = f.active_count();
  h.frames(16 * 60);  // past the longest wait
  EXPECT_GT(f.active_count(), before);
  bool ahead = false;
  // 48 px/s is the top speed, so even a cloud spawned at the start of the 16 s has moved at most
  // 768 px. One that began 2000 past the edge is still more than 1232 past it.
  for (const eng::Sprite* s : f.active()) ahead |= s->position.x > right + 2000 - 16 * 48;
  EXPECT_TRUE(ahead);
  EXPECT_LE(f.active_count() + f.pooled_count(), 48u);
}

TEST(CloudField, AFairPlaceKeepsTheGapWhenItCanAndTheBestPlaceWhenItCannot) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  CloudField& f = field_of(i);
  h.frame();
  auto nearest = [&](double x) {
    double d = 1e18;
    for (const eng::Sprite* s : f.active()) d = std::min(d, std::abs(s->position.x - x));
    return d;
  };
  // With no active cloud the nearest distance would stay at 1e18 and the gap check would pass
  // without testing anything.
  ASSERT_GT(f.active_count(), 0u);
  for (int k = 0; k < 50; ++k) {
    const double x = f._find_fair_x(100000, 200000);  // far from every cloud
    EXPECT_GE(nearest(x), 1400);
  }
  // The span is 20 px wide around an existing cloud, so no candidate can be more than 10 px from
  // it and the 1400 gap is out of reach.
  const double at = f.active().front()->position.x;
  const double x = f._find_fair_x(at - 10, at + 10);  // nowhere far enough: still a place in the span
  EXPECT_GE(x, at - 10);
  EXPECT_LE(x, at + 10);
}

TEST(CloudField, AnEmptyPoolMakesASpawnDoNothing) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  CloudField& f = field_of(i);
  while (f.pooled_count() > 0) f._spawn_into(-100, 100);
  // No frame has run, so nothing was culled: the 28 scattered clouds plus the 20 from the pool
  // make 48.
  EXPECT_EQ(f.active_count(), 48u);
  f._spawn_into(-100, 100);
  EXPECT_EQ(f.active_count(), 48u);
}

}  // namespace
