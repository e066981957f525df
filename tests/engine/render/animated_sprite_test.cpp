// Animated sprites: frame timing, one-shot endings, playing backwards, drawing; still sprites' rectangles.
#include <gtest/gtest.h>

#include "engine/core/context.hpp"
#include "engine/render/animated_sprite.hpp"
#include "engine/render/sprite.hpp"
#include "support/test_support.hpp"

namespace {

using namespace eng;

std::shared_ptr<Texture> tex(int w, int h) { return std::make_shared<Texture>(Image(w, h)); }

std::shared_ptr<AnimationSet> make_set() {
  auto set = std::make_shared<AnimationSet>();
  Animation walk{{tex(8, 8), tex(8, 8), tex(8, 8), tex(8, 8)}, 10, true};
  Animation jump{{tex(8, 8), tex(8, 8), tex(8, 8)}, 10, false};
  set->add("walk", walk);
  set->add("jump", jump);
  return set;
}

struct AnimatedSpriteTest : ::testing::Test {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  Context ctx{testsupport::headless_options(clock)};
  AnimatedSprite* spr = nullptr;
  int finished = 0;
  void SetUp() override {
    auto* screen = ctx.tree().change_screen_now(std::make_unique<Node>("S"));
    spr = screen->make_child<AnimatedSprite>("Spr", make_set());
    spr->animation_finished.connect([this] { ++finished; });
  }
  // Runs whole frames until sec is covered. The 1e-9 of slack keeps a rounding error in the summed
  // t from adding a frame: 0.25 s at 0.05 s is five frames.
  void run(double sec, double dt = 1.0 / 60) {
    for (double t = 0; t < sec - 1e-9; t += dt) ctx.frame(dt);
  }
};

// The frame shown is the whole part of seconds × 10 × speed, wrapped at 4: speed 0.5 gives 1.25,
// so frame 1, and 0.45 s at speed 1 gives 4.5, which wraps to frame 0.
TEST_F(AnimatedSpriteTest, FramesAdvanceAtFpsTimesSpeedScale) {
  struct Case { double speed; double sec; int frame; };
  for (Case c : {Case{1, 0.25, 2}, Case{2, 0.25, 1 /* 5 frames in: wraps past 3 */}, Case{0.5, 0.25, 1},
                 Case{1, 0.45, 0}}) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " after " << c.sec);
    // Playing the animation that already runs does not restart it, so without this stop a case
    // would carry on from the frame the last one reached.
    spr->stop();
    spr->speed_scale = c.speed;
    spr->play("walk");
    run(c.sec, 0.05);
    EXPECT_EQ(spr->frame, c.frame);
    EXPECT_TRUE(spr->is_playing());
  }
  EXPECT_EQ(finished, 0) << "looping animations never finish";
}

TEST_F(AnimatedSpriteTest, OneShotStopsOnItsLastFrameAndFinishesOnce) {
  spr->play("jump");
  // Frame 2 shows from 0.2 s to 0.3 s, so at 0.25 s it is up but not yet over; the next 0.1 s
  // passes the end.
  run(0.25, 0.05);
  EXPECT_EQ(spr->frame, 2);
  EXPECT_EQ(finished, 0) << "the last frame still has its full time to show";
  run(0.1, 0.05);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(spr->is_playing());
  EXPECT_EQ(spr->frame, 2);
  run(1.0, 0.05);
  EXPECT_EQ(finished, 1);
  // Playing the finished one-shot again restarts it.
  spr->play("jump");
  EXPECT_EQ(spr->frame, 0);
  run(0.35, 0.05);
  EXPECT_EQ(finished, 2);
}

