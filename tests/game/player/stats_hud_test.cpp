// The statistics rows: which picture each icon shows, the white flashes and their tokens, bubble bursts,
// the shaking, and that only this machine's own player draws on them.
#include <gtest/gtest.h>

#include <cmath>

#include "vitals_fixture.hpp"

namespace {

using game::Player;
using vitals_test::HudScene;
using vitals_test::looks;
using Row5 = std::vector<std::string>;

// Each icon stands for two points. Health 7 gives three full hearts (6 points), a half for the odd
// point and one empty; absorption 3 gives one full and one half; hunger 4 gives two full and three
// gone.
TEST(StatsHud, IconsShowFullHalfOrEmptyByTheirValue) {
  HudScene s;
  // These are plain field writes that redraw nothing by themselves, so the three update calls have
  // to come before the rows are read.
  s.p->health = 7;
  s.p->absorption = 3;
  s.p->hunger = 4;
  game::update_hearts_ui(*s.p);
  game::update_absorb_ui(*s.p);
  game::update_food_ui(*s.p);
  EXPECT_EQ(looks(game::heart_sprites(*s.p)), (Row5{game::HEART, game::HEART, game::HEART, game::HALF_HEART, game::HEARTDEAD}));
  EXPECT_EQ(looks(game::absorb_sprites(*s.p)), (Row5{game::ABSORB, game::HALF_ABSORB, "", "", ""}));
  EXPECT_EQ(looks(game::food_sprites(*s.p)), (Row5{game::FOOD, game::FOOD, game::FOODGONE, game::FOODGONE, game::FOODGONE}));
  for (auto* icon : game::heart_sprites(*s.p)) {
    ASSERT_NE(icon->texture, nullptr);
    EXPECT_EQ(icon->texture->width(), 9);
  }
}

// Either condition alone shows the bar: fewer than 5 bubbles, or a submerged fraction above zero.
// It hides again only when both are over.
TEST(StatsHud, TheOxygenBarShowsWhileWetOrShortOfBubbles) {
  HudScene s;
  auto* bar = dynamic_cast<eng::Entity2D*>(game::oxygen_bar(*s.p));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->visible);
  game::set_oxygen(*s.p, 3);
  EXPECT_EQ(looks(game::oxygen_bubbles(*s.p)),
            (Row5{game::BUBBLE, game::BUBBLE, game::BUBBLE, game::BUBBLEPOPPED, game::BUBBLEPOPPED}));
  EXPECT_TRUE(bar->visible) << "dry, but short of bubbles";
  game::set_oxygen(*s.p, 5);
  EXPECT_FALSE(bar->visible);
  // set_oxygen redraws the bar itself, but this field is written directly and needs the explicit
  // update.
  s.p->_submerged_frac = 0.5;
  game::update_oxygen_ui(*s.p);
  EXPECT_TRUE(bar->visible);
}

TEST(StatsHud, ALostBubbleBurstsThenShowsPopped) {
  HudScene s;
  // The bubble number counts from 1, so 5 is bubbles[4]. The burst starts before the oxygen drops,
  // so the redraw inside set_oxygen meets a burst in progress and must not replace it with the
  // popped picture.
  game::burst_bubble(*s.p, 5);
  game::set_oxygen(*s.p, 4);
  auto bubbles = game::oxygen_bubbles(*s.p);
  EXPECT_EQ(bubbles[4]->texture->path(), game::BURST) << "the redraw keeps the burst";
  s.frames(6);  // 0.1 s
  EXPECT_EQ(bubbles[4]->texture->path(), game::BURST);
  // Twelve frames make 0.2 s, so the burst has to end between 0.1 s and 0.2 s.
  s.frames(6);
  EXPECT_EQ(bubbles[4]->texture->path(), game::BUBBLEPOPPED);
}

TEST(StatsHud, ANewerDamageFlashTakesOverAndOnlyItRestoresTheLook) {
  HudScene s;
  const Row5 first_white(5, game::HEARTWHITEDAMAGE);
  s.p->_apply_damage(2);  // 10 -> 8
  s.frames(1);
  EXPECT_EQ(looks(game::heart_sprites(*s.p)), first_white);
  s.frames(3);
  EXPECT_EQ(looks(game::heart_sprites(*s.p)), first_white);
  // 1 + 3 + 5 frames are 9, or 0.15 s at 60 frames per second.
  s.frames(5);  // past 0.125 s: the normal look of 8
  EXPECT_EQ(looks(game::heart_sprites(*s.p)),
            (Row5{game::HEART, game::HEART, game::HEART, game::HEART, game::HEARTDEAD}));
  s.p->_apply_damage(2);  // 8 -> 6, the first flash is still running
  // The first hit came at full health and whitened all five hearts. With 8 health left the second
  // flash never whitens the whole row, so five white hearts in this loop would mean the older
  // flash was still drawing.
  bool old_look_again = false;
  int white_frames = 0;
  for (int i = 0; i < 90; ++i) {
    s.frames(1);
    const Row5 now = looks(game::heart_sprites(*s.p));
    old_look_again |= now == first_white;
    // Only the first heart is tested, because the newer flash need not cover the whole row. Every
    // frame is sampled since white and normal looks alternate.
    white_frames += now[0] == game::HEARTWHITEDAMAGE;
  }
  EXPECT_FALSE(old_look_again);
  EXPECT_GT(white_frames, 0);
  EXPECT_EQ(looks(game::heart_sprites(*s.p)),
            (Row5{game::HEART, game::HEART, game::HEART, game::HEARTDEAD, game::HEARTDEAD}));
}

