// The real game through the test driver: a new world's player runs left from the spawn with the keyboard,
// jumping where the ground steps up and digging where a tree's crown hangs over a step, through the plain
// land's trees and on into the next biome. The trunks it meets are walked through, never climbed nor dug.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "game/world_model/biome_layout.hpp"
#include "game/world_model/tiles.hpp"
#include "support/window_driver.hpp"

namespace {

namespace wm = world_model;

constexpr int CLICK_FRAME = 20, RUN_FROM = 100, REPORT_EVERY = 5, LAST_FRAME = 12000;

TEST(ForestWalkSmoke, ThePlayerRunsFromTheSpawnThroughThePlainLandTreesIntoTheNextBiome) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  testsupport::DriverRun run(testsupport::fresh_folder(VORBLE_ARTIFACTS, "forest_walk"));
  run.entropy_seed = 34;  // a world whose snowy forest begins six chunks to the left, the nearest it can
  run.timeout = std::chrono::seconds(280);
  run.paced = false;                 // some seven thousand frames, played as fast as they can be
  run.draw_every_frame = false;      // and not drawn: the walk is read from the reports
  run.script.resize(1, {320, 180});  // the small window the walk was laid out for
  run.script.click(CLICK_FRAME, "CreateBtn").report_player(RUN_FROM).run_left(RUN_FROM);
  // The runner quits on reaching the next biome; until then, where the player is and what it stands in.
  for (int f = RUN_FROM + REPORT_EVERY; f < LAST_FRAME; f += REPORT_EVERY) run.script.report_player(f);
  run.script.quit(LAST_FRAME);

  const testsupport::DriverResult r = testsupport::run_driver(run);
  ASSERT_EQ(r.exit_code, 0) << r.log;
  const auto start = r.player_report(RUN_FROM);
  ASSERT_TRUE(start) << r.log;
  EXPECT_TRUE(start->on_floor) << "the player had not landed at the spawn";
  EXPECT_EQ(start->biome, wm::BIOME_NORMAL);

  const size_t end_at = r.log.find("run-left ended at frame ");
  ASSERT_NE(end_at, std::string::npos) << "the player never left the plain land\n" << r.log.substr(r.log.size() - 2000);
  int end_frame = 0, biome = -1, jumps = 0, dug = 0, trunk_cells_dug = 0;
  double end_x = 0;
  ASSERT_EQ(std::sscanf(r.log.c_str() + end_at,
                        "run-left ended at frame %d: biome=%d jumps=%d dug=%d trunk_cells_dug=%d x=%lf", &end_frame,
                        &biome, &jumps, &dug, &trunk_cells_dug, &end_x),
            6);
  std::printf("ran %.0f px in %d frames with %d jumps and %d cells dug\n", start->x - end_x, end_frame - RUN_FROM,
              jumps, dug);
  EXPECT_EQ(biome, wm::BIOME_SNOWY_FOREST);
  // A trunk in the way is a wall the runner can only dig through: none was.
  EXPECT_EQ(trunk_cells_dug, 0);

  // The trunks met ahead of the spawn, higher than a stump: most walked through. The others were passed above,
  // on a hill or on a crown whose leaves (which block, as the tile does) hang down onto a step, never by
  // jumping at the trunk: a trunk in the way would have been dug.
  std::istringstream lines(r.log.substr(end_at));
  int met = 0, passed = 0;
  for (std::string line; std::getline(lines, line);) {
    int column = 0, height = 0, through = 0;
    if (std::sscanf(line.c_str(), "trunk column %d: height=%d walked_through=%d", &column, &height, &through) != 3)
      continue;
    if (height < 2 || (column + 1) * wm::CELL_SIZE_PX > start->x) continue;  // a stump, or behind the spawn
    ++met;
    passed += through;
  }
  std::printf("%d of %d trunks walked through\n", passed, met);
  EXPECT_GE(passed, 5) << "too few plain-land trees walked through";

  // The reports show the player inside a generated trunk's cell.
  std::optional<int> in_trunk;
  for (int f = RUN_FROM; f < end_frame && !in_trunk; f += REPORT_EVERY)
    if (const auto p = r.player_report(f); p && p->tile == wm::T_LOG && p->alt == wm::ALT_LOG_DECOR) in_trunk = f;
  EXPECT_TRUE(in_trunk) << "no report inside a trunk";
}

}  // namespace
