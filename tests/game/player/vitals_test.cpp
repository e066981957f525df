// The statistics rules: the exhaustion chain, hunger and saturation, regeneration, starvation, oxygen and
// drowning, applying records, and the load, report and saving through the player file.
#include <gtest/gtest.h>

#include "game/session/game_session.hpp"
#include "vitals_fixture.hpp"

namespace {

using game::Player;
using vitals_test::HudScene;

TEST(Exhaustion, EveryFourPointsTakeSaturationFirstThenHunger) {
  struct Row {
    const char* what;
    double exh, sat;
    int hunger;
    double add;
    double want_exh, want_sat;
    int want_hunger;
  };
  const Row rows[] = {
      {"below the threshold", 1.0, 2.0, 8, 2.0, 3.0, 2.0, 8},
      {"3.9 + 0.2 takes a hunger point", 3.9, 0.0, 8, 0.2, 0.1, 0.0, 7},
      {"a small saturation spares hunger", 3.9, 0.5, 8, 0.2, 0.1, 0.0, 8},
      {"saturation loses one point", 3.0, 2.5, 8, 1.0, 0.0, 1.5, 8},
      {"9.0 crosses twice", 0.0, 0.0, 8, 9.0, 1.0, 0.0, 6},
      {"nothing left to take", 3.5, 0.0, 0, 1.0, 0.5, 0.0, 0},
      {"nothing for zero", 3.5, 1.0, 8, 0.0, 3.5, 1.0, 8},
      {"nothing for a negative amount", 3.5, 1.0, 8, -5.0, 3.5, 1.0, 8},
  };
  // One scene serves all rows because each row sets the three inputs again, so nothing carries
  // over.
  HudScene s;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    s.p->exhaustion = r.exh;
    s.p->saturation = r.sat;
    s.p->hunger = r.hunger;
    game::add_exhaustion(*s.p, r.add);
    EXPECT_NEAR(s.p->exhaustion, r.want_exh, 1e-9);
    EXPECT_NEAR(s.p->saturation, r.want_sat, 1e-9);
    EXPECT_EQ(s.p->hunger, r.want_hunger);
  }
}

// The first call goes 3.9 to 4.1 to 0.1 and uses up the half point of saturation; the missing half
// is not charged to hunger. The second goes 0.1 to 4.1 to 0.1 with no saturation left, so hunger
// pays.
TEST(Exhaustion, TheSecondCrossingAfterASmallSaturationTakesHunger) {
  HudScene s;
  s.p->exhaustion = 3.9;
  s.p->saturation = 0.5;
  s.p->hunger = 8;
  game::add_exhaustion(*s.p, 0.2);
  game::add_exhaustion(*s.p, 4.0);
  EXPECT_EQ(s.p->hunger, 7);
  EXPECT_NEAR(s.p->exhaustion, 0.1, 1e-9);
}

TEST(Hunger, SettingHungerCapsSaturationAndClamps) {
  HudScene s;
  struct Row {
    int set;
    double sat_before;
    int want_hunger;
    double want_sat;
  };
  // Hunger is held to 0 … 10 first, and saturation is then cut to the resulting hunger: setting 12
  // with saturation 20 gives 10 and 10. A saturation already below the new hunger is left alone,
  // as in the last row.
  for (Row r : {Row{2, 2.5, 2, 2.0}, Row{12, 20.0, 10, 10.0}, Row{-3, 1.0, 0, 0.0}, Row{7, 3.0, 7, 3.0}}) {
    SCOPED_TRACE(testing::Message() << "hunger " << r.set);
    s.p->saturation = r.sat_before;
    game::set_hunger(*s.p, r.set);
    EXPECT_EQ(s.p->hunger, r.want_hunger);
    EXPECT_DOUBLE_EQ(s.p->saturation, r.want_sat);
  }
}

// At hunger 10 the tick is 0.5 s, and a heal costs 6 exhaustion. The first heal leaves 6 - 4 = 2
// and takes hunger to 9, which slows the tick to 4 s. The second makes 2 + 6 = 8, two crossings,
// so exhaustion ends at 0 and hunger at 7.
TEST(Regeneration, AtFullHungerTheFirstHealIsFastAndItsCostSlowsTheNext) {
  HudScene s;
  s.p->health = 6;
  s.p->hunger = 10;
  s.p->saturation = 0;
  s.p->exhaustion = 0;
  game::update_hunger_and_regen(*s.p, 0.25);
  EXPECT_EQ(s.p->health, 6);
  game::update_hunger_and_regen(*s.p, 0.25);
  EXPECT_EQ(s.p->health, 7);
  EXPECT_NEAR(s.p->exhaustion, 2.0, 1e-9);
  EXPECT_EQ(s.p->hunger, 9);
  // Seven steps make 3.5 s, just short of the slower tick; the eighth completes it.
  for (int i = 0; i < 7; ++i) game::update_hunger_and_regen(*s.p, 0.5);
  EXPECT_EQ(s.p->health, 7) << "at hunger 9 the tick is 4 s";
  game::update_hunger_and_regen(*s.p, 0.5);
  EXPECT_EQ(s.p->health, 8);
  EXPECT_NEAR(s.p->exhaustion, 0.0, 1e-9);
  EXPECT_EQ(s.p->hunger, 7);
}

