// The owner's movement step: walking, running, turning, air control, jump buffer and grace time, step-up,
// swept long falls, gravity caps, the jump retune, camera zoom, position saving and the space fade.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/render/camera.hpp"
#include "game/session/game_session.hpp"
#include "game/session/player_save.hpp"
#include "game/player/peer_identity.hpp"
#include "game/player/space_fade.hpp"
#include "game/world_model/ground_tile_set.hpp"
#include "player_fixture.hpp"

namespace {

using eng::Vec2;
using game::Player;
using player_test::CELL;
using player_test::DT;
using player_test::Scene;

// Row 1 has its top face at y = 74, so a standing body's origin is at 74 - 26 = 48, less the
// contact gap. Row 0 is the first row of cells above the floor.
constexpr int FLOOR_ROW = 1;

// A player standing still on a long floor after a few settling steps.
struct Ground : Scene {
  Player* p = nullptr;
  // The floor spans x = -1480 to 5994, so no walk in these tests reaches an end. The three
  // settling steps give the body floor contact before a test presses a key; without them the first
  // measured step could still count as airborne.
  explicit Ground(double x = 300) {
    ground(-20, 80, FLOOR_ROW, FLOOR_ROW + 1);
    p = spawn({x, standing_y(FLOOR_ROW)});
    frames(3);
  }
  // Tables that list one value per step hold only if a frame runs exactly one fixed step, so this
  // checks it each time. A failed ASSERT here returns from step() alone; the calling test carries
  // on.
  void step() {
    frames(1);
    ASSERT_EQ(ctx.fixed_steps_last_frame(), 1);
  }
};

TEST(PlayerMovement, WalkingAndRunningAccelerateToTheirTargetSpeeds) {
  struct Row {
    const char* what;
    int hunger;
    bool run;
    // Both speeds grow by 60 per step (3600 px/s² over 60 steps a second) and stop at the target:
    // walking goes 180, then 200 rather than 240, and running goes 480, then 500 rather than 540.
    std::vector<double> vx;  // after each step
  };
  // Hunger 3 and 4 sit on either side of the limit for running. With 3 the run key is held but the
  // speed still stops at 200; with 4 the fourth step already passes it with 240.
  const Row rows[] = {
      {"walk", 10, false, {60, 120, 180, 200, 200}},
      {"run", 10, true, {60, 120, 180, 240, 300, 360, 420, 480, 500, 500}},
      {"run while hungry walks", 3, true, {60, 120, 180, 200, 200}},
      {"run at hunger 4", 4, true, {60, 120, 180, 240}},
  };
  // A fresh scene per row keeps held keys, speed and hunger from leaking into the next row.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Ground g;
    ASSERT_TRUE(g.p->is_on_floor());
    g.p->hunger = r.hunger;
    g.press("right");
    if (r.run) g.press("ui_run");
    for (double want : r.vx) {
      g.step();
      EXPECT_NEAR(g.p->velocity.x, want, 1e-6);
      EXPECT_TRUE(g.p->is_on_floor());
    }
  }
}

