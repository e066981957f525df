// Water and swimming: the probe and its two thresholds, the swim rule, the exit pop and its safe landing,
// a hurt carried out of the water, the underwater fall frames, and the oxygen rules reading the measurement.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/assets/procedural_catalog.hpp"
#include "engine/audio/audio_player.hpp"
#include "game/assembly/wiring.hpp"
#include "game/player/player_water.hpp"
#include "game/player/vitals.hpp"
#include "player_fixture.hpp"

namespace {

using eng::Vec2;
using game::Player;
using player_test::CELL;
using player_test::DT;
using player_test::Scene;

constexpr double PROBE_ROWS[7] = {-24, -24 + 52.0 / 6, -24 + 104.0 / 6, 2, -24 + 208.0 / 6, -24 + 260.0 / 6, 28};

struct Pool : Scene {
  // Water over columns x0 … x1 and rows y0 … y1.
  void water(int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) world->ground->set_cell({x, y}, world_model::SRC, world_model::T_WATER);
  }
  // These are unit tests of the water subsystem: the swimmer has its hooks and no others.
  Player* swimmer(Vec2 pos) {
    Player* p = spawn_unwired(pos);
    game::wire_water(*p);
    return p;
  }
};

// The body's y that puts exactly `rows` probe rows below the water surface at y = 0.
double y_with_rows_under(int rows) {
  if (rows == 0) return -PROBE_ROWS[6] - 1;
  if (rows == 7) return -PROBE_ROWS[0] + 1;
  return -(PROBE_ROWS[7 - rows - 1] + PROBE_ROWS[7 - rows]) / 2;
}

TEST(PlayerWater, TheProbeCountsRowsAndTheTwoThresholdsDecideWaterAndSwimming) {
  struct Row {
    int rows;
    bool in_water, swims;
  };
  const Row table[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, true, false},
                       {4, true, true},   {6, true, true},   {7, true, true}};
  for (const Row& r : table) {
    SCOPED_TRACE(r.rows);
    Pool s;
    s.water(-10, 10, 0, 20);
    Player* p = s.swimmer({0, y_with_rows_under(r.rows)});
    EXPECT_DOUBLE_EQ(game::measure_submergence(*p), r.rows / 7.0);
    // One ordinary step from rest: the measurement, then gravity or the swim rule.
    p->velocity = {};
    s.frames(1);
    EXPECT_DOUBLE_EQ(p->_submerged_frac, r.rows / 7.0);
    EXPECT_EQ(p->_in_water, r.in_water);
    const double g = s.ctx.physics().default_gravity();
    EXPECT_NEAR(p->velocity.y, (r.swims ? game::WATER_BUOYANCY_GRAV : g) * DT, 1e-9);
  }
}

TEST(PlayerWater, ARowCountsWhenOnlyOneOfItsThreePointsIsInWater) {
  Pool s;
  s.water(0, 0, 0, 20);  // one column: x 0 … 74
  for (double x : {-5.0, 79.0}) {
    SCOPED_TRACE(x);
    Player* p = s.swimmer({x, y_with_rows_under(5)});
    EXPECT_DOUBLE_EQ(game::measure_submergence(*p), 5 / 7.0);
    p->position.x = x < 0 ? -8 : 82;  // all three points clear of the column
    EXPECT_DOUBLE_EQ(game::measure_submergence(*p), 0.0);
  }
}

TEST(PlayerWater, SwimmersRiseAt260WithJumpHeldAndSinkAt420PerSecondTo462) {
  Pool s;
  s.water(-10, 10, 0, 40);
  Player* p = s.swimmer({0, 10 * CELL});
  s.frames(1);
  s.press("jump");
  double lowest = 0;
  for (int i = 0; i < 120; ++i) {
    s.frames(1);
    lowest = std::min(lowest, p->velocity.y);
  }
  EXPECT_DOUBLE_EQ(p->velocity.y, -game::WATER_ASCEND_SPEED);
  EXPECT_DOUBLE_EQ(lowest, -game::WATER_ASCEND_SPEED);
  s.release("jump");
  s.frames(1);
  EXPECT_NEAR(p->velocity.y, -game::WATER_ASCEND_SPEED + game::WATER_BUOYANCY_GRAV * DT, 1e-9);
  for (int i = 0; i < 150; ++i) s.frames(1);
  EXPECT_DOUBLE_EQ(p->velocity.y, 462.0);
  EXPECT_TRUE(p->_in_water);
  // The drag on the horizontal speed is 0.9 per second.
  p->velocity = {100, 0};
  game::swim_rule(*p, 0.5);
  EXPECT_NEAR(p->velocity.x, 100 * std::sqrt(0.9), 1e-9);
}

