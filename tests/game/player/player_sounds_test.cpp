// The owner's own sounds: which surface the feet stand on, the footstep and swimming cadences, and the
// jump, hurt, landing, eating and falling sounds on the player's sound players.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/null_audio.hpp"
#include "game/player/player_sounds.hpp"
#include "game/player/vitals.hpp"
#include "player_fixture.hpp"

namespace {

using eng::AudioRecord;
using game::Player;
using game::SurfaceKind;
using player_test::DT;
using world_model::AtlasCoords;

// A player scene whose sounds can be counted. The constructor registers the sound assets before
// any player is spawned, the null audio backend keeps a record of each stream started, and plays()
// filters those records by path. Tests therefore judge a sound by which stream started, in what
// order and at what pitch, and call clear_records() or standing() to leave earlier sounds out.
struct SoundScene : player_test::Scene {
  SoundScene() {
    game::register_player_sound_assets(ctx.assets().catalog());
  }
  eng::NullAudio& audio() { return dynamic_cast<eng::NullAudio&>(ctx.audio()); }
  // The streams started on this machine, in order, whose path begins with `prefix`.
  std::vector<AudioRecord> plays(const std::string& prefix = "") {
    std::vector<AudioRecord> out;
    // rfind with position 0 tests only the start of the path, so a prefix found further in does
    // not count.
    for (const AudioRecord& r : audio().records_of(AudioRecord::Kind::Play))
      if (r.stream.rfind(prefix, 0) == 0) out.push_back(r);
    return out;
  }
  void row(int x0, int x1, int y, AtlasCoords tile) {
    for (int x = x0; x <= x1; ++x) world->ground->set_cell({x, y}, world_model::SRC, tile);
  }
  // A player standing still on row 0, the frames of its landing behind it.
  Player* standing(double x) {
    Player* p = spawn({x, standing_y(0)});
    frames(30);
    // Clearing the records after the landing lets a test count from zero, without the sounds of
    // the drop.
    audio().clear_records();
    return p;
  }
};

std::string kind_name(std::optional<SurfaceKind> k) {
  return k ? std::string(world_model::material_name(*k)) : std::string("unknown");
}

TEST(PlayerSounds, TilesAreClassifiedByTheFootstepTable) {
  struct Case {
    const char* kind;
    std::vector<AtlasCoords> tiles;
  };
  const std::vector<Case> cases = {
      {"grass", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 3}, {0, 4}, {1, 4}, {2, 4}, {3, 4}, {3, 5},
                 {0, 6}, {6, 0}, {5, 1}, {6, 1}, {5, 2}, {6, 2}, {6, 3}, {6, 4}, {5, 5}}},
      {"stone", {{2, 1}, {1, 2}, {2, 2}, {3, 2}, {5, 0}, {6, 5}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6},
                 {0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {6, 7}, {7, 0}, {7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5},
                 {7, 6}, {7, 7}}},
      {"wood", {{3, 1}, {0, 2}, {3, 3}, {5, 3}, {5, 4}}},
      {"snow", {{4, 2}, {0, 3}, {1, 3}, {2, 3}}},
      {"sand", {{4, 4}, {0, 5}, {1, 5}, {2, 5}}},
      {"gravel", {{0, 1}}},
      // Cave wall and vorblite ore have a mining material but make no footstep class; nor does water.
      {"unknown", {world_model::T_CAVESTONE, world_model::T_VORBLITESTONE, world_model::T_WATER, {-1, -1}, {9, 9}}},
  };
  for (const Case& c : cases)
    for (AtlasCoords ac : c.tiles) {
      SCOPED_TRACE(std::to_string(ac.x) + "," + std::to_string(ac.y));
      EXPECT_EQ(kind_name(game::surface_kind_of_tile(ac)), c.kind);
    }
}

