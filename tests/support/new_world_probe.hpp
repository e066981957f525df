// What the real game's new world holds, for the window tests that send its player somewhere: a short run that
// only creates the world and quits tells its seeds, and a world object built from them generates the same chunks
// as every machine does.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/record.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/world.hpp"
#include "game/world_model/tiles.hpp"
#include "support/window_driver.hpp"

namespace testsupport {

// Creates a world in a run of its own (folder `name` under the artifacts) with `entropy`, clicking Create at
// `click_frame`, and starts `w` on that world's seeds. A failed run fails the calling test.
inline void start_on_new_worlds_seeds(game::World& w, const std::string& name, uint64_t entropy,
                                      int click_frame) {
  DriverRun probe(fresh_folder(VORBLE_ARTIFACTS, name));
  probe.entropy_seed = entropy;
  probe.script.click(click_frame, "CreateBtn").quit(click_frame + 70);
  const DriverResult pr = run_driver(probe);
  ASSERT_EQ(pr.exit_code, 0) << pr.log;
  const auto meta = first_world_meta(probe.data());
  ASSERT_TRUE(meta) << "no world.json under " << probe.data();
  w.terrain._apply_world_seeds_and_init(eng::rec::get_int(*meta, "world_seed", 0),
                                        eng::rec::get_int(*meta, "appearance_seed", 0));
}

// The top ground cell of a column of a generated chunk, cave stone left out; nothing for a column without one.
inline std::optional<int> ground_top(game::World& w, int col) {
  for (int y = -200; y < 400; ++y)
    if (w.ground->cell_source({col, y}) >= 0 && w.ground->cell_atlas({col, y}) != world_model::T_CAVESTONE) return y;
  return std::nullopt;
}

// The x of the middle of a column's cells, in pixels.
inline int column_middle_px(int col) { return col * world_model::CELL_SIZE_PX + world_model::CELL_SIZE_PX / 2; }

// The developer console's teleport of the local player to the middle of the cell above (col, row): "t" pressed at
// `open`, the line typed at `open + 4`, enter at `open + 8`.
inline DriverScript& console_teleport_above(DriverScript& s, const std::string& password, int open, int col,
                                            int row) {
  const int tx = column_middle_px(col);
  const int ty = row * world_model::CELL_SIZE_PX - 60;
  return s.hold_key("t", open, open + 1)
      .type(open + 4, password + " teleport me " + std::to_string(tx) + " " + std::to_string(ty))
      .hold_key("enter", open + 8, open + 9);
}

}  // namespace testsupport
