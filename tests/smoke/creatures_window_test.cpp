// The real game through the test driver: a world created from the lobby, its player teleported four chunks to
// the left through the developer console, where the chunks it comes to are seeded with cave bugs; the host's
// records and its own copies agree while the world runs. The capture stays in the artifacts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/world.hpp"
#include "game/world_model/tiles.hpp"
#include "support/window_driver.hpp"

namespace {

constexpr uint64_t ENTROPY = 5;  // the same new world every run
constexpr int CLICK = 20, OPEN = 100, TYPE = 104, ENTER = 108, FIRST_LOOK = 300, SECOND_LOOK = 480;
constexpr int CHUNK = -4;  // the world ends a chunk right of the spawn

TEST(CreaturesWindow, ChunksThePlayerComesToAreSeededWithBugsWhoseCopiesFollowTheHostsRecords) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // A first short run only to learn the seeds this entropy gives a new world.
  testsupport::DriverRun probe(testsupport::fresh_folder(VORBLE_ARTIFACTS, "creatures_probe"));
  probe.entropy_seed = ENTROPY;
  probe.script.click(CLICK, "CreateBtn").quit(90);
  const testsupport::DriverResult pr = testsupport::run_driver(probe);
  ASSERT_EQ(pr.exit_code, 0) << pr.log;
  const auto meta = testsupport::first_world_meta(probe.data());
  ASSERT_TRUE(meta) << "no world.json under " << probe.data();

  // The ground in the middle of the chunk, as every machine generates it.
  game::World w;
  w.terrain._apply_world_seeds_and_init(eng::rec::get_int(*meta, "world_seed", 0),
                                        eng::rec::get_int(*meta, "appearance_seed", 0));
  w.terrain._generate_chunk({CHUNK, 0});
  const int col = CHUNK * 64 + 32;
  int top = 1 << 30;
  for (int y = -200; y < 400 && top == 1 << 30; ++y)
    if (w.ground->cell_source({col, y}) >= 0 && w.ground->cell_atlas({col, y}) != world_model::T_CAVESTONE) top = y;
  ASSERT_NE(top, 1 << 30);
  const int tx = col * world_model::CELL_SIZE_PX + world_model::CELL_SIZE_PX / 2;
  const int ty = top * world_model::CELL_SIZE_PX - 60;

  testsupport::DriverRun run(testsupport::fresh_folder(VORBLE_ARTIFACTS, "creatures_window"));
  run.entropy_seed = ENTROPY;
  run.env = {{"VORBLE_DEV_PASSWORD", "pw"}};
  run.script.click(CLICK, "CreateBtn")
      .hold_key("t", OPEN, OPEN + 1)
      .type(TYPE, "pw teleport me " + std::to_string(tx) + " " + std::to_string(ty))
      .hold_key("enter", ENTER, ENTER + 1)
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