TEST(PlayerSounds, EveryBankPathIsAPackagedSound) {
  SoundScene s;
  std::vector<std::string> all;
  for (SurfaceKind k : {SurfaceKind::Grass, SurfaceKind::Stone, SurfaceKind::Wood, SurfaceKind::Snow,
                        SurfaceKind::Sand, SurfaceKind::Gravel}) {
    const game::SoundBanks b = game::surface_banks(k);
    all.insert(all.end(), b.hits->begin(), b.hits->end());
    all.insert(all.end(), b.jumps->begin(), b.jumps->end());
  }
  for (const auto* bank : {&game::hurt_bank(), &game::water_hurt_bank(), &game::swim_bank()})
    all.insert(all.end(), bank->begin(), bank->end());
  // The terms follow the order of loading: hits then jumps for each surface, then hurt, water hurt
  // and swim, 76 paths in all. The last term is 14 because the swim files run from 5 to 18. A
  // sound added to a bank has to be added here too.
  EXPECT_EQ(all.size(), size_t(6 + 4 + 6 + 4 + 6 + 4 + 4 + 4 + 5 + 4 + 4 + 4 + 3 + 4 + 14));
  for (const std::string& path : all) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(s.ctx.assets().sound(path));
  }
  EXPECT_EQ(game::surface_banks(SurfaceKind::Sand).hits->back(), "sounds/sand/Sand_hit5.ogg.mp3");
  EXPECT_EQ(game::surface_banks(SurfaceKind::Snow).jumps->front(), "sounds/snow/Snow_jump1.wav.mp3");
  EXPECT_EQ(game::swim_bank().front(), "sounds/water/Swim5.ogg.mp3");
  EXPECT_EQ(game::swim_bank().back(), "sounds/water/Swim18.ogg.mp3");
}

TEST(PlayerSounds, TheSurfaceIsFoundUpToFourCellsBelowTheFeetElseThePreviousOneHolds) {
  struct Case {
    int depth;  // rows below the feet's row where the only solid cell lies
    const char* expect;
  };
  // Depth 0 is the feet's own row, so depth 4 is the last of five rows searched. At depth 5 the
  // log is out of reach and the stone set below must remain.
  for (const Case c : {Case{0, "wood"}, Case{4, "wood"}, Case{5, "stone"}}) {
    SCOPED_TRACE(c.depth);
    SoundScene s;
    // The player hangs far above the main ground; only the probe column holds a cell.
    Player* p = s.spawn({37, -20000});
    const world_model::Cell feet = world_model::world_to_cell(p->position + eng::Vec2{0, game::FEET_SAMPLE_OFFSET});
    s.world->ground->set_cell({feet.x, feet.y + c.depth}, world_model::SRC, world_model::T_LOG);
    // Stone is put in by hand as the previous surface. It differs from the log's wood, so the
    // result tells a found cell from a kept value.
    game::sounds_of(*p)._last_surface_kind = SurfaceKind::Stone;
    game::_surface_banks(*p);
    EXPECT_EQ(world_model::material_name(game::sounds_of(*p)._last_surface_kind), c.expect);
  }
}

TEST(PlayerSounds, WalkingStepsAtOnceThenAfterAShortFirstIntervalThenSteadily) {
  struct Case {
    bool running;
    double first_gap, interval;
  };
  // The first gap is 0.65 of the normal interval: 0.65 * 0.38 = 0.247 s when walking and 0.65 *
  // 0.27 = 0.1755 s when running.
  for (const Case c : {Case{false, 0.65 * 0.38, 0.38}, Case{true, 0.65 * 0.27, 0.27}}) {
    SCOPED_TRACE(c.running ? "running" : "walking");
    SoundScene s;
    s.ground(-20, 200, 0, 1);
    s.standing(0);
    if (c.running) s.press("ui_run");
    s.press("right");
    std::vector<double> at;  // the time of each footstep since the key went down
    // plays() returns the whole record each time; seen marks how far it has been read, so each
    // step gets the time of the frame in which it first appeared.
    size_t seen = 0;
    for (int f = 1; f <= 150; ++f) {
      s.frames(1);
      const auto steps = s.plays("sounds/stone/Stone_hit");
      for (; seen < steps.size(); ++seen) {
        at.push_back(f * DT);
        EXPECT_DOUBLE_EQ(steps[seen].pitch, c.running ? 1.4 : 1.0);
        EXPECT_EQ(steps[seen].bus, eng::SFX_BUS);
      }
    }
    ASSERT_GE(at.size(), 5u);
    EXPECT_LE(at[0], 2 * DT) << "the first step sounds as soon as the walk starts";
    EXPECT_NEAR(at[1] - at[0], c.first_gap, DT);
    for (size_t i = 2; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], c.interval, DT) << i;
  }
}

