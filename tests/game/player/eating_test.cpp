// Meals from the food table through the eat key and the hotbar, their loss to a hit, and the life-saving item
// in the selected slot: its save, its protection and its replay, all through the game's own wiring.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "engine/audio/audio_player.hpp"
#include "game/player/eating.hpp"
#include "game/player/player_sounds.hpp"
#include "game/player/sound_relay.hpp"
#include "game/player/zou_world.hpp"
#include "game/world_model/items.hpp"
#include "vitals_fixture.hpp"

namespace {

namespace wm = world_model;
using game::Player;

// The statistics HUD scene with the player's sounds and the game's hotbar, holding `count` of `item` in
// every slot.
struct MealScene : vitals_test::HudScene {
  game::items::Hotbar* hotbar = nullptr;
  // The sounds are registered through the base's setup callback, while the hotbar is added in the
  // body because it needs the screen the base has built.
  MealScene(int item, int count)
      : HudScene(1, nullptr, [](eng::Context& c) { game::register_player_sound_assets(c.assets().catalog()); }) {
    hotbar = vitals_test::stocked_hotbar(*screen, item, count);
    frames();
  }
  game::Eating& e() { return game::eating_of(*p); }
  // Reads slot 0 only; a slot without a count reads as 0.
  int held() { return int(hotbar->slots()[0].value("count", 0)); }
  // The key stays down across the step so that the game sees it held, and is released afterwards
  // so the next meal needs a new press.
  void eat_key() {
    press("eat");
    frames();
    release("eat");
  }
  // Equality is exact, saturation included, which works because the tables below use whole
  // numbers.
  struct Stats {
    int health, hunger, absorption;
    double saturation;
    bool operator==(const Stats&) const = default;
  };
  Stats stats() const { return {p->health, p->hunger, p->absorption, p->saturation}; }
  bool save_sound_playing() { return game::sound_player(*p, "save")->is_playing(); }
  // This is a prefix match, so bursts whose names carry a suffix are counted too.
  int bursts() {
    int n = 0;
    for (eng::Node* c : world->children()) n += c->name().rfind(game::ZOU_BURST_NAME, 0) == 0;
    return n;
  }
};

TEST(Eating, EachFoodGivesItsTableEffectsOnlyAtTheEndOfTheEatAnimationAndAHitMidMealLosesIt) {
  struct Row {
    const char* what;
    int item;
    MealScene::Stats before, after;
    double regen_started;  // seconds of timed regeneration the meal starts, 0 for none
  };
  // Figures follow the order of Stats: health, hunger, absorption, saturation. The golden cake
  // turns 5, 7, 0, 0 into 7, 10, 2, 3 and starts 20 s of regeneration; the vorbleberry lifts
  // hunger from 9 to 10, so saturation stops at 10.
  const Row rows[] = {
      {"strawberry cake", wm::ITEM_CAKE, {6, 3, 0, 0.0}, {6, 5, 0, 2.0}, 0},
      {"golden cake", wm::ITEM_GOLDEN_CAKE, {5, 7, 0, 0.0}, {7, 10, 2, 3.0}, 20},
      {"vorbleberry, saturation capped by the new hunger", wm::ITEM_VORBLEBERRY, {6, 9, 0, 8.0}, {6, 10, 0, 10.0}, 0},
      {"golden berry", wm::ITEM_GOLDENBERRY, {3, 2, 1, 1.0}, {6, 7, 4, 5.0}, 30},
  };
  // Every food of the catalogue has its row.
  for (const wm::EdibleEntry& food : wm::EDIBLE_EFFECTS)
    EXPECT_TRUE(std::any_of(std::begin(rows), std::end(rows), [&](const Row& r) { return r.item == food.id; }))
        << "no row for item " << food.id;
  for (const Row& r : rows) {
    for (bool hit : {false, true}) {
      SCOPED_TRACE(std::string(r.what) + (hit ? ", hit mid-meal" : ""));
      // Two items are held so that using one up leaves 1, which differs from both an untouched and
      // an emptied slot.
      MealScene s(r.item, 2);
      s.p->health = r.before.health;
      s.p->hunger = r.before.hunger;
      s.p->absorption = r.before.absorption;
      s.p->saturation = r.before.saturation;
      s.eat_key();
      ASSERT_TRUE(s.p->is_eating());
      EXPECT_EQ(s.held(), 1) << "one item is used up as the meal starts";
      EXPECT_EQ(s.p->sprite->animation(), "eat");
      // Converts the animation's length to 60 Hz steps: 8 frames at 8 fps, for example, last 1 s
      // or 60 steps.
      const int eat_frames = int(s.p->sprite->current()->frames.size() / s.p->sprite->current()->fps * 60);
      MealScene::Stats expect_after = r.after;
      int frame = 0;
      // The bound of twice the expected length stops a meal that never ends from hanging the test;
      // the check after the loop then fails instead.
      for (; frame < 2 * eat_frames && s.p->is_eating(); ++frame) {
        if (hit && frame == eat_frames / 2) {
          s.p->_apply_damage(1);
          // The hit of 1 takes absorption first. The golden berry row drops from 1 absorption to 0
          // and keeps health 3, while the strawberry cake row has none and drops from health 6 to
          // 5. Hunger and saturation stay as they were.
          expect_after = {r.before.health - (r.before.absorption > 0 ? 0 : 1), r.before.hunger,
                          std::max(0, r.before.absorption - 1), r.before.saturation};
          EXPECT_FALSE(s.p->is_eating()) << "a hit cancels the meal";
          EXPECT_TRUE(s.p->is_hurt());
          break;
        }
        EXPECT_EQ(s.stats(), r.before) << "nothing of the meal arrives before its end, frame " << frame;
        s.frames();
      }
      // The key press already ran part of the meal before counting began, so the count may be
      // slightly off.
      if (!hit) EXPECT_NEAR(frame, eat_frames, 2) << "the meal lasts the eat animation";
      EXPECT_FALSE(s.p->is_eating());
      EXPECT_EQ(s.stats(), expect_after);
      const bool regen = s.v()._regen_effect_active;
      EXPECT_EQ(regen, !hit && r.regen_started > 0);
      // One step is about 0.017 s, so the margin allows the timer to have run for a single step.
      if (regen) EXPECT_NEAR(s.v()._regen_effect_time, r.regen_started, 0.02);
      EXPECT_EQ(s.held(), 1) << "the food stays used up";
      // Nothing more arrives later: the meal is over whichever way it ended.
      s.frames(90);
      EXPECT_EQ(s.p->absorption, expect_after.absorption);
      // Hunger may fall by itself over these 90 steps but must not rise. Health is left out
      // because a running regeneration can still raise it.
      EXPECT_LE(s.p->hunger, expect_after.hunger);
    }
  }
}

TEST(Eating, NothingHappensForAnItemThatIsNoFoodAnEmptySlotOrAHurtPlayer) {
  {
    MealScene s(3, 5);  // a block
    s.eat_key();
    EXPECT_FALSE(s.p->is_eating());
    EXPECT_EQ(s.held(), 5);
  }
  {
    MealScene s(wm::ITEM_CAKE, 5);
    // The other slots still hold cake, so a meal taken from anywhere but the selected slot would
    // show up.
    s.hotbar->_set_selected(3);
    s.hotbar->slots()[3] = game::PlayerSave::empty_slot();
    s.eat_key();
    EXPECT_FALSE(s.p->is_eating());
  }
  {
    MealScene s(wm::ITEM_CAKE, 5);
    s.p->set_condition(game::Condition::HURT);
    // Called directly, without the key and with no step in between, so the player is still hurt
    // when the attempt is made.
    game::_try_eat(*s.p);
    EXPECT_FALSE(s.p->is_eating());
    EXPECT_EQ(s.held(), 5);
  }
}

TEST(Eating, AMealPlaysTheEatSoundAndAHitStopsIt) {
  MealScene s(wm::ITEM_CAKE, 1);
  s.eat_key();
  EXPECT_TRUE(game::sound_player(*s.p, "eat")->is_playing());
  s.p->_apply_damage(1);
  EXPECT_FALSE(game::sound_player(*s.p, "eat")->is_playing()) << "a lost meal stops its sound here";
  // The only cake was used up, so the slot's id is 0; the default of -1 keeps a missing id from
  // passing as empty.
  EXPECT_TRUE(s.hotbar->slots()[0].value("id", -1) == 0);
}

TEST(Eating, AMealWithLongerRegenerationExtendsARunningEffect) {
  MealScene s(wm::ITEM_GOLDENBERRY, 1);
  game::start_regeneration(*s.p, 20);
  // With 12 s left, a 30 s meal must end with 30 s on the timer, not the sum of 42.
  s.v()._regen_effect_time = 12;
  s.eat_key();
  while (s.p->is_eating()) s.frames();
  EXPECT_NEAR(s.v()._regen_effect_time, 30, 0.02);
}

// ---------------------------------------------------------------------------------------------------------
// The life-saving item

TEST(LifeSaving, ALethalHitWithTheItemSelectedLeavesOneHalfHeartAndUsesOneUp) {
  MealScene s(wm::ITEM_ZOU, 2);
  // Health 3 plus absorption 2 is exactly what a hit of 5 takes, so this is the smallest lethal
  // hit.
  s.p->health = 3;
  s.p->absorption = 2;
  s.p->hunger = 0;
  s.p->_apply_damage(5);
  EXPECT_FALSE(s.p->is_dead());
  EXPECT_FALSE(s.p->is_hurt());
  EXPECT_EQ(s.p->health, 1);
  EXPECT_EQ(s.p->absorption, 4) << "the old two were spent by the hit before the save";
  EXPECT_EQ(s.held(), 1);
  EXPECT_TRUE(s.v()._regen_effect_active);
  // No step has run since the hit, so both timers must still hold their full starting values.
  EXPECT_DOUBLE_EQ(s.v()._regen_effect_time, game::ZOU_REGEN_SECS);
  EXPECT_DOUBLE_EQ(s.e()._zou_iframe_t, game::ZOU_IFRAMES);
  EXPECT_DOUBLE_EQ(s.p->exhaustion, 0.0);
  EXPECT_TRUE(game::is_zou_anim_active(*s.world));
  EXPECT_TRUE(s.save_sound_playing());
  EXPECT_EQ(s.bursts(), 1);
}

TEST(LifeSaving, SecondLethalHitsAreIgnoredDuringTheProtectionAndReplayTheSaveWhileItStillPlays) {
  struct Row {
    const char* what;
    int frames_after;  // 1/60 s each
    int second_hit;
    int want_health;  // -1: as before the hit (the save's regeneration keeps healing meanwhile)
    int want_absorption, want_held;
    bool replayed;
  };
  // 30 steps are 0.5 s and 72 are 1.2 s. The save leaves 4 absorption: a replay adds 4 more to
  // make 8 and uses the last item, while a plain hit of 2 brings it down to 2.
  const Row rows[] = {
      {"lethal at 0.5 s: ignored", 30, 999, -1, 4, 1, false},
      {"lethal at 1.2 s: replayed, absorption not spent", 72, 999, 1, 8, 0, true},
      {"not lethal at 1.2 s: taken, absorption first", 72, 2, -1, 2, 1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    MealScene s(wm::ITEM_ZOU, 2);
    s.p->health = 2;
    s.p->_apply_damage(999);
    ASSERT_EQ(s.held(), 1);
    s.frames(r.frames_after);
    // A replay depends on the save still playing, so a row is meaningful only if the sound and the
    // overlay are both active here.
    ASSERT_TRUE(s.save_sound_playing());
    ASSERT_TRUE(game::is_zou_anim_active(*s.world));
    // Read just before the second hit, since regeneration may have healed the player after the
    // save left health at 1.
    const int health_before = s.p->health;
    const int bursts_before = s.bursts();
    s.p->_apply_damage(r.second_hit);
    EXPECT_FALSE(s.p->is_dead());
    EXPECT_EQ(s.p->health, r.want_health < 0 ? health_before : r.want_health);
    EXPECT_EQ(s.p->absorption, r.want_absorption);
    EXPECT_EQ(s.held(), r.want_held);
    EXPECT_EQ(s.bursts(), bursts_before) << "a replay throws no burst";
    // Only the plain hit hurts: an ignored hit does nothing, and a replay saves the player without
    // the hurt state.
    EXPECT_EQ(s.p->is_hurt(), !r.replayed && r.second_hit < 999);
    // The replay comes 72 steps after the save, so the overlay is still expected 168 steps after
    // the first one began. It ends between 96 and 106 steps after the replay, which shows that its
    // time was restarted.
    if (r.replayed) {
      EXPECT_DOUBLE_EQ(s.e()._zou_iframe_t, game::ZOU_IFRAMES);
      // The overlay shows for its full time again from the replay.
      s.frames(96);
      EXPECT_TRUE(game::is_zou_anim_active(*s.world));
      s.frames(10);
      EXPECT_FALSE(game::is_zou_anim_active(*s.world));
    }
  }
}

TEST(LifeSaving, TheItemWorksOnlyFromTheSelectedSlot) {
  MealScene s(wm::ITEM_ZOU, 2);
  // Only the selected slot loses the item; slot 1 still holds two, and its count must be untouched
  // after the death.
  s.hotbar->slots()[0] = eng::Record{{"id", 3}, {"count", 1}, {"meta", eng::Record::object()}};
  s.p->health = 2;
  s.p->_apply_damage(2);
  EXPECT_TRUE(s.p->is_dead());
  EXPECT_EQ(int(s.hotbar->slots()[1].value("count", 0)), 2);
}

TEST(LifeSaving, TheProtectionRunsDownInOrdinaryStepsOnly) {
  MealScene s(wm::ITEM_ZOU, 2);
  s.p->health = 1;
  s.p->_apply_damage(5);
  ASSERT_DOUBLE_EQ(s.e()._zou_iframe_t, game::ZOU_IFRAMES);
  // While input is locked the countdown must stand still, so 60 steps leave it exactly at its
  // start value.
  s.p->set_input_locked(true);
  s.frames(60);
  EXPECT_DOUBLE_EQ(s.e()._zou_iframe_t, game::ZOU_IFRAMES);
  s.p->set_input_locked(false);
  s.frames(30);
  EXPECT_NEAR(s.e()._zou_iframe_t, game::ZOU_IFRAMES - 0.5, 1e-6);
  s.frames(30);
  // After 60 unlocked steps in total the timer rests at exactly 0 and does not go negative.
  EXPECT_DOUBLE_EQ(s.e()._zou_iframe_t, 0.0);
}

}  // namespace