TEST_F(AnimatedSpriteTest, BackwardsRunsFromTheLastFrameToTheFirst) {
  spr->play_backwards("jump");
  EXPECT_EQ(spr->frame, 2);
  run(0.1, 0.05);
  EXPECT_EQ(spr->frame, 1);
  run(0.2, 0.05);
  EXPECT_EQ(spr->frame, 0);
  EXPECT_EQ(finished, 1);

  spr->play_backwards("walk");
  EXPECT_EQ(spr->frame, 3);
  // A whole cycle backwards: 3, 2, 1, 0 and round to 3 again.
  run(0.4, 0.05);
  EXPECT_EQ(spr->frame, 3) << "a looping one wraps to its end";
  spr->speed_scale = -1;  // a negative speed reverses the reversal
  // One frame forwards from frame 3 wraps to 0; still going backwards it would be 2.
  run(0.1, 0.05);
  EXPECT_EQ(spr->frame, 0);
}

TEST_F(AnimatedSpriteTest, SwitchingAnimationRestartsAndUnknownOrMissingSetDoesNothing) {
  spr->play("walk");
  // Two frames in, so a restart by the next call would show as frame 0 instead of 2.
  run(0.2, 0.05);
  spr->play("walk");  // the same one keeps going
  EXPECT_EQ(spr->frame, 2);
  spr->play("jump");
  EXPECT_EQ(spr->frame, 0);

  spr->play("nope");
  EXPECT_FALSE(spr->is_playing());
  // With no animation set, playing, running frames and drawing must all pass without effect.
  spr->frames = nullptr;
  spr->play("walk");
  run(0.5);
  EXPECT_FALSE(spr->is_playing());
  DrawList dl;
  spr->draw(dl);
  EXPECT_TRUE(dl.empty());
}

TEST_F(AnimatedSpriteTest, ARotatedSpriteTurnsItsPictureAboutItsOrigin) {
  spr->play("walk");
  for (double angle : {0.0, 1.5707963267948966, -0.5}) {
    SCOPED_TRACE(angle);
    spr->rotation = angle;
    DrawList dl;
    spr->draw(dl);
    ASSERT_EQ(dl.commands().size(), 1u);
    EXPECT_EQ(dl.commands()[0].angle, angle);
    EXPECT_EQ(dl.commands()[0].pivot, Vec2(0, 0));
    // An 8 × 8 picture centred on the origin starts at -4, -4 whatever the angle.
    EXPECT_EQ(dl.commands()[0].rect, Rect2(-4, -4, 8, 8)) << "the box is unrotated; the backend turns it";
  }
}

TEST_F(AnimatedSpriteTest, DrawsTheCurrentFrameCentredAndMirrored) {
  spr->play("walk");
  run(0.1, 0.05);
  spr->flip_h = true;
  spr->offset = {1, 2};
  DrawList dl;
  spr->draw(dl);
  ASSERT_EQ(dl.commands().size(), 1u);
  const auto& c = dl.commands()[0];
  EXPECT_EQ(c.kind, DrawCommand::Kind::Texture);
  EXPECT_EQ(c.texture, spr->current()->frames[1]);
  // The centred corner (-4, -4) moved by the offset (1, 2).
  EXPECT_EQ(c.rect, Rect2(-3, -2, 8, 8));
  EXPECT_TRUE(c.flip_h);
  EXPECT_FALSE(c.flip_v);
}

TEST(Sprite, RectangleFollowsRegionCentringAndOffset) {
  Sprite s("S", tex(20, 10));
  DrawList dl;
  s.draw(dl);
  EXPECT_EQ(dl.commands().at(0).rect, Rect2(-10, -5, 20, 10));
  // Uncentred, the offset itself is the top left corner, and the size comes from the region, not
  // from the 20 × 10 texture.
  s.centered = false;
  s.region = Rect2i{4, 0, 6, 6};
  s.offset = {3, 3};
  s.flip_v = true;
  dl.clear();
  s.draw(dl);
  const auto& c = dl.commands().at(0);
  EXPECT_EQ(c.rect, Rect2(3, 3, 6, 6));
  EXPECT_EQ(c.src, (Rect2i{4, 0, 6, 6}));
  EXPECT_TRUE(c.flip_v);
  s.texture = nullptr;
  dl.clear();
  s.draw(dl);
  EXPECT_TRUE(dl.empty());
}

}  // namespace