TEST(PlayerSounds, LandingWhileMovingStepsInTheLandingStepAndAgainInTheNext) {
  SoundScene s;
  s.ground(-20, 200, 0, 1);
  s.press("right");
  s.spawn({0, player_test::Scene::standing_y(0) - 40});
  // Holds frame numbers, not times, so two equal entries mean two sounds within one frame.
  std::vector<int> at;
  size_t seen = 0;
  for (int f = 1; f <= 60; ++f) {
    s.frames(1);
    for (const auto steps = s.plays("sounds/stone/Stone_hit"); seen < steps.size(); ++seen) at.push_back(f);
  }
  ASSERT_GE(at.size(), 4u);
  EXPECT_EQ(at[0], at[1]) << "the landing's own step and the cadence's footstep in the landing step";
  EXPECT_EQ(at[2] - at[1], 1) << "the landing step and the one after it";
  EXPECT_NEAR((at[3] - at[2]) * DT, 0.65 * 0.38, DT) << "then the cadence from 0.35 of the interval";
}

TEST(PlayerSounds, TheStartTakesTheSurfaceUnderTheFeet) {
  struct Case {
    AtlasCoords tile;
    const char* expect;
  };
  // Vorblite ore has no footstep class, so the player keeps the surface it starts out with, which
  // is grass. The test runs no frames after the spawn: the surface has to be known from the start.
  for (const Case c : {Case{world_model::T_LOG, "wood"}, Case{{4, 4}, "sand"},
                       Case{world_model::T_VORBLITESTONE, "grass"}}) {
    SCOPED_TRACE(c.expect);
    SoundScene s;
    s.row(-5, 5, 0, c.tile);
    Player* p = s.spawn({0, player_test::Scene::standing_y(0)});
    EXPECT_EQ(world_model::material_name(game::sounds_of(*p)._last_surface_kind), c.expect);
  }
}

TEST(PlayerSounds, NoStepsSoundStandingStillOrInTheAir) {
  SoundScene s;
  s.ground(-20, 20, 0, 1);
  s.standing(0);
  s.frames(120);
  EXPECT_TRUE(s.plays("sounds/stone/Stone_hit").empty()) << "standing still";

  SoundScene air;
  air.ground(-20, 20, 0, 1);
  air.spawn({0, -20000});
  air.press("right");
  air.frames(60);
  EXPECT_TRUE(air.plays("sounds/stone/").empty()) << "in the air";
}

TEST(PlayerSounds, WalkingFromGrassOntoStoneSwitchesAtTheFirstStepOnStoneAndOreKeepsStone) {
  SoundScene s;
  s.row(-20, 2, 0, {0, 0});                          // grass, then
  s.row(3, 6, 0, world_model::T_STONE);              // stone, then
  s.row(7, 60, 0, world_model::T_VORBLITESTONE);     // vorblite ore, which has no footstep class
  // Stone also lies right under the grass, so the grass steps come out as grass only if the row
  // nearest the feet is taken first.
  s.row(-20, 60, 1, world_model::T_STONE);
  Player* p = s.standing(0);
  s.press("right");
  std::vector<std::pair<double, std::string>> steps;  // player x at the step, the bank's folder
  size_t seen = 0;
  for (int f = 0; f < 200; ++f) {
    s.frames(1);
    const auto plays = s.plays("sounds/");
    for (; seen < plays.size(); ++seen)
      if (plays[seen].stream.find("_hit") != std::string::npos) steps.push_back({p->position.x, plays[seen].stream});
  }
  // The ore begins at cell 7, so being past cell 8 means the walk has spent time on it.
  ASSERT_GT(p->position.x, 8 * player_test::CELL) << "the walk reached the ore";
  bool on_stone = false;
  for (const auto& [x, path] : steps) {
    SCOPED_TRACE(std::to_string(x) + " " + path);
    const bool grass_cell = x < 3 * player_test::CELL;
    if (grass_cell) {
      EXPECT_EQ(path.rfind("sounds/grass/", 0), 0u);
    } else {
      EXPECT_EQ(path.rfind("sounds/stone/", 0), 0u) << "stone, and the ore keeps stone's sounds";
      on_stone = true;
    }
  }
  // Without this the loop would also pass if all the steps had sounded on the grass.
  EXPECT_TRUE(on_stone);
}

