// Fall tracking: landing damage by height, water and teleport excuses, the developer's safe height, the
// landing after a hurt bounce, and the abyss.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "player_fixture.hpp"

namespace {

using eng::Vec2;
using game::Player;
using player_test::CELL;
using player_test::Scene;

constexpr int FLOOR_ROW = 2;

struct Thud {
  int blocks;
  bool water;
};

// A player dropped from `drop` px above a floor, recording the damage and landing sounds it gets.
struct Drop : Scene {
  Player* p = nullptr;
  std::vector<int> damage;
  std::vector<Thud> thuds;
  std::vector<int> landing_steps;

  Drop() { ground(-10, 10, FLOOR_ROW, FLOOR_ROW + 1); }
  Player* make(double drop, bool record_damage = true) {
    p = spawn({0, standing_y(FLOOR_ROW) - drop});
    if (record_damage) p->hooks.apply_damage = [this](Player&, int n) { damage.push_back(n); };
    p->hooks.fall_land_sound = [this](Player&, int blocks, bool water) { thuds.push_back({blocks, water}); };
    p->hooks.landing_step_sound = [this](Player&, int blocks) { landing_steps.push_back(blocks); };
    return p;
  }
  // Runs until the first landing (or gives up after 20 s).
  bool land() {
    for (int i = 0; i < 1200; ++i) {
      frames();
      if (!thuds.empty()) return true;
    }
    return false;
  }
  int total_damage() const {
    int t = 0;
    for (int d : damage) t += d;
    return t;
  }
};

// The drop is what the airborne steps measured: the landing step's own travel is not part of it. So the rows
// set the measured drop on a player in its last airborne step, a pixel above the floor.
TEST(PlayerFallDamage, LandingsHurtByTheMeasuredDropInBlocks) {
  struct Row {
    double drop_px;
    int blocks, half_hearts;
  };
  const Row rows[] = {
      {0, 0, 0},     {100, 1, 0},   {369, 4, 0},   {370, 5, 1},   {6 * CELL, 6, 1},  {518.5, 7, 2},
      {592, 8, 2},   {666, 9, 3},   {740, 10, 3},  {888, 12, 4},  {1036, 14, 5},     {1036 + 700, 23, 10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "drop " << r.drop_px);
    Drop d;
    d.make(3);
    d.frames(4);
    ASSERT_FALSE(d.p->is_on_floor());
    d.p->_fall_peak_y = d.p->position.y - r.drop_px;
    d.p->_max_fall_px = r.drop_px;
    d.frames();
    ASSERT_FALSE(d.thuds.empty());
    ASSERT_EQ(d.thuds.size(), 1u);
    EXPECT_EQ(d.thuds[0].blocks, r.blocks);
    EXPECT_FALSE(d.thuds[0].water);
    EXPECT_EQ(d.total_damage(), r.half_hearts);
    EXPECT_EQ(d.damage.size(), r.half_hearts ? 1u : 0u);
    EXPECT_EQ(d.landing_steps, std::vector<int>{r.blocks});
    EXPECT_EQ(d.p->_max_fall_px, 0.0);  // the airborne stretch ends with the landing
    EXPECT_NEAR(d.p->_fall_peak_y, d.p->position.y, 1e-9);
  }
}

TEST(PlayerFallDamage, RealFallsHurtByTheirHeight) {
  struct Row {
    double height_px;  // the last step's travel (under 25 px here) is not measured
    int blocks, half_hearts;
  };
  for (Row r : {Row{4 * CELL - 10, 3, 0}, Row{6 * CELL + 20, 6, 1}, Row{14 * CELL + 40, 14, 5}}) {
    SCOPED_TRACE(testing::Message() << "height " << r.height_px);
    Drop d;
    d.make(r.height_px);
    ASSERT_TRUE(d.land());
    EXPECT_EQ(d.thuds[0].blocks, r.blocks);
    EXPECT_EQ(d.total_damage(), r.half_hearts);
  }
}

TEST(PlayerFallDamage, TheDevelopersSafeHeightMovesTheThreshold) {
  struct Row {
    int max_fall;
    double drop_px;
    int half_hearts;
  };
  for (Row r : {Row{10, 9 * CELL + 1, 0}, Row{10, 10 * CELL + 30, 1}, Row{0, 20, 1}, Row{-3, 20, 1},
                Row{0, 2 * CELL + 30, 2}}) {
    SCOPED_TRACE(testing::Message() << "max fall " << r.max_fall << ", drop " << r.drop_px);
    Drop d;
    d.make(r.drop_px)->cli_set_max_fall(r.max_fall);
    EXPECT_EQ(d.p->MAXIMUM_BLOCK_FALL, std::max(0, r.max_fall));
    ASSERT_TRUE(d.land());
    EXPECT_EQ(d.total_damage(), r.half_hearts);
  }
}

TEST(PlayerFallDamage, AHopWithNoSafeHeightHurtsOnceAndTheBounceLandingIsExcused) {
  Drop d;
  d.make(0, false);
  d.p->cli_set_max_fall(0);
  // This bare scene has no world, so no damage pipeline: a stand-in hurt does what the pipeline does to the body
  // (the bounce and the excuse for its landing), so that only the fall rule is under test here. The pipeline's
  // own bounce is tested with damage.
  d.p->hooks.apply_damage = [&](Player& pl, int n) {
    d.damage.push_back(n);
    pl.set_condition(game::Condition::HURT);
    pl.velocity.y = -350;
    pl.set_snap_suspended(true);
    pl._ignore_next_landing_damage = true;
  };
  d.frames(5);
  d.thuds.clear();
  d.press("jump");
  d.frames();
  d.release("jump");
  for (int i = 0; i < 300 && d.thuds.size() < 2; ++i) d.frames();
  ASSERT_EQ(d.thuds.size(), 2u);  // the hop's landing and the bounce's
  ASSERT_EQ(d.damage.size(), 1u);
  EXPECT_EQ(d.damage[0], 1 + d.thuds[0].blocks / 2);
  EXPECT_FALSE(d.p->is_hurt());  // the undamaged landing ends the hurt
  d.frames(120);
  EXPECT_EQ(d.damage.size(), 1u);
}

TEST(PlayerFallDamage, WaterInAnyAirborneStepExcusesTheLandingAndItsThud) {
  Drop d;
  d.make(12 * CELL);
  const double water_top = d.p->position.y + 3 * CELL, water_bottom = water_top + CELL;
  d.p->hooks.measure_water = [&](Player& pl, double) {
    pl._submerged_frac = pl.position.y > water_top && pl.position.y < water_bottom ? 0.3 : 0.0;
    pl._in_water = pl._submerged_frac >= 0.25;
  };
  ASSERT_TRUE(d.land());
  EXPECT_TRUE(d.thuds[0].water);
  EXPECT_GE(d.thuds[0].blocks, 11);
  EXPECT_TRUE(d.damage.empty());
}

TEST(PlayerTeleport, ASnapTeleportExcusesTheNextLandingFromAnyHeight) {
  Drop d;
  d.make(0);
  d.frames(5);
  d.thuds.clear();
  d.p->cli_snap_teleport_to({0, Scene::standing_y(FLOOR_ROW) - 20 * CELL});
  EXPECT_EQ(d.p->velocity, Vec2());
  EXPECT_EQ(d.p->floor_snap_length, Player::FLOOR_SNAP);
  ASSERT_TRUE(d.land());
  EXPECT_GE(d.thuds[0].blocks, 19);
  EXPECT_TRUE(d.damage.empty());
  // The excuse is spent: the next long fall hurts again.
  d.thuds.clear();
  d.p->position = {0, Scene::standing_y(FLOOR_ROW) - 6 * CELL - 20};
  ASSERT_TRUE(d.land());
  EXPECT_EQ(d.total_damage(), 1);
}

TEST(PlayerTeleport, AWarpExcusesShortDropsAndCountsLongerOnesFromTheArrival) {
  struct Row {
    const char* what;
    bool from_floor;    // standing when warped (else in mid-air, rising, warped upward)
    double arrive_above;  // px above the standing height
    int half_hearts;
  };
  const Row rows[] = {
      {"from standing, landing within the guard", true, 40, 0},
      {"from standing, a long fall counts from the arrival", true, 8 * CELL + 30, 5},
      {"upward in mid-air: the whole fall from the arrival", false, 5 * CELL + 30, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Drop d;
    d.make(r.from_floor ? 0 : 2 * CELL);
    d.p->cli_set_max_fall(r.from_floor ? 0 : 5);  // with no safe height only the excuse saves a landing
    if (r.from_floor) {
      d.frames(5);
      d.thuds.clear();
      ASSERT_TRUE(d.p->is_on_floor());
    } else {
      d.frames(2);
      ASSERT_FALSE(d.p->is_on_floor());
    }
    const Vec2 from = d.p->position;
    d.p->position = {0, Scene::standing_y(FLOOR_ROW) - r.arrive_above};
    d.p->reset_fall_state_after_teleport(from);
    EXPECT_EQ(d.p->_tp_guard_on, r.from_floor);
    EXPECT_NEAR(d.p->_tp_guard_px, 55.5, 1e-9);
    ASSERT_TRUE(d.land());
    EXPECT_EQ(d.total_damage(), r.half_hearts);
  }
}

TEST(PlayerTeleport, AWarpedLongFallCountsItsBlocksFromTheArrivalPoint) {
  Drop d;
  d.make(0);
  d.frames(5);
  d.thuds.clear();
  const Vec2 from = d.p->position;
  d.p->position = {0, Scene::standing_y(FLOOR_ROW) - (8 * CELL + 30)};
  d.p->reset_fall_state_after_teleport(from);
  ASSERT_TRUE(d.land());
  EXPECT_EQ(d.thuds[0].blocks, 8);
  EXPECT_EQ(d.total_damage(), 2);
}

TEST(PlayerAbyss, BelowTheLineHealthDrainsHalfAHeartEveryHalfSecondToDeath) {
  Scene s;
  Player* p = s.spawn({0, Player::ABYSS_Y + 1});
  p->absorption = 4;
  int flashes = 0;
  p->hooks.hearts_flash = [&](Player&, int) { ++flashes; };
  int died_at = -1;
  for (int i = 1; i <= 400 && died_at < 0; ++i) {
    s.frames();
    if (p->is_dead()) died_at = i;
  }
  EXPECT_NEAR(died_at, 300, 1);  // ten ticks of 0.5 s
  EXPECT_EQ(p->health, 0);
  EXPECT_EQ(p->absorption, 4);
  EXPECT_EQ(flashes, 10);
}

TEST(PlayerAbyss, LeavingTheAbyssForOneStepRestartsTheCount) {
  Scene s;
  Player* p = s.spawn({0, 0});
  s.frames();
  p->position.y = Player::ABYSS_Y + 10;
  p->_update_abyss_damage(0.4);
  p->position.y = Player::ABYSS_Y - 10;
  p->_update_abyss_damage(1.0 / 60);
  p->position.y = Player::ABYSS_Y + 10;
  p->_update_abyss_damage(0.4);
  EXPECT_EQ(p->health, 10);
  p->_update_abyss_damage(0.1);
  EXPECT_EQ(p->health, 9);
  p->_update_abyss_damage(1.0);
  EXPECT_EQ(p->health, 7);
}

TEST(PlayerFallDamage, AFallEndingInLockedStepsIsJudgedAtTheFirstOrdinaryStepWithTheDropMeasuredBefore) {
  Drop d;
  d.make(6 * CELL + 30);
  d.frames(20);  // 20 steps: about 54 px measured so far
  const double measured = d.p->_max_fall_px;
  ASSERT_GT(measured, 40.0);
  d.p->set_input_locked(true);
  for (int i = 0; i < 120 && !d.p->is_on_floor(); ++i) d.frames();
  ASSERT_TRUE(d.p->is_on_floor());
  d.frames(10);
  EXPECT_TRUE(d.thuds.empty());
  EXPECT_EQ(d.p->_max_fall_px, measured);
  d.p->set_input_locked(false);
  d.frames();
  ASSERT_EQ(d.thuds.size(), 1u);
  EXPECT_EQ(d.thuds[0].blocks, 0);
  EXPECT_TRUE(d.damage.empty());
}

TEST(PlayerFallDamage, AnUnhurtLandingEndsTheHurt) {
  Drop d;
  d.make(2 * CELL);
  d.frames();
  d.p->set_condition(game::Condition::HURT);
  ASSERT_TRUE(d.land());
  EXPECT_FALSE(d.p->is_hurt());
  EXPECT_EQ(d.p->sprite->animation(), "default");
}

}  // namespace
