// The local mining step: progress by break time, cadences of dust and sound, decay and refusals.
#include "game/interaction/mining.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "game/world_model/items.hpp"
#include "game/world_model/mining_tables.hpp"

namespace {

using namespace game::interaction;
using namespace world_model;

constexpr double DT = 1.0 / 60;

MiningFrame hold(Cell target, double break_time, double dt = DT) {
  MiningFrame f;
  f.dt = dt;
  f.target = target;
  f.want = true;
  f.trackable = true;
  f.break_time = break_time;
  return f;
}

// Frames of holding until the step asks for the break; -1 when it never does within the limit.
int frames_to_break(InteractionState& s, double break_time, int limit = 1000) {
  for (int i = 1; i <= limit; ++i)
    if (mining_step(s, hold({3, 4}, break_time)).break_cell) return i;
  return -1;
}

TEST(MiningStep, BreaksAfterTheBreakTimeOfTileAndTool) {
  struct Case {
    AtlasCoords ac;
    int item;
  };
  const Case cases[] = {{T_STONE, ITEM_NONE},           {T_STONE, ITEM_VORBLITE_PICKAXE}, {T_STONE, ITEM_IRON_PICKAXE},
                        {T_LOG, ITEM_NONE},             {T_LEAVES, ITEM_IRON_SHOVEL},     {T_SURFACE_VARIANTS[2], ITEM_NONE}};
  for (const auto& c : cases) {
    const double t = _effective_break_time_for_ac(c.ac, c.item);
    SCOPED_TRACE(t);
    InteractionState s;
    const int n = frames_to_break(s, t);
    EXPECT_NEAR(n, std::ceil(t / DT), 1.0);
    // The cell leaves the table at once, before the host answers.
    EXPECT_TRUE(s._break_progress.empty());
  }
}

TEST(MiningStep, NothingGainsProgressWhenNotHeldUntrackableOrModal) {
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    InteractionState s;
    MiningFrame f = hold({0, 0}, 0.05);
    if (variant == 0) f.want = false;
    if (variant == 1) f.trackable = false;
    if (variant == 2) f.modal_open = true;
    for (int i = 0; i < 120; ++i) EXPECT_FALSE(mining_step(s, f).break_cell);
    EXPECT_TRUE(s._break_progress.empty());
  }
}

TEST(MiningStep, ProgressDecaysWhileLookingAwayAndSurvivesAShortGlance) {
  InteractionState s;
  const Cell a{0, 0}, b{1, 0};
  mining_step(s, hold(a, 1.0, 0.5));  // half way
  ASSERT_NEAR(s._break_progress.at(a), 0.5, 1e-9);
  mining_step(s, hold(b, 1.0, 0.05));
  mining_step(s, hold(b, 1.0, 0.05));
  EXPECT_NEAR(s._break_progress.at(a), 0.5 - 0.1 / BREAK_DECAY_TIME, 1e-9);
  // Left alone long enough, both cells are forgotten.
  MiningFrame idle = hold(a, 1.0, 0.2);
  idle.want = false;
  mining_step(s, idle);
  mining_step(s, idle);
  EXPECT_TRUE(s._break_progress.empty());
}

TEST(MiningStep, ReleasingStopsTheSoundAndTheNextPressStartsWithDustAndSound) {
  InteractionState s;
  MiningEffects first = mining_step(s, hold({0, 0}, 5.0));
  EXPECT_TRUE(first.dust);
  EXPECT_TRUE(first.sound);
  // Four of each per second while holding.
  int sounds = 0, dusts = 0;
  for (int i = 0; i < 60; ++i) {
    MiningEffects e = mining_step(s, hold({0, 0}, 5.0));
    sounds += e.sound;
    dusts += e.dust;
  }
  // Rounding of the frame times decides whether the fourth falls inside the second.
  EXPECT_GE(sounds, 3);
  EXPECT_LE(sounds, 4);
  EXPECT_EQ(dusts, sounds);
  MiningFrame up = hold({0, 0}, 5.0);
  up.want = false;
  EXPECT_TRUE(mining_step(s, up).stop_sound);
  MiningEffects again = mining_step(s, hold({0, 0}, 5.0));
  EXPECT_TRUE(again.sound);
  EXPECT_TRUE(again.dust);
}

}  // namespace