TEST(PlayerSounds, AJumpPlaysTheSurfacesJumpSoundAtThePitchOfTheRun) {
  for (bool running : {false, true}) {
    SCOPED_TRACE(running);
    SoundScene s;
    s.ground(-20, 20, 0, 1);
    Player* p = s.standing(0);
    game::_play_jump_one_shot(*p, running);
    const auto jumps = s.plays("sounds/stone/Stone_jump");
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_DOUBLE_EQ(jumps[0].pitch, running ? 1.4 : 1.0);
    // The jump sound has no player of its own: it goes out through the one named footsteps, whose
    // stream path it replaces.
    EXPECT_EQ(game::sound_player(*p, "footsteps")->stream_path, jumps[0].stream);
  }
}

TEST(PlayerSounds, AJumpKeyPressPlaysTheJumpSound) {
  SoundScene s;
  s.ground(-20, 20, 0, 1);
  s.standing(0);
  s.press("jump");
  s.frames(2);
  EXPECT_EQ(s.plays("sounds/stone/Stone_jump").size(), 1u);
}

TEST(PlayerSounds, HurtSoundsDrownUnderWaterAndDamagePlaysOne) {
  struct Case {
    double submerged;
    const char* bank;
  };
  // The pair 0.24 and 0.25 marks the switch: a quarter submerged already counts as drowning.
  for (const Case c : {Case{0.0, "sounds/Player_hurt"}, Case{0.24, "sounds/Player_hurt"},
                       Case{0.25, "sounds/Player_hurt_drowning"}, Case{1.0, "sounds/Player_hurt_drowning"}}) {
    SCOPED_TRACE(c.submerged);
    SoundScene s;
    s.ground(-20, 20, 0, 1);
    Player* p = s.standing(0);
    // Set by hand, with no frame run before hitsound(), so no per-frame update can replace the
    // value.
    p->_submerged_frac = c.submerged;
    game::hitsound(*p);
    const auto hits = s.plays("sounds/Player_hurt");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].stream.rfind(c.bank, 0), 0u) << hits[0].stream;
    // The paths of both banks begin with sounds/Player_hurt, so the prefix check alone would
    // accept a drowning sound on dry land. Looking for the word settles it.
    const bool drowning = hits[0].stream.find("drowning") != std::string::npos;
    EXPECT_EQ(drowning, c.submerged >= 0.25);
  }
  SoundScene s;
  s.ground(-20, 20, 0, 1);
  Player* p = s.standing(0);
  p->_apply_damage(2);
  EXPECT_EQ(s.plays("sounds/Player_hurt").size(), 1u) << "damage plays the hurt sound";
}

TEST(PlayerSounds, AHardLandingThudsByHeightUnlessWaterBrokeTheFall) {
  struct Case {
    int blocks;
    bool water;
    const char* expect;  // "" for silence
  };
  // Falls of up to 4 blocks are silent, 5 to 7 give the small thud and 8 or more the big one. With
  // the water flag set even 8 blocks make no sound.
  for (const Case c : {Case{4, false, ""}, Case{5, false, game::PATH_FALL_DAMAGE_SMALL_OGG},
                       Case{7, false, game::PATH_FALL_DAMAGE_SMALL_OGG}, Case{8, false, game::PATH_FALL_DAMAGE_BIG_OGG},
                       Case{20, false, game::PATH_FALL_DAMAGE_BIG_OGG}, Case{8, true, ""}, Case{5, true, ""}}) {
    SCOPED_TRACE(std::to_string(c.blocks) + (c.water ? " water" : ""));
    SoundScene s;
    s.ground(-20, 20, 0, 1);
    Player* p = s.standing(0);
    game::_play_fall_land_sound(*p, c.blocks, c.water);
    const auto played = s.plays("sounds/Fall_damage");
    if (*c.expect == 0) {
      EXPECT_TRUE(played.empty());
    } else {
      ASSERT_EQ(played.size(), 1u);
      EXPECT_EQ(played[0].stream, c.expect);
    }
  }
}

