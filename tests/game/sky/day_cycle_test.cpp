// The cycle's arithmetic: the day alpha and night flag through a cycle, the tint and the space fade.
#include "game/sky/day_cycle.hpp"

#include <gtest/gtest.h>

namespace {

using namespace game::sky;

// The dusk fade runs from 270 to 300 s and the dawn fade from 570 to 600. The night flag turns at
// 300, when alpha reaches 0, while the music follows alpha below one half. At 290 alpha is 1 -
// 20/30 = 1/3, so the music is already at night and the flag is not.
TEST(DayCycle, AlphaAndNightFollowTheCycleWithTheDefaults) {
  struct Case {
    double t, alpha;
    bool night, music_night;
  };
  const Case cases[] = {
      {0, 1, false, false},         {269, 1, false, false},    {284, 1 - 14.0 / 30, false, false},
      {290, 1.0 / 3, false, true},  {300, 0, true, true},      {569, 0, true, true},
      {590, 2.0 / 3, true, false},  {599.9, 29.9 / 30, true, false},
  };
  // At this size neighbouring doubles lie about 2.4e-7 apart, hence the tolerance of 1e-6 below.
  const double epoch = 1'700'000'000.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const DayPoint p = day_point(epoch + c.t, epoch, DEFAULT_CYCLE_SEC, DEFAULT_TRANSITION_SEC);
    EXPECT_NEAR(p.t, c.t, 1e-6);
    EXPECT_NEAR(p.alpha, c.alpha, 1e-6);
    EXPECT_EQ(p.is_night, c.night);
    EXPECT_EQ(p.alpha < 0.5, c.music_night);
  }
}

TEST(DayCycle, AnEpochLaterThanNowStillLandsInsideTheCycle) {
  // A lead of exactly 600 must give 0 and not 600; 1234.5 wraps over several cycles to 565.5.
  for (double ahead : {1.0, 150.0, 599.0, 600.0, 1234.5}) {
    SCOPED_TRACE(ahead);
    const DayPoint p = day_point(1000.0, 1000.0 + ahead, 600, 30);
    EXPECT_GE(p.t, 0);
    EXPECT_LT(p.t, 600);
  }
  EXPECT_NEAR(day_point(1000.0, 1150.0, 600, 30).t, 450, 1e-9);  // 150 s ahead is 450 s into the cycle
}

TEST(DayCycle, AShortCycleClampsTheTransitionToHalfOfIt) {
  const DayPoint p = day_point(0.5, 0, 1.0, 30);  // fade = half: the whole first half is dusk
  EXPECT_NEAR(p.alpha, 0, 1e-9);
  // The clamped fade lasts 0.5 s, so 0.25 s is halfway through it.
  EXPECT_NEAR(day_point(0.25, 0, 1.0, 30).alpha, 0.5, 1e-9);
}

TEST(DayCycle, TintRunsFromTheNightGreyToWhite) {
  EXPECT_DOUBLE_EQ(tint_value(0), 148.0 / 255.0);
  EXPECT_DOUBLE_EQ(tint_value(1), 1.0);
  EXPECT_NEAR(tint_value(0.5), (148.0 / 255.0 + 1) / 2, 1e-12);
  // Alphas below 0 are clamped, not extrapolated to a darker grey.
  EXPECT_DOUBLE_EQ(tint_value(-3), 148.0 / 255.0);
}

TEST(DayCycle, SpaceAlphaIsASmoothstepOfTheProgress) {
  EXPECT_EQ(space_alpha(0, 0, 1, 1), 0);
  EXPECT_EQ(space_alpha(1, 0, 1, 1), 1);
  EXPECT_NEAR(space_alpha(0.5, 0, 1, 1), 0.5, 1e-12);
  // Visible (above 0.001) from a progress of about 0.0184.
  EXPECT_LT(space_alpha(0.0183, 0, 1, 1), 0.001);
  // With 3p² - 2p³, 0.0185 gives about 0.00101 and 0.0183 about 0.00099.
  EXPECT_GT(space_alpha(0.0185, 0, 1, 1), 0.001);
  // The last argument scales the finished curve, so full progress gives 0.5 here.
  EXPECT_NEAR(space_alpha(1, 0, 1, 0.5), 0.5, 1e-12);
  EXPECT_EQ(space_alpha(0.5, 0.5, 0.5, 1), 0) << "an empty range does not divide by zero";
}

}  // namespace