// A body that was in water at the last measurement and is out of it now, high above a floor.
struct Exit : Pool {
  Player* p = nullptr;
  explicit Exit(bool jump_held, double hurt_left = -1) {
    ground(-10, 10, 20, 21);
    p = swimmer({0, 0});
    frames(1);
    p->position = {0, 2 * CELL};
    p->velocity = {0, -100};
    p->_in_water = true;
    p->_submerged_frac = 4.0 / 7.0;
    if (hurt_left >= 0) {
      p->set_condition(game::Condition::HURT);
      p->_hurt_time_left = hurt_left;
    }
    if (jump_held) press("jump");
  }
};

TEST(PlayerWater, LeavingWithJumpHeldPopsOutAt720AndTheNextLandingIsSafe) {
  for (bool held : {true, false}) {
    SCOPED_TRACE(held);
    Exit e(held);
    e.frames(1);
    EXPECT_FALSE(e.p->_in_water);
    EXPECT_EQ(e.p->sprite->animation(), "jump");
    EXPECT_TRUE(e.p->_touched_water_in_air);
    if (held)
      EXPECT_DOUBLE_EQ(e.p->velocity.y, game::WATER_EXIT_BOOST_VY);
    else
      EXPECT_NEAR(e.p->velocity.y, -100 + e.ctx.physics().default_gravity() * DT, 1e-9);
    e.release("jump");
    for (int i = 0; i < 600 && !e.p->is_on_floor(); ++i) e.frames(1);
    ASSERT_TRUE(e.p->is_on_floor());
    EXPECT_EQ(e.p->health, Player::MAX_HEALTH);  // a fall of well over five cells
  }
}

TEST(PlayerWater, AHurtWithTimeLeftCarriesOutOfTheWaterAndSteersAUsedUpOneEnds) {
  {
    Exit e(false, 0.3);
    e.press("right");
    e.frames(1);
    EXPECT_TRUE(e.p->is_hurt());
    EXPECT_TRUE(e.p->_suspend_hurt_airborne);
    e.frames(5);
    EXPECT_GT(e.p->velocity.x, 0.0);  // steers in the air
    EXPECT_NE(e.p->sprite->animation(), "hurt");
  }
  {
    Exit e(false, 0.0);
    e.frames(1);
    EXPECT_FALSE(e.p->is_hurt());
    EXPECT_FALSE(e.p->_suspend_hurt_airborne);
  }
}

TEST(PlayerWater, AnEntryIntoTheWaterEndsACarriedHurt) {
  Pool s;
  s.water(-10, 10, 0, 20);
  Player* p = s.swimmer({0, 5 * CELL});
  p->set_condition(game::Condition::HURT);
  p->_suspend_hurt_airborne = true;
  s.frames(1);
  EXPECT_TRUE(p->_in_water);
  EXPECT_FALSE(p->_suspend_hurt_airborne);
}

TEST(PlayerWater, TheUnderwaterFallStepsAt24FramesPerSecondBetween0And16) {
  Pool s;
  Player* p = s.swimmer({0, -5000});
  p->sprite->play("fall");
  p->sprite->frame = 5;
  game::drive_underwater_fall_anim(*p, 0.1);  // 2.4 frames' worth
  EXPECT_EQ(p->sprite->frame, 7);
  EXPECT_FALSE(p->sprite->is_playing());
  EXPECT_EQ(p->sprite->speed_scale, 0.0);
  game::drive_underwater_fall_anim(*p, 0.1);  // the fraction carries over: 4.8 frames in all
  EXPECT_EQ(p->sprite->frame, 9);
  game::drive_underwater_fall_anim(*p, 5.0);
  EXPECT_EQ(p->sprite->frame, 16);
  game::drive_underwater_fall_anim(*p, 1.0);
  EXPECT_EQ(p->sprite->frame, 16);
  s.press("jump");
  game::drive_underwater_fall_anim(*p, 0.25);
  EXPECT_EQ(p->sprite->frame, 10);
  game::drive_underwater_fall_anim(*p, 5.0);
  EXPECT_EQ(p->sprite->frame, 0);
  game::reset_uw_fall_anim(*p);
  EXPECT_EQ(p->sprite->speed_scale, 1.0);
  EXPECT_TRUE(p->sprite->is_playing());
  EXPECT_FALSE(p->_uw_fall_active);
  // A new drive starts from the frame now showing, clamped to the range.
  p->sprite->frame = 3;
  game::drive_underwater_fall_anim(*p, 0.0);
  EXPECT_DOUBLE_EQ(p->_uw_fall_frame_f, 3.0);
}