TEST(Regeneration, NeedsHungerAboveFiveAndWaitsWhileHurtOrEating) {
  struct Row {
    const char* what;
    int hunger;
    bool hurt, eating;
    int want_health;
  };
  const Row rows[] = {{"hunger 5", 5, false, false, 4},
                      {"hunger 6", 6, false, false, 6},
                      {"hurt", 9, true, false, 4},
                      {"eating", 9, false, true, 4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A new scene for each row, so neither the condition nor a partly filled timer reaches the
    // next one.
    HudScene s;
    s.p->health = 4;
    s.p->hunger = r.hunger;
    // Saturation pays for the heals. Without it the first heal would take hunger from 6 to 5 and
    // stop regeneration, and the second heal expected within the 10 s would not come.
    s.p->saturation = 10;
    s.p->set_condition(r.hurt ? game::Condition::HURT : r.eating ? game::Condition::EATING : game::Condition::ALIVE);
    for (int i = 0; i < 20; ++i) game::update_hunger_and_regen(*s.p, 0.5);  // 10 s
    EXPECT_EQ(s.p->health, r.want_health);
    if (r.hurt || r.eating) {
      s.p->set_condition(game::Condition::ALIVE);
      // Four seconds after the block ends bring exactly one heal, 4 to 5: the 10 s spent waiting
      // do not pay out as several heals at once.
      for (int i = 0; i < 8; ++i) game::update_hunger_and_regen(*s.p, 0.5);
      EXPECT_EQ(s.p->health, 5);
    }
  }
}

TEST(Regeneration, TheTimedEffectHealsFreelyAndEndsItsWave) {
  HudScene s;
  s.p->health = 1;
  s.p->hunger = 3;  // natural regeneration would not run
  game::start_regeneration(*s.p, 20.0);
  EXPECT_TRUE(s.v()._regen_wave_active);
  std::vector<int> health_by_half_second;
  for (int i = 0; i < 40; ++i) {
    game::update_hunger_and_regen(*s.p, 0.5);
    health_by_half_second.push_back(s.p->health);
  }
  // The effect heals one point every half second, so health is 2 after the first step and reaches
  // 10 at the ninth, where it stays.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(health_by_half_second[size_t(i)], 2 + i);
  EXPECT_EQ(s.p->health, 10);
  EXPECT_DOUBLE_EQ(s.p->exhaustion, 0.0);
  EXPECT_EQ(s.p->hunger, 3);
  // Forty steps of 0.5 s use up the whole 20 s. The wave must end together with the effect, and
  // the healing has cost neither exhaustion nor hunger.
  EXPECT_FALSE(s.v()._regen_effect_active);
  EXPECT_FALSE(s.v()._regen_wave_active);
  // A duration of zero must not switch the effect on.
  game::start_regeneration(*s.p, 0);
  EXPECT_FALSE(s.v()._regen_effect_active);
}

TEST(Starvation, CostsAHalfHeartEveryFourSecondsDownToOneHeart) {
  HudScene s;
  s.p->hunger = 0;
  s.p->health = 3;
  for (int i = 0; i < 7; ++i) game::update_hunger_and_regen(*s.p, 0.5);
  EXPECT_EQ(s.p->health, 3);
  // The eighth half-second completes the 4 s tick. Health counts half-hearts, so 3 to 2 leaves one
  // whole heart.
  game::update_hunger_and_regen(*s.p, 0.5);
  EXPECT_EQ(s.p->health, 2);
  EXPECT_TRUE(s.p->is_hurt());
  // Starvation waits while the player is hurt, so the state is cleared here; otherwise the 50 s
  // that follow would not test the floor of 2.
  s.p->end_hurt();
  for (int i = 0; i < 100; ++i) game::update_hunger_and_regen(*s.p, 0.5);
  EXPECT_EQ(s.p->health, 2);
  EXPECT_FALSE(s.p->is_dead());
}

TEST(Starvation, AbsorptionSoaksItAndThePlayerIsStillHurt) {
  HudScene s;
  s.p->hunger = 0;
  s.p->health = 8;
  s.p->absorption = 2;
  for (int tick = 1; tick <= 2; ++tick) {
    SCOPED_TRACE(tick);
    // Cleared before each tick because soaked damage also leaves the player hurt, which would hold
    // back the next one.
    s.p->end_hurt();
    for (int i = 0; i < 8; ++i) game::update_hunger_and_regen(*s.p, 0.5);
    EXPECT_EQ(s.p->absorption, 2 - tick);
    EXPECT_EQ(s.p->health, 8);
    EXPECT_TRUE(s.p->is_hurt());
  }
  // While hurt the accumulator waits full; the damage comes in the first step after.
  for (int i = 0; i < 20; ++i) game::update_hunger_and_regen(*s.p, 0.5);
  EXPECT_EQ(s.p->health, 8);
  s.p->end_hurt();
  // A step of 0.01 s is enough because the timer is already full. The absorption is used up by
  // now, so health pays.
  game::update_hunger_and_regen(*s.p, 0.01);
  EXPECT_EQ(s.p->health, 7);
}

TEST(Oxygen, BubblesLastTwelveAndAHalfSecondsThenDrowningAndRefill) {
  HudScene s;
  // A quarter submerged is the least that is tested as under water; the 0.2 used further down
  // counts as out of it.
  s.p->_submerged_frac = 0.25;
  std::vector<int> oxygen;
  for (int i = 0; i < 25; ++i) {
    game::update_oxygen_logic(*s.p, 0.5);
    oxygen.push_back(s.p->oxygen);
  }
  // One bubble goes every 2.5 s. Index i holds the value after (i + 1) * 0.5 s, so index 3 is 2.0
  // s and index 23 is 12.0 s.
  EXPECT_EQ(oxygen[3], 5);
  EXPECT_EQ(oxygen[4], 4);   // 2.5 s
  EXPECT_EQ(oxygen[23], 1);
  EXPECT_EQ(oxygen[24], 0);  // 12.5 s
  EXPECT_EQ(s.p->health, 10);
  // Drowning counts from the step the last bubble went in: its first half-heart goes at 13 s.
  game::update_oxygen_logic(*s.p, 0.5);
  EXPECT_EQ(s.p->health, 9);
  s.p->end_hurt();
  game::update_oxygen_logic(*s.p, 1.0);
  EXPECT_EQ(s.p->health, 8);

  s.p->_submerged_frac = 0.2;
  // Bubbles come back one per half second, five times faster than they go.
  for (int back = 1; back <= 5; ++back) {
    game::update_oxygen_logic(*s.p, 0.5);
    EXPECT_EQ(s.p->oxygen, back);
  }
  // Both timers must be empty after the refill, or the next dive would lose a bubble or health too
  // early.
  EXPECT_DOUBLE_EQ(s.v()._oxy_decay_accum, 0.0);
  EXPECT_DOUBLE_EQ(s.v()._drown_accum, 0.0);
}

TEST(Oxygen, KrundyHasNoneAndDrownsAtOnceAQuarterSubmerged) {
  HudScene s;
  s.p->apply_kind(int(game::CharacterKind::KRUNDY));
  EXPECT_EQ(s.p->oxygen, 0);
  s.p->_submerged_frac = 0.25;
  s.p->_in_water = true;
  // With no bubbles to use up first, one second under water already costs a half-heart.
  game::update_oxygen_logic(*s.p, 1.0);
  EXPECT_EQ(s.p->health, 9);
  EXPECT_EQ(s.p->oxygen, 0);
  auto* bar = dynamic_cast<eng::Entity2D*>(game::oxygen_bar(*s.p));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->visible);
  game::update_prohibited_icon(*s.p);
  EXPECT_TRUE(dynamic_cast<eng::Entity2D*>(s.hud->find("SpriteAnchor/Prohibited"))->visible);
  s.p->_submerged_frac = 0;
  s.p->_in_water = false;
  // Five seconds in the air would refill another kind completely, but here the count must stay 0.
  game::update_oxygen_logic(*s.p, 5.0);
  EXPECT_EQ(s.p->oxygen, 0);
  game::update_prohibited_icon(*s.p);
  EXPECT_FALSE(dynamic_cast<eng::Entity2D*>(s.hud->find("SpriteAnchor/Prohibited"))->visible);
  // A record cannot give KRUNDY bubbles either.
  game::health_hunger_sat_exh_apply(*s.p, eng::Record{{"oxygen", 5}});
  EXPECT_EQ(s.p->oxygen, 0);
}

