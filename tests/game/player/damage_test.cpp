// The damage pipeline, the hurt state, death on one machine, and the respawn with its slots emptied or kept.
#include <gtest/gtest.h>

#include <numbers>

#include "game/session/game_session.hpp"
#include "game/player/damage.hpp"
#include "game/player/death_screen.hpp"
#include "vitals_fixture.hpp"

namespace {

using game::Player;
using vitals_test::FakeSlots;
using vitals_test::HudScene;

TEST(DamagePipeline, AbsorptionSoaksFirstThenHealthFallsWithExhaustionHurtOrDeath) {
  struct Row {
    const char* what;
    int health, absorption, hit;
    int want_health, want_absorption;
    bool hurt, dead;
    double exhaustion;
  };
  // Absorption takes its share first: with 3 of it, a hit of 5 leaves 2 for health, so 10 falls to
  // 8. Exhaustion is a tenth of the whole hit, soaked part included, which is why the fully soaked
  // hit of 2 still costs 0.2. A hit of zero or less changes nothing.
  const Row rows[] = {
      {"fully soaked", 10, 3, 2, 10, 1, true, false, 0.2},
      {"partly soaked", 10, 3, 5, 8, 0, true, false, 0.5},
      {"plain hit", 7, 0, 3, 4, 0, true, false, 0.3},
      {"lethal", 2, 0, 2, 0, 0, false, true, 0.2},
      {"overkill", 2, 1, 999, 0, 0, false, true, 99.9},
      {"zero", 6, 2, 0, 6, 2, false, false, 0.0},
      {"negative", 6, 2, -4, 6, 2, false, false, 0.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A new scene for each row, so that a death or a hurt state does not carry over into the next.
    HudScene s;
    s.p->health = r.health;
    s.p->absorption = r.absorption;
    s.p->hunger = 0;  // no point of hunger to take: exhaustion shows the whole charge below 4.0
    // A nonzero start value shows whether the hit cleared it. Any positive hit does, even a fully
    // soaked one; zero and negative hits leave it.
    s.v()._regen_accum = 0.3;
    s.p->_apply_damage(r.hit);
    EXPECT_EQ(s.p->health, r.want_health);
    EXPECT_EQ(s.p->absorption, r.want_absorption);
    EXPECT_EQ(s.p->is_hurt(), r.hurt);
    EXPECT_EQ(s.p->is_dead(), r.dead);
    // Whole steps of the threshold are taken off as they fill up. The overkill charge of 99.9
    // passes 4.0 twenty-four times and leaves 3.9.
    EXPECT_NEAR(s.p->exhaustion, std::fmod(r.exhaustion, game::EXH_THRESHOLD), 1e-9);
    EXPECT_DOUBLE_EQ(s.v()._regen_accum, r.hit > 0 ? 0.0 : 0.3);
    if (r.hurt) {
      EXPECT_EQ(s.p->velocity.y, game::HURT_BOUNCE_VELOCITY);
      EXPECT_EQ(s.p->sprite->animation(), "hurt");
      EXPECT_TRUE(s.p->_ignore_next_landing_damage);
      // On dry land the hurt state starts without a timer; the hit in water further down gets one.
      EXPECT_DOUBLE_EQ(s.p->_hurt_time_left, 0.0);
    }
    if (r.dead) EXPECT_EQ(s.p->sprite->animation(), "dead");
  }
}

TEST(DamagePipeline, ADeadPlayerTakesNothingNotEvenTheLifeSavingReplayCheck) {
  HudScene s;
  s.p->_apply_damage(20);
  ASSERT_TRUE(s.p->is_dead());
  // Life-saving items found after death are not spent on the dead: no hit reaches the replay check.
  auto* hotbar = vitals_test::stocked_hotbar(*s.screen, world_model::ITEM_ZOU, 3);
  // Health is raised on the dead body so that a hit wrongly let through would show as a lower
  // number.
  s.p->health = 5;
  s.p->_apply_damage(3);
  // Both ways in are tried, the direct call and the received hit with its push, and then a hit big
  // enough to call for the life-saving item.
  game::cli_receive_damage(*s.p, 3, {120, -50});
  s.p->_apply_damage(999);
  EXPECT_EQ(s.p->health, 5);
  EXPECT_EQ(hotbar->slots()[0].value("count", 0), 3);
  EXPECT_TRUE(s.p->is_dead());
}

TEST(DamagePipeline, TheLifeSavingItemTurnsALethalHitAndItsProtectionIgnoresHits) {
  HudScene s;
  auto* hotbar = vitals_test::stocked_hotbar(*s.screen, world_model::ITEM_ZOU, 3);
  // The stack starts at 3, so what is missing from the first slot is the number used up.
  auto consumed = [&] { return 3 - int(hotbar->slots()[0].value("count", 0)); };
  s.p->health = 2;
  s.p->_apply_damage(999);
  EXPECT_EQ(s.p->health, 1);
  EXPECT_EQ(s.p->absorption, 4);
  EXPECT_FALSE(s.p->is_hurt());
  EXPECT_FALSE(s.p->is_dead());
  // A hit turned by the item charges no exhaustion, whereas the lethal hits in the table above do.
  EXPECT_DOUBLE_EQ(s.p->exhaustion, 0.0);
  // The second hit is far above the 1 health and 4 absorption left, so surviving it means it was
  // ignored. A count of one item used shows that it was not turned by another.
  s.p->_apply_damage(999);
  EXPECT_EQ(s.p->health, 1);
  EXPECT_EQ(consumed(), 1);
}

TEST(DamagePipeline, AHitInWaterHurtsForAShortTimeAndCancelsAMeal) {
  HudScene s;
  s.p->_submerged_frac = 0.3;
  // The meal has to be under way before the hit, or there would be nothing to cancel.
  s.p->set_condition(game::Condition::EATING);
  s.p->_apply_damage(1);
  EXPECT_TRUE(s.p->is_hurt());
  EXPECT_DOUBLE_EQ(s.p->_hurt_time_left, game::HURT_WATER_DURATION);
  EXPECT_FALSE(s.p->is_eating());
}

TEST(DamagePipeline, ReceivedDamageSetsTheHorizontalPush) {
  HudScene s;
  game::cli_receive_damage(*s.p, 1, {220, -140});
  EXPECT_EQ(s.p->health, 9);
  EXPECT_EQ(s.p->velocity.x, 220);
  // The sideways part of the push is kept, but the upward -140 gives way to the fixed hurt bounce.
  EXPECT_EQ(s.p->velocity.y, game::HURT_BOUNCE_VELOCITY);
}

TEST(Death, OnTheOwnersMachineTheBodyFreezesTipsOverFadesAndShowsTheScreen) {
  HudScene s;
  s.p->sprite->flip_h = true;  // facing left: tips over to +pi/2
  // Kept from before the death, because freezing sets both to 0 and thawing must bring back these
  // same values.
  const uint32_t layer = s.p->collision_layer, mask = s.p->collision_mask;
  s.p->_apply_damage(10);
  ASSERT_TRUE(s.p->is_dead());
  EXPECT_EQ(s.p->collision_layer, 0u);
  EXPECT_EQ(s.p->collision_mask, 0u);
  EXPECT_FALSE(s.p->hurtbox()->monitorable);
  EXPECT_TRUE(s.world->vitals_state()._ui_modal_open);
  game::DeathScreen* screen = game::death_screen_of(*s.world);
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->shown());
  s.frames(20);  // a third of a second
  EXPECT_NEAR(s.p->sprite->rotation, std::numbers::pi / 2, 1e-9);
  EXPECT_TRUE(s.p->is_input_locked());
  EXPECT_FLOAT_EQ(s.p->sprite->modulate.a, 1.0f);
  s.frames(45);  // 1.08 s
  EXPECT_LT(s.p->sprite->modulate.a, 1.0f);
  // The gas is asked for once, at about the time the fade begins. The same count after the fade
  // has ended shows that later frames do not ask again.
  EXPECT_EQ(game::vitals_of(*s.p).gas_requests, 1);
  s.frames(60);
  EXPECT_FLOAT_EQ(s.p->sprite->modulate.a, 0.0f);
  EXPECT_EQ(game::vitals_of(*s.p).gas_requests, 1);
  // Thawing restores what freezing kept.
  game::cli_mark_alive(*s.p, {5, 6});
  EXPECT_EQ(s.p->collision_layer, layer);
  EXPECT_EQ(s.p->collision_mask, mask);
  EXPECT_TRUE(s.p->hurtbox()->monitorable);
}

TEST(Respawn, AWithinASecondRespawnCancelsTheFadeAndTheGas) {
  HudScene s;
  s.p->_apply_damage(10);
  // Half a second, so the respawn comes before the fade and the gas are due at about one second.
  s.frames(30);
  game::cli_respawn_at(*s.p, {260, 2800});
  // Runs on to a second and a half after the death, past the moment when a fade still pending
  // would have shown.
  s.frames(60);
  EXPECT_FALSE(s.p->is_dead());
  EXPECT_FLOAT_EQ(s.p->sprite->modulate.a, 1.0f);
  EXPECT_EQ(s.p->sprite->rotation, 0.0);
  EXPECT_EQ(game::vitals_of(*s.p).gas_requests, 0);
}

TEST(Respawn, ResetsTheStatisticsAndEmptiesTheSlotsUnlessKept) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keeping" : "emptying");
    HudScene s;
    // The world id picks the player file that is read back at the end.
    s.ctx.singleton<game::GameSession>().current_world_id = "w9";
    auto* hotbar = vitals_test::stocked_hotbar(*s.screen);
    hotbar->_set_selected(2);  // shows the name hint
    auto* inventory = s.screen->add(std::make_unique<FakeSlots>("inventory", 32));
    s.frames();
    s.p->saturation = 3;
    s.p->exhaustion = 2;
    s.p->absorption = 4;
    s.p->hunger = 4;
    game::start_regeneration(*s.p, 10);
    // More than the 10 health and 4 absorption together, so the hit is lethal.
    s.p->_apply_damage(30);
    ASSERT_TRUE(s.p->is_dead());
    game::cli_respawn_at(*s.p, {260, 2800}, 10, 10, keep);
    // Every argument differs from the first call, the keep flag too, so any effect of this call
    // would fail one of the checks below.
    game::cli_respawn_at(*s.p, {999, 999}, 3, 3, !keep);  // the same frame: ignored
    EXPECT_FALSE(s.p->is_dead());
    EXPECT_EQ(s.p->position, eng::Vec2(260, 2800));
    EXPECT_EQ(s.p->health, 10);
    EXPECT_EQ(s.p->hunger, 10);
    EXPECT_EQ(s.p->absorption, 0);
    EXPECT_EQ(s.p->saturation, 0);
    EXPECT_EQ(s.p->exhaustion, 0);
    EXPECT_EQ(s.p->oxygen, game::OXYGEN_MAX);
    EXPECT_FALSE(s.v()._regen_effect_active);
    // Fixed updates stay off for the rest of the respawn frame. The next frame turns them on again
    // and clears _respawning.
    EXPECT_FALSE(s.p->fixed_update_enabled());
    s.frames();
    EXPECT_TRUE(s.p->fixed_update_enabled());
    EXPECT_FALSE(s.v()._respawning);
    EXPECT_EQ(vitals_test::all_empty(*hotbar), !keep);
    EXPECT_EQ(inventory->all_empty(), !keep);
    EXPECT_EQ(inventory->all_full(), keep);
    EXPECT_EQ(hotbar->hint_time.has_value(), keep) << "emptying through the hotbar's own clearing hides its hint";
    EXPECT_EQ(hotbar->selected, 2);
    if (!keep) {
      s.frames(10);  // the player file is written a tenth of a second after the change
      auto stored = eng::read_json_file(s.ctx.files(), game::PlayerSave::_path("w9"), s.ctx.log());
      ASSERT_TRUE(stored) << "emptying saves the player file";
      // An empty slot is stored with id 0. The default of -1 makes a slot without an id fail
      // instead of passing as empty.
      EXPECT_EQ((*stored)["hotbar"][0].value("id", -1), 0);
    }
    EXPECT_NE(s.p->collision_layer, 0u);
  }
}

}  // namespace