TEST(PlayerWater, SwimmingShowsTheFallAnimationSteppedByTheStep) {
  Pool s;
  s.water(-10, 10, 0, 40);
  Player* p = s.swimmer({0, 10 * CELL});
  s.frames(1);
  EXPECT_EQ(p->sprite->animation(), "fall");
  const int start = p->sprite->frame;
  s.frames(10);  // 10 steps of 0.4 frames
  EXPECT_EQ(p->sprite->frame, std::min(16, start + 4));
}

TEST(PlayerWater, DyingInWaterAndRespawningOnLandLeavesTheWaterInTheFirstStep) {
  Pool s;
  s.water(-10, 10, 0, 5);
  s.ground(20, 30, 20, 21);
  Player* p = s.swimmer({0, 2 * CELL});
  s.frames(2);
  ASSERT_TRUE(p->_in_water);
  p->_die();
  s.frames(30);
  EXPECT_TRUE(p->_in_water);  // the dead course measures nothing
  p->set_condition(game::Condition::ALIVE);
  p->_state = game::AnimState::IDLE;
  // What the respawn resets; the water flags keep their values.
  p->position = {25 * CELL, 10 * CELL};
  p->velocity = {};
  p->_fall_peak_y = p->position.y;
  p->_max_fall_px = 0;
  p->_touched_water_in_air = false;
  s.frames(1);
  EXPECT_FALSE(p->_in_water);
  EXPECT_EQ(p->sprite->animation(), "jump");
  EXPECT_TRUE(p->_touched_water_in_air);
  for (int i = 0; i < 600 && !p->is_on_floor(); ++i) s.frames(1);
  ASSERT_TRUE(p->is_on_floor());
  EXPECT_EQ(p->health, Player::MAX_HEALTH);
}

TEST(PlayerWater, EntryAndExitPlayAClipOfTheirOwnAndSwitchTheAmbienceOnTheBoundaryOnly) {
  Pool s;
  for (auto* paths : {&game::PATH_ENTER_WATER, &game::PATH_EXIT_WATER})
    for (const char* path : *paths)
      s.ctx.assets().catalog().add_sound(path, [](std::string_view) {
        eng::AudioStream a;
        a.pcm.assign(22050, 0);
        return a;
      });
  s.water(-10, 10, 0, 20);
  Player* p = s.swimmer({0, -5 * CELL});
  auto* water = p->make_child<eng::AudioPlayer>("water");
  auto* ambience = p->make_child<eng::AudioPlayer>("underwater");
  ambience->loop = true;
  auto hum = std::make_shared<eng::AudioStream>();
  hum->pcm.assign(22050, 0);
  ambience->stream = hum;
  int strokes_stopped = 0;
  p->hooks.stop_swim_strokes = [&](Player&) { ++strokes_stopped; };
  auto in = [](const std::array<const char*, 3>& paths, const std::string& path) {
    for (const char* c : paths)
      if (path == c) return true;
    return false;
  };
  s.frames(1);
  EXPECT_TRUE(water->stream_path.empty());
  p->position = {0, y_with_rows_under(2)};  // in water, not swimming
  s.frames(1);
  ASSERT_TRUE(p->_in_water);
  EXPECT_TRUE(in(game::PATH_ENTER_WATER, water->stream_path)) << water->stream_path;
  EXPECT_TRUE(water->is_playing());
  EXPECT_TRUE(ambience->is_playing());
  water->stream_path.clear();
  p->position = {0, y_with_rows_under(6)};  // crossing the swimming boundary is no event
  s.frames(1);
  EXPECT_TRUE(water->stream_path.empty());
  p->position = {0, y_with_rows_under(1)};
  s.frames(1);
  EXPECT_FALSE(p->_in_water);
  EXPECT_TRUE(in(game::PATH_EXIT_WATER, water->stream_path)) << water->stream_path;
  EXPECT_FALSE(ambience->is_playing());
  EXPECT_EQ(strokes_stopped, 1);
}

TEST(PlayerWater, TheOxygenRulesReadTheMeasurementInEitherInstallOrder) {
  for (bool water_first : {true, false}) {
    SCOPED_TRACE(water_first);
    Pool s;
    s.water(-10, 10, 0, 40);
    // A unit test of the two installers: the player is made without the world's own hooks.
    Player* p = s.spawn_unwired({0, 10 * CELL});
    if (water_first) game::wire_water(*p);
    game::wire_vitals(*p);
    if (!water_first) game::wire_water(*p);
    ASSERT_EQ(p->oxygen, game::OXYGEN_MAX);
    for (int i = 0; i < 160; ++i) s.frames(1);  // a little over 2.5 s under water
    EXPECT_TRUE(p->_in_water);
    EXPECT_EQ(p->oxygen, game::OXYGEN_MAX - 1);
  }
}

}  // namespace