TEST(PlayerSounds, StrokesStartAtOnceFollowTheSpeedAndStopWhenSlowing) {
  SoundScene s;
  Player* p = s.spawn({0, -20000});
  s.frames(1);
  s.audio().clear_records();
  p->_submerged_frac = 1.0;
  p->velocity = {0, 200};
  // The cadence is driven directly in steps of 1 ms, with no frames run in between. Movement code
  // thus leaves the velocity alone, and the gaps can be measured far more finely than by frame.
  const double step = 1.0 / 1000;
  std::vector<double> at;
  for (int i = 0; i < 2000; ++i) {
    const size_t before = s.plays("sounds/water/Swim").size();
    game::_update_swim_cadence(*p, step);
    if (s.plays("sounds/water/Swim").size() > before) at.push_back(i * step);
  }
  ASSERT_GE(at.size(), 3u);
  EXPECT_DOUBLE_EQ(at[0], 0.0);
  // The first gap is 0.6 of the steady one, 0.6 * 0.65625 = 0.39375 s, much as the footsteps
  // shorten their first interval.
  EXPECT_NEAR(at[1] - at[0], 0.39375, 2 * step);
  EXPECT_NEAR(at[2] - at[1], 0.65625, 2 * step);
  for (const AudioRecord& r : s.plays("sounds/water/Swim")) EXPECT_DOUBLE_EQ(r.pitch, 1.15);

  ASSERT_TRUE(game::sound_player(*p, "swim")->is_playing());
  // The player is still under water and moving at 150; the drop from 200 alone ends the stroke.
  p->velocity = {0, 150};
  game::_update_swim_cadence(*p, step);
  EXPECT_FALSE(game::sound_player(*p, "swim")->is_playing()) << "slowing cuts the stroke";

  // Leaving the water stops the stroke and the next swim starts a fresh cadence with a stroke at once.
  p->velocity = {0, 200};
  game::_update_swim_cadence(*p, step);
  ASSERT_TRUE(game::sound_player(*p, "swim")->is_playing());
  p->hooks.stop_swim_strokes(*p);
  EXPECT_FALSE(game::sound_player(*p, "swim")->is_playing());
  EXPECT_FALSE(game::sounds_of(*p)._swim_active);
  const size_t before = s.plays("sounds/water/Swim").size();
  game::_update_swim_cadence(*p, step);
  // One update of 1 ms is far shorter than either gap measured above, so a stroke here proves that
  // the old cadence was dropped.
  EXPECT_EQ(s.plays("sounds/water/Swim").size(), before + 1);
}

TEST(PlayerSounds, TheFallingWindLoopsUntilStoppedAndDeathStopsTheLoops) {
  SoundScene s;
  Player* p = s.spawn({0, -20000});
  s.frames(1);
  eng::AudioPlayer2D* wind = game::sound_player(*p, "falling");
  game::_set_falling_audio(*p, true);
  ASSERT_TRUE(wind->is_playing());
  EXPECT_TRUE(wind->loop);
  // The voice identifies the playing sound, so an unchanged voice after the second call means the
  // loop ran on.
  const auto first = wind->voice();
  game::_set_falling_audio(*p, true);
  EXPECT_EQ(wind->voice(), first) << "started once, not restarted";
  auto* ambience = dynamic_cast<eng::AudioPlayer*>(p->find("underwater"));
  ASSERT_TRUE(ambience);
  // Both loops must be running before _stop_looping_sfx(), otherwise the checks after it would
  // pass on a player that never started.
  ambience->play();
  ASSERT_TRUE(ambience->is_playing()) << "the ambience has a packaged stream";
  game::_stop_looping_sfx(*p);
  EXPECT_FALSE(wind->is_playing());
  EXPECT_FALSE(ambience->is_playing());
}

TEST(PlayerSounds, EatingPlaysTheEatSoundAndAnOxygenChangeTheBurst) {
  SoundScene s;
  s.ground(-20, 20, 0, 1);
  Player* p = s.standing(0);
  game::play_eat_sound(*p);
  EXPECT_EQ(s.plays(game::EAT_SOUND_PATH).size(), 1u);
  // The burst belongs to the change of oxygen itself: the test makes no separate call to play it.
  game::set_oxygen(*p, 3);
  EXPECT_EQ(s.plays(game::BURST_SOUND_PATH).size(), 1u);
}

}  // namespace
