// The real game through the test driver: a world created from the lobby, its player teleported four chunks to
// the left through the developer console, where the chunks it comes to are seeded with cave bugs; the host's
// records and its own copies agree while the world runs. The capture stays in the artifacts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/world.hpp"
#include "game/world_model/tiles.hpp"
#include "support/new_world_probe.hpp"
#include "support/window_driver.hpp"

namespace {

constexpr uint64_t ENTROPY = 5;  // the same new world every run
constexpr int CLICK = 20, OPEN = 100, FIRST_LOOK = 300, SECOND_LOOK = 480;
constexpr int CHUNK = -4;  // the world ends a chunk right of the spawn

TEST(CreaturesWindow, ChunksThePlayerComesToAreSeededWithBugsWhoseCopiesFollowTheHostsRecords) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // A first short run only to learn the seeds this entropy gives a new world.
  game::World w;
  ASSERT_NO_FATAL_FAILURE(testsupport::start_on_new_worlds_seeds(w, "creatures_probe", ENTROPY, CLICK));

  // The ground in the middle of the chunk, as every machine generates it.
  w.terrain._generate_chunk({CHUNK, 0});
  const int col = CHUNK * 64 + 32;
  const auto top = testsupport::ground_top(w, col);
  ASSERT_TRUE(top);

  testsupport::DriverRun run(testsupport::fresh_folder(VORBLE_ARTIFACTS, "creatures_window"));
  run.entropy_seed = ENTROPY;
  run.env = {{"VORBLE_DEV_PASSWORD", "pw"}};
  run.script.click(CLICK, "CreateBtn");
  testsupport::console_teleport_above(run.script, "pw", OPEN, col, *top)
      .creatures(FIRST_LOOK)
      .shot(FIRST_LOOK, "world_with_creatures.png")
      .creatures(SECOND_LOOK)
      .quit(SECOND_LOOK);
  const testsupport::DriverResult r = testsupport::run_driver(run);
  ASSERT_EQ(r.exit_code, 0) << r.log;
  for (int frame : {FIRST_LOOK, SECOND_LOOK}) {
    SCOPED_TRACE(frame);
    const auto c = r.creatures(frame);
    ASSERT_TRUE(c) << r.log;
    EXPECT_GT(c->bug_records, 0) << "the chunks around the player hold cave bugs\n" << r.log;
    EXPECT_EQ(c->bugs, c->bug_records) << "the host holds a copy of every bug it records";
    EXPECT_EQ(c->fish, c->fish_records);
  }
  EXPECT_TRUE(r.shot("world_with_creatures.png")) << "no capture in " << r.folder;
}

}  // namespace