TEST(ApplyStats, PresentKeysReplaceClampedAndTruncatedOthersStay) {
  HudScene s;
  s.p->hunger = 6;
  s.p->saturation = 1.5;
  game::health_hunger_sat_exh_apply(*s.p, eng::Record{{"health", 4}});
  EXPECT_EQ(s.p->health, 4);
  EXPECT_EQ(s.p->hunger, 6);
  EXPECT_DOUBLE_EQ(s.p->saturation, 1.5);
  // Applying a record clamps hunger but does not cut saturation to it, so 20 stays until
  // set_hunger applies the cap.
  game::health_hunger_sat_exh_apply(*s.p, eng::Record{{"hunger", 12}, {"saturation", 20}});
  EXPECT_EQ(s.p->hunger, 10);
  EXPECT_DOUBLE_EQ(s.p->saturation, 20.0);  // until hunger is next set
  game::set_hunger(*s.p, 10);
  EXPECT_DOUBLE_EQ(s.p->saturation, 10.0);
  // Fractions are cut off, not rounded, so 5.9 gives 5. Values out of range are clamped, and a
  // value that is not a number leaves the stat as it was, here hunger 10.
  game::health_hunger_sat_exh_apply(
      *s.p, eng::Record{{"health", 5.9}, {"absorption", 40}, {"oxygen", -2}, {"exhaustion", -1.0}, {"hunger", "x"}});
  EXPECT_EQ(s.p->health, 5);
  EXPECT_EQ(s.p->absorption, game::MAX_ABSORPTION);
  EXPECT_EQ(s.p->oxygen, 0);
  EXPECT_DOUBLE_EQ(s.p->exhaustion, 0.0);
  EXPECT_EQ(s.p->hunger, 10);
}