// Four points fill two icons, and only those two turn white; the other three slots stay as they
// were.
TEST(StatsHud, AbsorptionGainFlashesWhite) {
  HudScene s;
  game::add_absorption(*s.p, 4);
  s.frames(1);
  EXPECT_EQ(looks(game::absorb_sprites(*s.p)), (Row5{game::ABSORB_WHITE, game::ABSORB_WHITE, "", "", ""}));
  s.frames(40);
  EXPECT_EQ(looks(game::absorb_sprites(*s.p)), (Row5{game::ABSORB, game::ABSORB, "", "", ""}));
}

TEST(StatsHud, LowHealthShakesTheHeartsAndHungerTheFood) {
  struct Row {
    const char* what;
    int health, hunger;
    double saturation;
    bool dead;
    bool hearts;
    game::HungerShakeMode food;
  };
  using M = game::HungerShakeMode;
  // The rows sit on both sides of each limit: 3 health shakes and 4 does not, saturation 0.01
  // pulses and 0.5 does not, and hunger 0 shakes without pause.
  const Row rows[] = {{"health 3", 3, 8, 2, false, true, M::OFF},
                      {"health 4", 4, 8, 2, false, false, M::OFF},
                      {"dead", 0, 0, 0, true, false, M::OFF},
                      {"starving", 10, 0, 0, false, false, M::CONT},
                      {"no saturation", 10, 5, 0.01, false, false, M::PULSE},
                      {"fed", 10, 5, 0.5, false, false, M::OFF}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    HudScene s;
    s.p->health = r.health;
    s.p->hunger = r.hunger;
    s.p->saturation = r.saturation;
    // Hunger 0 means CONT for a living player, so the dead row stays still only if the condition
    // is set before the flags are refreshed.
    s.p->set_condition(r.dead ? game::Condition::DEAD : game::Condition::ALIVE);
    game::refresh_shake_flags_from_values(*s.p);
    EXPECT_EQ(s.v()._hearts_shake_active, r.hearts);
    EXPECT_EQ(s.v()._hunger_shake_mode, r.food);
    game::update_ui_shake(*s.p, 1.0 / 60);
    // One moved icon out of five is enough, as a single icon may happen to be offset by nothing.
    bool hearts_moved = false, food_moved = false;
    auto hearts = game::heart_sprites(*s.p);
    auto food = game::food_sprites(*s.p);
    for (size_t i = 0; i < 5; ++i) {
      const eng::Vec2 dh = hearts[i]->position - s.v()._heart_bases[i];
      const eng::Vec2 df = food[i]->position - s.v()._food_bases[i];
      EXPECT_LE(std::fabs(dh.x), game::SHAKE_AMPL);
      EXPECT_LE(std::fabs(dh.y), game::SHAKE_AMPL);
      hearts_moved |= dh != eng::Vec2{};
      food_moved |= df != eng::Vec2{};
    }
    EXPECT_EQ(hearts_moved, r.hearts);
    // A pulse may be moving or resting after a single step, so that row is checked by its mode
    // alone.
    if (r.food != M::PULSE) EXPECT_EQ(food_moved, r.food == M::CONT);
  }
}

TEST(StatsHud, TheRegenerationWaveLiftsEachHeartByItsPhase) {
  HudScene s;
  game::start_regeneration(*s.p, 5);
  // This one call is the wave's whole elapsed time, 0.1 s; running frames first would shift every
  // phase. Heart 0 has no phase offset, and heart 3 is three phase steps ahead of it.
  game::update_ui_shake(*s.p, 0.1);
  auto hearts = game::heart_sprites(*s.p);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(hearts[i]->position.y - s.v()._heart_bases[i].y,
                std::sin(0.1 * game::REGEN_WAVE_SPEED + game::REGEN_WAVE_PHASE_STEP * double(i)) * game::REGEN_WAVE_AMPL,
                1e-9);
}

TEST(StatsHud, ACopyOfAnotherPlayerNeverDrawsOnThisMachinesRows) {
  HudScene s;
  Player* other = s.spawn({100, -50000}, 0, 6);
  s.frames();
  // Taken after the other player has spawned and stepped, so a difference can come only from the
  // calls below.
  const Row5 before = looks(game::heart_sprites(*s.p));
  auto* bar = dynamic_cast<eng::Entity2D*>(game::oxygen_bar(*s.p));
  // Values from a record, a change of kind and a direct oxygen change are three separate ways to a
  // redraw. On the local player, oxygen 2 would also show the bar.
  game::health_hunger_sat_exh_apply(*other, eng::Record{{"health", 2}, {"hunger", 0}, {"oxygen", 1}});
  other->apply_kind(int(game::CharacterKind::KRUNDY));
  game::set_oxygen(*other, 2);
  EXPECT_EQ(looks(game::heart_sprites(*s.p)), before);
  EXPECT_EQ(looks(game::food_sprites(*s.p)), Row5(5, game::FOOD));
  EXPECT_FALSE(bar->visible);
  EXPECT_TRUE(game::heart_sprites(*other).empty() || !game::hud_enabled(*other));
}

}  // namespace