TEST(PlayerMovement, AGeneratedTrunkIsWalkedThroughWhileTheSameLogsPlacedStopThePlayer) {
  constexpr int TRUNK_X = 8, TRUNK_HEIGHT = 4;
  struct Row {
    const char* what;
    int alt;
    bool passes;
  };
  const Row rows[] = {{"a generated trunk", world_model::ALT_LOG_DECOR, true}, {"placed logs", 0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Ground g;
    // The trunk stands on the floor in rows 0 to -3 and covers x = 592 to 666. Only the
    // alternative id of the cells differs between the two rows; position and tile are the same.
    for (int i = 1; i <= TRUNK_HEIGHT; ++i)
      g.world->ground->set_cell({TRUNK_X, FLOOR_ROW - i}, world_model::SRC, world_model::T_LOG, r.alt);
    g.press("right");
    g.frames(150);  // two and a half seconds at walking speed: 500 px, past the trunk unless it stops the player
    // The walker starts at 300 and loses about 4 px while speeding up, so it ends near 796, beyond
    // the 740 asked for here. A blocked walker must stay left of the trunk's near edge at 592.
    if (r.passes) {
      EXPECT_GT(g.p->position.x, (TRUNK_X + 2) * CELL);
    } else {
      EXPECT_LT(g.p->position.x, TRUNK_X * CELL);
    }
    EXPECT_TRUE(g.p->is_on_floor());
    EXPECT_NEAR(g.p->position.y, Scene::standing_y(FLOOR_ROW), 1) << "the player went over, not through";
  }
}

TEST(PlayerMovement, ReversingOnTheFloorBrakesWithTheTurnBoostAboveTwentyThenAccelerates) {
  Ground g;
  g.press("right");
  for (int i = 0; i < 5; ++i) g.step();
  ASSERT_NEAR(g.p->velocity.x, 200, 1e-9);
  g.release("right");
  // Release and press happen between two steps, so no step runs without input and the first one
  // already brakes as a reversal.
  g.press("left");
  // 7140 px/s² (119 per step) while above 20 in the old direction, then 3600 (60 per step).
  for (double want : {81.0, -38.0, -98.0, -158.0, -200.0, -200.0}) {
    // The boost is chosen by the speed at the start of a step and lasts the whole step: 81 is
    // still above 20, so 119 comes off and the speed passes through zero to -38. From there it is
    // 60 a step, with -218 held at -200.
    g.step();
    EXPECT_NEAR(g.p->velocity.x, want, 1e-6);
  }
  EXPECT_TRUE(g.p->sprite->flip_h);
}

TEST(PlayerMovement, WithoutInputTheFloorBrakesToRest) {
  Ground g;
  g.press("right");
  for (int i = 0; i < 5; ++i) g.step();
  g.release("right");
  // Braking without input takes 70 per step (4200 px/s²): 200, 130, 60, and then 0, because the
  // last step must stop at rest instead of running on to -10.
  for (double want : {130.0, 60.0, 0.0, 0.0}) {
    g.step();
    EXPECT_NEAR(g.p->velocity.x, want, 1e-6);
  }
}

TEST(PlayerMovement, AirControlIsWeakerAwayFromTheApexAndNeverTurnsTheSprite) {
  Scene s;
  // There is no ground in this scene, so the player stays airborne for the whole test.
  Player* p = s.spawn({0, -5000});
  s.press("left");
  // Vertical speed 16, 33, 49 (near the apex: 3100 px/s²), then 65 and more (2200 px/s²).
  for (double want : {-51.6667, -103.3333, -155.0, -191.6667, -200.0}) {
    // Near the apex a step adds 3100 / 60 = 51.67; after three of them 2200 / 60 = 36.67 takes 155
    // to 191.67. The fifth step would pass the walking speed and is held at 200.
    s.frames();
    EXPECT_NEAR(p->velocity.x, want, 1e-3);
  }
  // Left is held throughout, and on the floor that flips the sprite, as the reversing test shows.
  // In the air the facing must stay as it was.
  EXPECT_FALSE(p->sprite->flip_h);
}

// The step in which the falling player first has floor contact, and its gap above the floor one step before.
struct Landing {
  // Counted from 1 for the first frame after the spawn; -1 means no landing within 199 frames.
  int step;
  double gap_before;
};
// A rehearsal without input. The fall is repeatable, so the jump buffer test can time its presses
// against the step found here, provided it uses the same floor and height.
Landing landing_of(double height) {
  Scene s;
  s.ground(-5, 5, FLOOR_ROW, FLOOR_ROW);
  Player* p = s.spawn({0, Scene::standing_y(FLOOR_ROW) - height});
  double prev_y = p->position.y;
  for (int i = 1; i < 200; ++i) {
    s.frames();
    // prev_y still holds the position from before this step, which is what gives the gap ahead of
    // the landing.
    if (p->is_on_floor()) return {i, Scene::standing_y(FLOOR_ROW) - prev_y};
    prev_y = p->position.y;
  }
  return {-1, 0};
}

TEST(PlayerJump, APressUpTo014SecondsBeforeLandingJumpsInTheFirstStepOnTheFloor) {
  const Landing land = landing_of(150);
  ASSERT_GT(land.step, 10);
  ASSERT_GT(land.gap_before, 2.5);  // no grace time from hovering just above the floor
  struct Row {
    int steps_before;  // the press is first seen this many steps before the first step on the floor
    bool jumps;
  };
  // The buffer of 0.14 s is 8.4 steps long: a press 8 steps early is 0.133 s old and still counts,
  // one 9 steps early is 0.15 s old and has lapsed.
  for (Row r : {Row{1, true}, Row{5, true}, Row{8, true}, Row{9, false}, Row{12, false}}) {
    SCOPED_TRACE(testing::Message() << r.steps_before << " steps before");
    Scene s;
    s.ground(-5, 5, FLOOR_ROW, FLOOR_ROW);
    Player* p = s.spawn({0, Scene::standing_y(FLOOR_ROW) - 150});
    // Contact is made at the end of step land.step, so the step after it is the first to begin on
    // the floor and the first in which a buffered press can jump.
    const int first_on_floor = land.step + 1;
    s.frames(first_on_floor - r.steps_before - 1);
    s.press("jump");
    // The two frames() calls add up to first_on_floor steps, so the speed is read straight after
    // the step that may jump. One step later gravity would have changed it and the exact
    // comparison with -700 would fail.
    s.frames(r.steps_before + 1);
    EXPECT_EQ(p->velocity.y == -700.0, r.jumps) << p->velocity.y;
  }
}

TEST(PlayerJump, AfterWalkingOffALedgeAJumpStaysPossibleFor012Seconds) {
  // The step that first ends off the ledge.
  auto airborne_step = [] {
    Scene s;
    // The ledge ends at x = 296, and the walk starts at 200 to be at full speed when it gets
    // there.
    s.ground(-5, 3, FLOOR_ROW, FLOOR_ROW);
    Player* p = s.spawn({200, Scene::standing_y(FLOOR_ROW)});
    s.frames(2);
    s.press("right");
    for (int i = 1; i < 200; ++i) {
      s.frames();
      if (!p->is_on_floor()) return i;
    }
    return -1;
  };
  // As with the landing, a rehearsal finds the step to time against. The timed runs must repeat
  // its floor, spawn point and settling frames, or the offsets no longer fit; a result of -1 is
  // caught by the next line.
  const int off = airborne_step();
  ASSERT_GT(off, 0);
  struct Row {
    int steps_after;
    bool jumps;
  };
  // The grace time of 0.12 s is 7.2 steps: 7 steps are 0.117 s and still inside, 10 steps are
  // 0.167 s and well outside.
  for (Row r : {Row{1, true}, Row{7, true}, Row{10, false}}) {
    SCOPED_TRACE(testing::Message() << r.steps_after << " steps after leaving");
    Scene s;
    s.ground(-5, 3, FLOOR_ROW, FLOOR_ROW);
    Player* p = s.spawn({200, Scene::standing_y(FLOOR_ROW)});
    s.frames(2);
    s.press("right");
    // This ends steps_after - 1 steps after the ledge was left, so the press is first seen exactly
    // steps_after steps after leaving.
    s.frames(off + r.steps_after - 1);
    s.press("jump");
    s.frames();
    EXPECT_EQ(p->velocity.y == -700.0, r.jumps) << p->velocity.y;
  }
}

TEST(PlayerJump, HoveringWithinTwoPixelsOfAFloorRegrantsTheGraceTime) {
  Scene s;
  s.ground(-5, 5, FLOOR_ROW, FLOOR_ROW);
  Player* p = s.spawn({0, Scene::standing_y(FLOOR_ROW) - 1.2});
  s.frames();
  // Without floor contact, the grace time checked next can only come from the nearness of the
  // floor. One step of falling covers well under a pixel, so the body is still inside the
  // two-pixel band.
  ASSERT_FALSE(p->is_on_floor());
  EXPECT_DOUBLE_EQ(p->_coyote_t, Player::COYOTE_TIME);
}

TEST(PlayerJump, InfiniteJumpingJumpsInMidAirOnEveryPress) {
  for (bool infinite : {false, true}) {
    SCOPED_TRACE(infinite ? "infinite" : "normal");
    Scene s;
    Player* p = s.spawn({0, -3000});
    p->cli_set_infinite_jumping(infinite);
    // Half a second in the air outlasts the grace time of 0.12 s, so the normal player has nothing
    // left to jump with.
    s.frames(30);
    for (int press = 0; press < 3; ++press) {
      s.press("jump");
      s.frames();
      EXPECT_EQ(p->velocity.y == -700.0, infinite);
      // The release makes the next press a new one; a key that stays down would not show that each
      // press jumps.
      s.release("jump");
      s.frames(5);
    }
  }
}

TEST(PlayerJump, JumpsCostExhaustionAndSoundByRunningAndSuspendTheFloorSnap) {
  struct Row {
    bool run;
    double cost;
  };
  for (Row r : {Row{false, 0.05}, Row{true, 0.2}}) {
    SCOPED_TRACE(r.run ? "running" : "standing");
    Ground g;
    std::vector<bool> sounds;
    g.p->hooks.jump_sound = [&](Player&, bool running) { sounds.push_back(running); };
    // No direction is held, so the player does not move. The running cost and sound therefore
    // follow from the run key and not from the speed.
    if (r.run) g.press("ui_run");
    g.press("jump");
    g.step();
    // Comparing the whole list also checks that the sound hook was called exactly once.
    EXPECT_EQ(sounds, std::vector<bool>{r.run});
    EXPECT_EQ(g.p->velocity.y, -700.0);
    EXPECT_TRUE(g.p->_snap_suspended);
    // With a snap length left over, the body could be pulled back to the floor it is just leaving.
    EXPECT_EQ(g.p->floor_snap_length, 0.0);
    EXPECT_NEAR(g.p->exhaustion, r.cost, 1e-12);
    EXPECT_EQ(g.p->sprite->animation(), "jump");
  }
}

TEST(PlayerMovement, AHurtPlayerOnLandIgnoresInputButSteersInWater) {
  struct Row {
    double submerged;
    bool steers;
  };
  for (Row r : {Row{0.0, false}, Row{0.3, true}}) {
    SCOPED_TRACE(testing::Message() << "submerged " << r.submerged);
    Ground g;
    g.p->set_condition(game::Condition::HURT);
    // Stands in for real water: the fraction is set by the hook that each ordinary step calls, so
    // no water cells are needed. Only the fraction is set here, which shows that steering while
    // hurt depends on it.
    g.p->hooks.measure_water = [&](Player& pl, double) { pl._submerged_frac = r.submerged; };
    g.press("right");
    g.press("jump");
    g.step();
    g.step();
    EXPECT_EQ(g.p->velocity.x > 0, r.steers);
    if (!r.steers) EXPECT_EQ(g.p->velocity.x, 0.0);
    // Holds for both rows: even where the hurt player can steer, the jump key must not give the
    // full jump from land.
    EXPECT_NE(g.p->velocity.y, -700.0);
  }
}

TEST(PlayerStepUp, ClimbsSmallLipsButNotAWholeCell) {
  struct Row {
    double lip_px;
    bool climbed;
  };
  for (Row r : {Row{1, true}, Row{5, true}, Row{CELL, false}}) {
    SCOPED_TRACE(testing::Message() << "lip " << r.lip_px << " px");
    Scene s;
    s.ground(-5, 40, FLOOR_ROW, FLOOR_ROW);
    // A whole cell fits the world's own grid. Smaller lips do not, so they come from a second
    // layer moved up by lip_px, whose row 1 then has its top at 74 - lip_px. Either way the lip
    // begins at x = 444.
    if (r.lip_px == CELL) {
      s.ground(6, 40, FLOOR_ROW - 1, FLOOR_ROW - 1);
    } else {
      auto* lip = s.world->make_child<eng::TileLayer>("Lip", world_model::make_ground_tile_set());
      lip->position = {0, -r.lip_px};
      for (int x = 6; x <= 40; ++x) lip->set_cell({x, FLOOR_ROW}, world_model::SRC, world_model::T_STONE);
    }
    Player* p = s.spawn({300, Scene::standing_y(FLOOR_ROW)});
    s.frames(2);
    s.press("right");
    s.frames(120);
    if (r.climbed) {
      EXPECT_GT(p->position.x, 6 * CELL + 100);
      EXPECT_NEAR(p->position.y, Scene::standing_y(FLOOR_ROW) - r.lip_px, 1e-6);
    } else {
      // The blocked player has to end between 424 and 444, so getting stuck well before the wall
      // fails as well as climbing it.
      EXPECT_LT(p->position.x, 6 * CELL);
      EXPECT_GT(p->position.x, 6 * CELL - 20);
    }
    EXPECT_TRUE(p->is_on_floor());
  }
}

TEST(PlayerFall, ALongFallFasterThanACellPerStepLandsOnAThinFloor) {
  Scene s;
  // The floor is a single cell thick with its top at y = 11840. The fall of roughly 12100 px
  // brings the speed past 4440 px/s, at which one step covers more than the 74 px of the floor; a
  // body tested only at its end positions could skip it.
  const int row = 160;
  s.ground(-3, 3, row, row);
  Player* p = s.spawn({0, -300});
  p->cli_set_max_fall(1000);  // this test is about the landing place, not the damage
  double fastest = 0;
  for (int i = 0; i < 600 && !p->is_on_floor(); ++i) {
    // Read before the frame, because the landing step takes the falling speed away and the fastest
    // value would be missed.
    fastest = std::max(fastest, p->velocity.y);
    s.frames();
  }
  ASSERT_TRUE(p->is_on_floor());
  EXPECT_GT(fastest * DT, CELL);
  EXPECT_NEAR(p->position.y, Scene::standing_y(row), 1e-6);
}

TEST(PlayerGravity, LockedAndEatingStepsCapTheFallWhileOrdinaryStepsDoNot) {
  struct Row {
    const char* course;
    bool capped;
  };
  for (Row r : {Row{"ordinary", false}, Row{"locked", true}, Row{"eating", true}}) {
    SCOPED_TRACE(r.course);
    Scene s;
    Player* p = s.spawn({0, -20000});
    // The course is a C string, so it is wrapped in std::string to compare the text and not the
    // pointers.
    if (std::string(r.course) == "locked") p->set_input_locked(true);
    const bool eating = std::string(r.course) == "eating";
    // A meal lasts the one-second eat animation: one meal after another covers the fall.
    for (int i = 0; i < 120; ++i) {
      if (eating && !p->is_eating()) p->set_condition(game::Condition::EATING);
      s.frames();
    }
    if (r.capped)
      EXPECT_DOUBLE_EQ(p->velocity.y, Player::MAX_FALL_SPEED);
    else
      EXPECT_GT(p->velocity.y, 1900.0);
  }
}

TEST(PlayerGravity, LockingStopsTheWalkAndTheLockedStepIgnoresInput) {
  Ground g;
  g.press("right");
  for (int i = 0; i < 5; ++i) g.step();
  g.p->set_input_locked(true);
  // No step has run since the lock, so set_input_locked itself must clear the speed and reset the
  // animation.
  EXPECT_EQ(g.p->velocity.x, 0.0);
  EXPECT_EQ(g.p->sprite->animation(), "default");
  const double x = g.p->position.x;
  g.press("jump");
  // Right is still held and jump is newly pressed, so both kinds of input have to be ignored for
  // the position to stay exactly equal.
  for (int i = 0; i < 10; ++i) g.step();
  EXPECT_EQ(g.p->position.x, x);
  EXPECT_TRUE(g.p->is_on_floor());
}

TEST(PlayerJump, RetuneKeepsTheReferenceJumpsHeightAndAirTime) {
  struct Row {
    double r, g_up, g_down, v0;
  };
  // The reference jump rises 700² / (2 · 980) = 250 px and lasts 1.279 s. For a ratio r the rising
  // gravity is 2 · 250 · (1 + 1/√r)² / 1.279²: with r = 2 that is about 890.8, the falling gravity
  // is twice as much, and the start speed √(2 · 250 · 890.8) is about 667.4.
  for (Row r : {Row{1.6, 980.0, 1568.0, 700.0}, Row{2.0, 0.908946 * 980, 1.817892 * 980, 667.37},
                Row{0.5, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "target " << r.r);
    Scene s;
    Player* p = s.spawn({0, 0});
    s.frames();
    p->FALL_MULT_TARGET = r.r;
    p->_retune_jump_keep_same_HT();
    if (r.r < 1) {
      // Below 1 the target is taken as 1: one gravity up and down, the same height and air time.
      const double h = 700.0 * 700.0 / (2 * 980);
      EXPECT_NEAR(p->_g_up, p->_g_down, 1e-9);
      EXPECT_NEAR(p->_jump_v0 * p->_jump_v0 / (2 * p->_g_up), h, 1e-6);
      // The zeros in this row are placeholders, so the comparisons below must be skipped.
      continue;
    }
    EXPECT_NEAR(p->_g_up, r.g_up, 0.01);
    EXPECT_NEAR(p->_g_down, r.g_down, 0.02);
    EXPECT_NEAR(p->_jump_v0, r.v0, 0.01);
  }
}

TEST(PlayerCamera, DeveloperZoomIsClampedAndThePunchReturnsToTheStartZoom) {
  Ground g;
  struct Row {
    double z, stored;
  };
  // The stored zoom is kept between 0.1 and 5, with equal values on both axes.
  for (Row r : {Row{10, 5}, Row{0, 0.1}, Row{2, 2}}) {
    g.p->cli_set_camera_zoom(r.z);
    EXPECT_EQ(g.p->cam->zoom, Vec2(r.stored, r.stored));
  }
  // The last row left the zoom at 2, yet the punch peaks at 1.1 and ends at 1. It works from
  // _cam_zoom_base, which the developer zoom leaves alone.
  g.p->_punch_camera_zoom();
  g.frames(4);  // 0.067 s: the punch is in
  EXPECT_NEAR(g.p->cam->zoom.x, 1.1, 0.01);
  g.frames(20);
  EXPECT_EQ(g.p->cam->zoom, g.p->_cam_zoom_base);
  EXPECT_EQ(g.p->_cam_zoom_base, Vec2(1, 1));
}

TEST(PlayerSaving, PositionIsSavedEveryTwoSecondsStandingAndEvery24PxWalking) {
  Ground g;
  // Positions are stored per world id, and without one nothing is saved, so it has to be set
  // before the steps that are counted.
  g.ctx.singleton<game::GameSession>().current_world_id = "w1";
  auto& save = g.ctx.singleton<game::PlayerSave>();
  std::vector<int> standing_saves, walking_saves;
  std::optional<Vec2> last;
  for (int i = 1; i <= 300; ++i) {
    if (i == 150) g.press("right");
    g.step();
    // A save sets the accumulator back to zero, so a zero after a step marks a step that saved.
    if (g.p->_pos_save_accum == 0) (i < 150 ? standing_saves : walking_saves).push_back(i);
  }
  ASSERT_GE(standing_saves.size(), 2u);
  EXPECT_EQ(standing_saves[0], 1);
  // Two seconds are 120 steps; the tolerance of one allows for rounding in the summed step times.
  for (size_t i = 1; i < standing_saves.size(); ++i) EXPECT_NEAR(standing_saves[i] - standing_saves[i - 1], 120, 1);
  ASSERT_GE(walking_saves.size(), 10u);
  // Only the last five gaps are checked, since the first ones include the change from timed saves
  // and the speeding up. A step covers 3.33 px, so the 24 px are first exceeded in the eighth.
  for (size_t i = walking_saves.size() - 5; i < walking_saves.size(); ++i)
    EXPECT_EQ(walking_saves[i] - walking_saves[i - 1], 8);  // 24 px at 200 px/s: 7.2 steps
  std::optional<Vec2> stored = save.get_last_pos("w1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, *g.p->_pos_last_saved);
}

TEST(PlayerSaving, NoWorldIdNoSave) {
  Ground g;
  g.press("right");
  // Long enough for both triggers, the two seconds (120 steps) and the 24 px, so a missing save is
  // down to the missing world id.
  for (int i = 0; i < 200; ++i) g.step();
  EXPECT_FALSE(g.p->_pos_last_saved);
  EXPECT_FALSE(std::filesystem::exists(g.dir.path() / game::PlayerSave::DIR));
}

TEST(PlayerObject, ACopyThisMachineDoesNotOwnNeverMovesOrSaves) {
  Scene s;
  s.ctx.singleton<game::GameSession>().current_world_id = "w1";
  // Peer 9 is not the local peer, which is 1. The copy hangs in empty air with right held, so an
  // owned player here would both fall and steer.
  Player* other = s.spawn({0, -100}, 0, 9);
  s.press("right");
  s.frames(60);
  EXPECT_EQ(other->position, Vec2(0, -100));
  EXPECT_EQ(other->velocity, Vec2());
  EXPECT_FALSE(other->_pos_last_saved);
  EXPECT_FALSE(std::filesystem::exists(s.dir.path() / game::PlayerSave::DIR));
}

TEST(PlayerObject, ADisconnectedMachineFreezesItsOwnPlayer) {
  Scene s;
  std::optional<eng::PeerId> me = 1;
  // The identity asks the lambda, which reads `me` by reference, so resetting `me` later is enough
  // to play a lost connection. The context gets only the address of `id`.
  game::PeerIdentity id{[&] { return me; }};
  s.ctx.set_service<game::PeerIdentity>(&id);
  Player* p = s.spawn({0, -100});
  s.frames(2);
  // Taken after two falling steps, so the body was moving and gravity alone would have changed the
  // position.
  const Vec2 at = p->position;
  me.reset();
  s.frames(30);
  EXPECT_EQ(p->position, at);
}

// Takes the world's place as the source of the fade rows by joining the "world" role. An empty
// record stands for a world that does not know its rows.
struct FadeProfile : eng::Node, game::SpaceFadeProfileSource {
  eng::Record rec;
  FadeProfile() : eng::Node("Profile") {}
  void enter_tree() override { join_role("world"); }
  eng::Record get_vorble_space_fade_profile() override { return rec; }
};
// Keeps every value it is sent, so tests can check how often progress arrives as well as how much.
struct Sky : eng::Node, game::SpaceProgressSink {
  std::vector<double> got;
  Sky() : eng::Node("Sky") {}
  void enter_tree() override { join_role("sky_cycle"); }
  void set_space_progress(double p) override { got.push_back(p); }
};

TEST(PlayerSpaceFade, TheSkyGetsTheHeightAboveTheApexRowEveryStep) {
  struct Row {
    double cells_above;
    double progress;
  };
  for (Row r : {Row{-3, 0.0}, Row{0, 0.0}, Row{80, 0.5}, Row{160, 1.0}, Row{200, 1.0}}) {
    SCOPED_TRACE(testing::Message() << r.cells_above << " cells above");
    Scene s;
    // The real world gives up the role so that it cannot answer in place of the test's own
    // profile, or in the case where there should be none.
    s.world->leave_role("world");
    auto* profile = s.screen->add(std::make_unique<FadeProfile>());
    auto* sky = s.screen->add(std::make_unique<Sky>());
    s.ground(-3, 3, FLOOR_ROW, FLOOR_ROW);
    const double y = Scene::standing_y(FLOOR_ROW);
    // The player stays at y and the rows move instead. For 80 cells above, base_y lies 80 cells
    // below the player and full_y 80 cells above, giving 80 / 160 = 0.5; 200 cells would give 1.25
    // and is held at 1, and -3 is held at 0.
    profile->rec = {{"base_y", y + r.cells_above * CELL}, {"full_y", y + (r.cells_above - 160) * CELL}};
    Player* p = s.spawn({0, y});
    s.frames(5);
    // One value per step is required even while the progress is 0, so the sky is also told when
    // there is no fade.
    ASSERT_EQ(sky->got.size(), 5u);
    EXPECT_NEAR(sky->got.back(), r.progress, 1e-6);
    EXPECT_TRUE(p->_space_cfg_ok);
  }
}

TEST(PlayerSpaceFade, NoProfileNoProgress) {
  for (bool any_world : {false, true}) {
    SCOPED_TRACE(any_world ? "a world whose record lacks the rows" : "no world at all");
    Scene s;
    s.world->leave_role("world");
    if (any_world) s.screen->add(std::make_unique<FadeProfile>());
    auto* sky = s.screen->add(std::make_unique<Sky>());
    Player* p = s.spawn({0, 0});
    s.frames(5);
    // Nothing may be sent at all here, not even a zero.
    EXPECT_TRUE(sky->got.empty());
    EXPECT_FALSE(p->_space_cfg_ok);
  }
}

TEST(PlayerSpaceFade, TheWorldGivesTheSummitsRowsOnceItKnowsThem) {
  Scene s;
  // No summit known yet: no profile, so standing high above row 0 is not space.
  EXPECT_FALSE(s.world->get_vorble_space_fade_profile().contains("base_y"));
  s.world->summit.cli_set_summit_apex(3, -20);
  const eng::Record rec = s.world->get_vorble_space_fade_profile();
  EXPECT_EQ(eng::rec::get_real(rec, "base_y", 0), -20.0 * CELL);
  // Full space lies 160 cells above the apex row: -20 - 160 = -180.
  EXPECT_EQ(eng::rec::get_real(rec, "full_y", 0), -180.0 * CELL);
  auto* sky = s.screen->add(std::make_unique<Sky>());
  s.spawn({0, -100.0 * CELL});
  s.frames(3);
  ASSERT_FALSE(sky->got.empty());
  // At row -100 the player is 80 of the 160 cells up. The tolerance of 0.01 is about 118 px, far
  // more than it falls in three steps.
  EXPECT_NEAR(sky->got.back(), 0.5, 0.01);
}

TEST(PlayerCourses, AnEatingPlayerStandsStillPlaysEatAndDoesNotJump) {
  Ground g;
  g.press("right");
  for (int i = 0; i < 5; ++i) g.step();
  g.p->set_condition(game::Condition::EATING);
  g.press("jump");
  for (int i = 0; i < 5; ++i) g.step();
  EXPECT_EQ(g.p->velocity.x, 0.0);
  EXPECT_EQ(g.p->velocity.y, 0.0);
  EXPECT_EQ(g.p->sprite->animation(), "eat");
  EXPECT_TRUE(g.p->is_on_floor());
  // Without the meal the held jump key does nothing more; a new press jumps.
  g.p->end_meal();
  g.release("jump");
  // The press made during the meal was first seen only five steps ago, about 0.08 s and inside the
  // 0.14 s jump buffer. It must still not turn into a jump once the meal is over.
  g.step();
  EXPECT_EQ(g.p->velocity.y, 0.0);
  g.press("jump");
  g.step();
  EXPECT_EQ(g.p->velocity.y, -700.0);
}

TEST(PlayerCourses, TheOrdinaryStepCallsItsHooksInOrder) {
  Ground g;
  std::vector<std::string> calls;
  auto& h = g.p->hooks;
  // These stubs only record their names. try_eat therefore starts no meal, and the same step goes
  // on to jump.
  h.measure_water = [&](Player&, double) { calls.push_back("measure_water"); };
  h.water_events = [&](Player&, bool) { calls.push_back("water_events"); };
  h.tick_invulnerability = [&](Player&, double) { calls.push_back("tick_invulnerability"); };
  h.try_eat = [&](Player&) { calls.push_back("try_eat"); };
  h.jump_sound = [&](Player&, bool) { calls.push_back("jump_sound"); };
  h.water_exit_pop = [&](Player&) { calls.push_back("water_exit_pop"); };
  h.reset_uw_fall_anim = [&](Player&) { calls.push_back("reset_uw_fall_anim"); };
  h.update_animation = [&](Player&, int, bool) { calls.push_back("update_animation"); };
  h.swim_stroke_cadence = [&](Player&, double) { calls.push_back("swim_stroke_cadence"); };
  h.footstep_cadence = [&](Player&, double, bool) { calls.push_back("footstep_cadence"); };
  h.hunger_and_regen = [&](Player&, double, bool) { calls.push_back("hunger_and_regen"); };
  h.hud_shake = [&](Player&, double) { calls.push_back("hud_shake"); };
  h.save_stats = [&](Player&, double) { calls.push_back("save_stats"); };
  // Eat and jump are pressed together so that try_eat and jump_sound both appear in a single step.
  g.press("eat");
  g.press("jump");
  g.step();
  const std::vector<std::string> want{"save_stats",       "measure_water",      "water_events",
                                      "tick_invulnerability", "try_eat",       "jump_sound",
                                      "water_exit_pop",   "reset_uw_fall_anim", "update_animation",
                                      "swim_stroke_cadence", "footstep_cadence", "hunger_and_regen",
                                      "hud_shake"};
  // Comparing whole lists makes a missing, repeated or additional call fail, as well as a changed
  // order. A new call in the ordinary step to one of these hooks needs its place in this list.
  EXPECT_EQ(calls, want);
}

TEST(PlayerCourses, NoHealthLeftDiesAndTheDeadBodyNeverMoves) {
  Ground g;
  int deaths = 0;
  g.p->hooks.die = [&](Player& pl) {
    ++deaths;
    pl.set_condition(game::Condition::DEAD);
  };
  g.press("right");
  for (int i = 0; i < 5; ++i) g.step();
  // Health is set directly, without any damage, so the step itself has to notice that none is left
  // and call the die hook.
  g.p->health = 0;
  g.step();
  EXPECT_EQ(deaths, 1);
  const Vec2 at = g.p->position;
  g.press("jump");
  for (int i = 0; i < 30; ++i) g.step();
  // Health stays at 0 for these 30 steps, so this also checks that a body already dead does not
  // die again.
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(g.p->position, at);
  EXPECT_EQ(g.p->velocity, Vec2());
}

}  // namespace
