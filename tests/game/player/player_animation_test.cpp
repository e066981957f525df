// The player's animation: ground loops and their transitions, jump and fall in the air, landings, hurt on
// land and in water, death, meals, offsets mirrored with the facing, the jump stretch and the input lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/player/damage.hpp"
#include "game/player/vitals.hpp"
#include "player_fixture.hpp"

namespace {

using eng::Vec2;
using game::AnimState;
using game::CharacterKind;
using game::Player;
using player_test::Scene;

constexpr int FLOOR_ROW = 1;

// One shown animation and the way it started (a backwards one starts on its last frame).
struct Shown {
  std::string name;
  bool backwards;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s) { return os << s.name << (s.backwards ? "<-" : "->"); }

struct Ground : Scene {
  Player* p = nullptr;
  int falling_on = 0, falling_off = 0;
  explicit Ground(int kind = 0, double x = 300) {
    ground(-20, 80, FLOOR_ROW, FLOOR_ROW + 1);
    p = spawn({x, standing_y(FLOOR_ROW)}, kind);
    p->hooks.start_falling_sound = [this](Player&) { ++falling_on; };
    p->hooks.stop_falling_sound = [this](Player&) { ++falling_off; };
    frames(3);
  }
  // Runs `n` frames and returns each animation as it first shows, in order.
  std::vector<Shown> watch(int n) {
    std::vector<Shown> seen;
    for (int i = 0; i < n; ++i) {
      frames(1);
      const std::string& a = p->sprite->animation();
      if (seen.empty() || seen.back().name != a)
        seen.push_back({a, p->sprite->frame_count() > 1 && p->sprite->frame == p->sprite->frame_count() - 1});
    }
    return seen;
  }
  // Frames until `anim` shows; false when it never does within `limit`.
  bool until(const std::string& anim, int limit = 240) {
    for (int i = 0; i < limit; ++i) {
      if (p->sprite->animation() == anim) return true;
      frames(1);
    }
    return p->sprite->animation() == anim;
  }
};

TEST(PlayerAnimation, StartingAndStoppingPassesThroughBothTransitionsEachWay) {
  Ground g;
  g.press("right");
  g.press("ui_run");
  const std::vector<Shown> up{{"towalk", false}, {"walk", false}, {"torun", false}, {"run", false}};
  EXPECT_EQ(g.watch(90), up);
  EXPECT_EQ(g.p->_state, AnimState::RUN);
  EXPECT_FALSE(g.p->_transitioning);

  g.release("right");
  g.release("ui_run");
  const std::vector<Shown> down{{"torun", true}, {"walk", false}, {"towalk", true}, {"default", false}};
  EXPECT_EQ(g.watch(90), down);
  EXPECT_EQ(g.p->_state, AnimState::IDLE);
}

TEST(PlayerAnimation, ALoopKeepsRunningFromStepToStepInsteadOfRestarting) {
  Ground g;
  g.press("right");
  ASSERT_TRUE(g.until("walk"));
  int last = g.p->sprite->frame, advanced = 0;
  for (int i = 0; i < 40; ++i) {
    g.frames(1);
    if (g.p->sprite->frame != last) ++advanced;
    last = g.p->sprite->frame;
  }
  EXPECT_GE(advanced, 6);  // 12 fps over 40 steps: the walk cycles instead of sitting on frame 0
}

TEST(PlayerAnimation, LandingWhileMovingGoesStraightToTheGroundLoop) {
  struct Row {
    bool running;
    const char* loop;
  };
  for (const Row& r : {Row{false, "walk"}, Row{true, "run"}}) {
    SCOPED_TRACE(r.loop);
    Ground g;
    g.press("right");
    if (r.running) g.press("ui_run");
    ASSERT_TRUE(g.until(r.loop));
    g.press("jump");
    const std::vector<Shown> seen = g.watch(150);
    const std::vector<Shown> want{{"jump", false}, {"fall", false}, {r.loop, false}};
    EXPECT_EQ(seen, want);
    EXPECT_TRUE(g.p->is_on_floor());
  }
}

TEST(PlayerAnimation, AJumpThatEndsInTheAirFallsWithTheFallingSound) {
  Ground g;
  g.press("jump");
  g.frames(1);
  g.release("jump");
  EXPECT_EQ(g.p->sprite->animation(), "jump");
  EXPECT_EQ(g.p->_state, AnimState::JUMP);
  EXPECT_TRUE(g.p->_awaiting_jump_finish);
  EXPECT_EQ(g.falling_on, 0);
  ASSERT_TRUE(g.until("fall", 60));
  EXPECT_FALSE(g.p->is_on_floor());
  EXPECT_FALSE(g.p->_awaiting_jump_finish);
  EXPECT_EQ(g.p->_state, AnimState::FALL);
  EXPECT_GE(g.falling_on, 1);
  // Landing standing still shows the standing loop at once.
  ASSERT_TRUE(g.until("default", 120));
  EXPECT_TRUE(g.p->is_on_floor());
  EXPECT_EQ(g.p->_state, AnimState::IDLE);
}

TEST(PlayerAnimation, AJumpCutShortByALowCeilingLandsStraightIntoTheLoop) {
  Ground g;
  g.ground(-20, 80, FLOOR_ROW - 2, FLOOR_ROW - 2);  // a roof a little above the head
  g.press("right");
  ASSERT_TRUE(g.until("walk"));
  g.press("jump");
  const std::vector<Shown> seen = g.watch(40);
  const std::vector<Shown> want{{"jump", false}, {"walk", false}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(g.falling_on, 0);
}

TEST(PlayerAnimation, WalkingOffALedgeFallsAtOnceWithTheFallingSound) {
  Scene s;
  s.ground(-5, 5, FLOOR_ROW, FLOOR_ROW);
  Player* p = s.spawn({4 * player_test::CELL, Scene::standing_y(FLOOR_ROW)});
  int on = 0;
  p->hooks.start_falling_sound = [&](Player&) { ++on; };
  s.frames(3);
  s.press("right");
  for (int i = 0; i < 240 && p->is_on_floor(); ++i) s.frames(1);
  ASSERT_FALSE(p->is_on_floor());
  // The very first step off the ledge.
  EXPECT_EQ(p->sprite->animation(), "fall");
  EXPECT_EQ(p->_state, AnimState::FALL);
  EXPECT_GE(on, 1);
}

TEST(PlayerAnimation, OffsetsFollowTheAnimationAndMirrorWithTheFacing) {
  struct Row {
    const char* face;
    double eat_x;
  };
  for (const Row& r : {Row{"left", -9.5}, Row{"right", 9.5}}) {
    SCOPED_TRACE(r.face);
    Ground g{int(CharacterKind::KRUNDY)};
    g.press(r.face);
    g.frames(2);
    g.release(r.face);
    g.frames(30);
    g.p->set_condition(game::Condition::EATING);
    g.frames(1);
    EXPECT_EQ(g.p->sprite->animation(), "eat");
    EXPECT_EQ(g.p->sprite->position.x, r.eat_x);
  }
  // A transition takes its own offset, and turning re-applies the current one.
  Ground g{int(CharacterKind::MUFTIK)};
  g.p->_play_transition("torun", false, "run");
  EXPECT_EQ(g.p->sprite->position.x, g.p->_offsets->of("torun"));
  g.p->play_anim("run");
  g.press("left");
  g.frames(1);
  EXPECT_EQ(g.p->sprite->position.x, -2.0);
}

TEST(PlayerAnimation, HurtOnLandShowsHurtOnlyInTheAirAndTheLandingEndsIt) {
  Ground g;
  g.press("right");
  ASSERT_TRUE(g.until("walk"));
  // Hurt while standing: the state machine leaves the sprite alone on the floor.
  g.p->set_condition(game::Condition::HURT);
  g.p->_state = AnimState::HURT;
  for (int i = 0; i < 10; ++i) g.frames(1);
  EXPECT_EQ(g.p->sprite->animation(), "walk");
  EXPECT_EQ(g.p->velocity.x, 0.0);
  g.p->end_hurt();

  // The damage's bounce: "hurt" through the air, "default" on the landing, then the ground loops again.
  game::enter_hurt(*g.p);
  EXPECT_EQ(g.p->sprite->animation(), "hurt");
  g.frames(2);
  ASSERT_FALSE(g.p->is_on_floor());
  EXPECT_EQ(g.p->sprite->animation(), "hurt");
  for (int i = 0; i < 120 && !g.p->is_on_floor(); ++i) g.frames(1);
  ASSERT_TRUE(g.p->is_on_floor());
  EXPECT_FALSE(g.p->is_hurt());
  EXPECT_EQ(g.p->sprite->animation(), "default");
  ASSERT_TRUE(g.until("walk"));
}

TEST(PlayerAnimation, HurtInWaterShowsHurtWhileItsTimeLastsThenFall) {
  Scene s;
  Player* p = s.spawn({0, -5000});
  p->hooks.measure_water = [](Player& q, double) {
    q._submerged_frac = 4.0 / 7.0;
    q._in_water = true;
  };
  s.frames(3);
  EXPECT_EQ(p->sprite->animation(), "fall");
  EXPECT_EQ(p->_state, AnimState::FALL);
  game::enter_hurt(*p);
  ASSERT_DOUBLE_EQ(p->_hurt_time_left, game::HURT_WATER_DURATION);
  int hurt_steps = 0;
  while (p->sprite->animation() == "hurt" && hurt_steps < 100) {
    s.frames(1);
    ++hurt_steps;
  }
  EXPECT_EQ(p->sprite->animation(), "fall");
  EXPECT_NEAR(hurt_steps, 24, 1);  // 0.4 s of 60 Hz steps
}

TEST(PlayerAnimation, DeathCancelsATransitionAndHoldsDead) {
  Ground g;
  g.press("right");
  g.frames(2);
  ASSERT_TRUE(g.p->_transitioning);
  g.p->_die();
  EXPECT_EQ(g.p->sprite->animation(), "dead");
  EXPECT_EQ(g.p->_state, AnimState::DEAD);
  EXPECT_FALSE(g.p->_transitioning);
  EXPECT_TRUE(g.p->_queued_loop.empty());
  g.frames(120);
  EXPECT_EQ(g.p->sprite->animation(), "dead");
  // Only "dead" plays on a dead player.
  g.p->_play_if_alive("default");
  EXPECT_EQ(g.p->sprite->animation(), "dead");
  g.p->_on_anim_finished();
  EXPECT_EQ(g.p->sprite->animation(), "dead");
}

TEST(PlayerAnimation, TheEndOfEatCompletesAMealInProgressOnly) {
  Ground g;
  int finished = 0;
  g.p->hooks.finish_eat = [&](Player& q) {
    ++finished;
    q.end_meal();
    q._play_if_alive("default");
  };
  g.p->set_condition(game::Condition::EATING);
  g.p->sprite->speed_scale = 0;
  g.frames(1);
  EXPECT_EQ(g.p->sprite->animation(), "eat");
  EXPECT_EQ(g.p->sprite->speed_scale, 1.0);
  g.frames(70);  // 8 frames at 8 fps
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(g.p->sprite->animation(), "default");
  // A meal begun while a transition runs still ends through the meal, not the transition's loop.
  g.press("right");
  g.frames(2);
  ASSERT_TRUE(g.p->_transitioning);
  g.p->set_condition(game::Condition::EATING);
  g.frames(70);
  EXPECT_EQ(finished, 2);
  g.release("right");
  // An "eat" that ends with no meal running (as on a copy) hands nothing over.
  g.p->sprite->play("eat");
  g.p->_on_anim_finished();
  EXPECT_EQ(finished, 2);
}

TEST(PlayerAnimation, TheJumpStretchRestartsOnEveryJumpAndEasesBackInAnEighthOfASecond) {
  Ground g;
  const Vec2 base = g.p->_sprite_base_scale;
  const Vec2 stretched{base.x * 0.85, base.y * 1.15};
  g.p->_do_jump_stretch();
  EXPECT_EQ(g.p->sprite->scale, stretched);
  g.frames(3);
  EXPECT_GT(g.p->sprite->scale.x, stretched.x);
  EXPECT_LT(g.p->sprite->scale.y, stretched.y);
  g.p->_do_jump_stretch();
  EXPECT_EQ(g.p->sprite->scale, stretched);
  g.frames(8);
  EXPECT_EQ(g.p->sprite->scale, base);
}

TEST(PlayerAnimation, LockingDuringATransitionDoesNotFreezeTheStateMachine) {
  Ground g;
  g.press("right");
  g.frames(2);
  ASSERT_TRUE(g.p->_transitioning);
  g.p->set_input_locked(true);
  EXPECT_EQ(g.p->sprite->animation(), "default");
  EXPECT_FALSE(g.p->_transitioning);
  g.frames(10);
  g.p->set_input_locked(false);
  EXPECT_TRUE(g.until("walk", 60));
}

TEST(PlayerAnimation, AMealThatCutATransitionShortLeavesTheGroundLoopsWorking) {
  Ground g;
  g.press("right");
  g.frames(2);
  ASSERT_EQ(g.p->_state, AnimState::TRANSITION);
  // Eating starts as the meal does: the transition is dropped and "eat" takes over.
  g.p->_cancel_transition_if_any();
  g.p->set_condition(game::Condition::EATING);
  g.frames(5);
  g.p->end_meal();
  g.p->_play_if_alive("default");
  EXPECT_TRUE(g.until("walk", 60));
  EXPECT_EQ(g.p->_state, AnimState::WALK);
}

}  // namespace