TEST(StatsSaving, TheFileIsLoadedAtStartAndReportedAndSavedOnChangeOrEveryTwoSeconds) {
  vitals_test::VitalsScene s;
  s.ctx.singleton<game::GameSession>().current_world_id = "w1";
  auto& save = s.ctx.singleton<game::PlayerSave>();
  // Written before the spawn, because the player takes its statistics from the file when it
  // starts. The arguments are health, hunger, saturation, exhaustion, oxygen and absorption.
  save.set_stats("w1", 4, 7, 2.5, 1.25, 3, 2.0);
  Player* p = s.spawn({0, -50000});
  EXPECT_EQ(p->health, 10) << "applied at the end of the frame";
  s.frames();
  EXPECT_EQ(p->health, 4);
  EXPECT_EQ(p->hunger, 7);
  EXPECT_DOUBLE_EQ(p->saturation, 2.5);
  EXPECT_EQ(p->oxygen, 3);
  EXPECT_EQ(p->absorption, 2);
  game::Vitals& v = game::vitals_of(*p);
  // The first step after the load saves what was loaded, never the defaults; nothing changes while the
  // player falls, so the next save is two seconds on.
  EXPECT_EQ(v._last_saved_stats.health, -1);
  s.frames();
  EXPECT_EQ(v._last_saved_stats.health, 4);
  EXPECT_EQ(eng::rec::get_int(save.get_stats("w1"), "hunger", -1), 7);
  std::vector<int> saves;
  for (int i = 1; i <= 260; ++i) {
    s.frames();
    // The timer reads exactly 0 only in a frame that saved, so this collects the frame numbers of
    // the saves. Two seconds are 120 frames, and 260 frames leave room for at least two saves.
    if (v._stats_save_accum == 0) saves.push_back(i);
  }
  ASSERT_GE(saves.size(), 2u);
  EXPECT_NEAR(saves[1] - saves[0], 120, 1);
  // A changed value is saved in the next frame without waiting for the two seconds.
  p->health = 3;
  s.frames();
  EXPECT_EQ(v._stats_save_accum, 0.0);
  EXPECT_EQ(eng::rec::get_int(save.get_stats("w1"), "health", -1), 3);
}

TEST(StatsSaving, WithoutAWorldIdNothingIsLoadedOrSaved) {
  vitals_test::VitalsScene s;
  Player* p = s.spawn({0, -50000});
  p->health = 3;
  s.frames(5);
  EXPECT_EQ(game::vitals_of(*p)._last_saved_stats.health, -1);
  // The folder is made when the PlayerSave singleton starts, so its absence shows that the
  // singleton was not even created.
  EXPECT_FALSE(std::filesystem::exists(s.dir.path() / game::PlayerSave::DIR));
}

TEST(StatsSaving, ClosingTheWindowWritesTheOwnPlayersFileOnly) {
  vitals_test::VitalsScene s;
  s.ctx.singleton<game::GameSession>().current_world_id = "w2";
  Player* mine = s.spawn({10, -50000}, 0, 1);
  // Both players get the close notice under the same world id. If the one of peer 6 saved as well,
  // its health of 2 could replace the 6 in the same file.
  Player* theirs = s.spawn({20, -50000}, 0, 6);
  s.frames();
  mine->health = 6;
  theirs->health = 2;
  s.ctx.tree().notify_all(eng::Notification::WindowCloseRequest);
  // Read from disk, to check what was written before the process would end.
  auto stored = eng::read_json_file(s.ctx.files(), game::PlayerSave::_path("w2"), s.ctx.log());
  ASSERT_TRUE(stored);
  EXPECT_EQ(eng::rec::get_int((*stored)["stats"], "health", -1), 6);
}

}  // namespace
