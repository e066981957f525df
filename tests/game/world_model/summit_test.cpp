// The summit set-piece on a hosted world: its cells, the one-time build, the summit record, the
// apex message to every peer and the space-fade profile.
#include <gtest/gtest.h>

#include "engine/core/record.hpp"
#include "engine/platform/files.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/session/world_save.hpp"
#include "game/world_model/items.hpp"

namespace wm = world_model;
using namespace hosting_test;

namespace {

// Counts the log lines that begin with the apex text: rfind with position 0 can match at the very
// start and nowhere else. The tests read the count as how often an instance, host or joiner, has
// set its apex.
int apex_traces(Instance& i) {
  int n = 0;
  for (const auto& l : i.ctx->log().lines()) n += l.text.rfind("Summit apex set: x=", 0) == 0;
  return n;
}

// A world without the summit key yields an empty record, so an absent summit shows up as a failed
// comparison in the test.
eng::Record summit_meta(Instance& i) {
  return game::WorldSave::read_meta(*i.ctx, "Alpha").value(wm::META_SUMMIT_KEY, eng::Record());
}

// ax and ay are the expected apex cell, worked out from the threshold m and not read back from the
// world, so the tests can compare the world against them.
struct Built {
  game::World* w;
  int m, ax, ay;
};

Built build_summit(Instance& host) {
  game::World* w = world(host);
  const int m = w->terrain._vorblemountain_left_threshold();
  // Generating chunk m + 3 is what triggers the build on a host, so a test has to make its edits
  // and take its baselines before this call.
  w->terrain._generate_chunk({m + 3, 0});
  // The expected apex is 20 cells right of the ideal column: (m + 3) * 64 + 32 equals m * 64 +
  // 224, and 244 is 20 more. It still falls in chunk m + 3, which covers offsets 192 to 255.
  return {w, m, m * 64 + 244, -10};
}

TEST(Summit, TheFirstGenerationOfTheMiddleChunkBuildsPoleLedgesSphereAndVictoryBlock) {
  Harness h(opts());
  Instance& host = host_world(h);
  game::World* w = world(host);
  // Taken before the build so that the difference further down counts the set-piece alone.
  const size_t before = w->terrain.state().cell_overrides.size();
  // The profile before an apex is known. The build moves both ends up by 740, so the distance
  // between them stays 11840.
  EXPECT_EQ(w->summit.get_vorble_space_fade_profile(), (eng::Record{{"base_y", 0}, {"full_y", -11840}}));
  const auto [_, m, ax, ay] = build_summit(host);
  EXPECT_EQ(w->summit._ideal_apex_world_x(), (m + 3) * 64 + 32);
  EXPECT_EQ(w->summit._summit_apex_x, ax);
  EXPECT_EQ(w->summit._summit_apex_y, ay);
  EXPECT_EQ(w->terrain.state().cell_overrides.size() - before, 264u) << "152 pole cells, 76 ledges, 36 shell cells";

  const auto& rec = w->terrain.state().cell_overrides;
  for (int i = 1; i <= 152; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(w->ground->cell_atlas({ax, ay - i}), wm::T_POLE);
    ASSERT_EQ(w->ground->cell_alt({ax, ay - i}), wm::ALT_POLE);
    ASSERT_EQ(rec.at({ax, ay - i}), wm::T_POLE);
    // Odd rows have no ledge and even rows alternate sides: i = 2 gives ax - 2, i = 4 gives ax +
    // 2, and i = 152 gives ax + 2 again. Zero can stand for no ledge because ax is always 52 cells
    // into its chunk, so ax - 2 and ax + 2 are never column 0.
    const int ledge_x = i % 2 ? 0 : ((i / 2 - 1) % 2 == 0 ? ax - 2 : ax + 2);
    if (ledge_x) {
      ASSERT_EQ(w->ground->cell_atlas({ledge_x, ay - i}), wm::T_PLATFORM);
      ASSERT_EQ(rec.at({ledge_x, ay - i}), wm::T_PLATFORM);
    }
  }
  EXPECT_EQ(w->ground->cell_atlas({ax - 2, ay - 2}), wm::T_PLATFORM) << "the first ledge on the left";
  EXPECT_EQ(w->ground->cell_atlas({ax + 2, ay - 152}), wm::T_PLATFORM) << "the last on the right";

  // The sphere: 149 cells around row -170, 36 of them recorded, stripes at -172, -170 and -168.
  const wm::Cell c{ax, ay - 160};
  int disc = 0, shell = 0;
  for (int dy = -7; dy <= 7; ++dy)
    for (int dx = -7; dx <= 7; ++dx) {
      // Rows grow downwards, so dy = -7 is the top of the sphere at ay - 167, and dy = 7 is ay -
      // 153, directly above the last pole cell at ay - 152.
      const wm::Cell cell{c.x + dx, c.y + dy};
      if (!wm::Summit::_in_sphere(dx, dy, 7)) continue;
      ++disc;
      SCOPED_TRACE(testing::Message() << dx << "," << dy);
      const bool stripe = dy == -2 || dy == 0 || dy == 2;
      const wm::AtlasCoords want = dy == -7 ? wm::T_VICTORY : stripe ? wm::T_STRIPE : wm::T_SPHERE;
      EXPECT_EQ(w->ground->cell_atlas(cell), want);
      const bool boundary = wm::Summit::_is_surface_cell(c, cell.x, cell.y, 7);
      shell += boundary;
      // Shell cells are in the edit record and interior cells are not. The interior therefore has
      // to be painted again at each generation, which the next test relies on.
      EXPECT_EQ(rec.contains(cell), boundary);
    }
  EXPECT_EQ(disc, 149);
  EXPECT_EQ(shell, 36);
  EXPECT_EQ(rec.at({ax, ay - 167}), wm::T_VICTORY);

  // The record, the apex message and the fade profile.
  const eng::Record meta = summit_meta(host);
  EXPECT_EQ(meta, (eng::Record{{"x", ax}, {"y", ay}, {"placed", true}}));
  EXPECT_EQ(apex_traces(host), 1);
  EXPECT_EQ(w->summit.get_vorble_space_fade_profile(), (eng::Record{{"base_y", -740}, {"full_y", -12580}}));
}

TEST(Summit, IsNeverBuiltAgainAndEveryBandChunkSendsTheApexAgain) {
  Harness h(opts());
  Instance& host = host_world(h);
  const auto [w, m, ax, ay] = build_summit(host);
  // Any cell recorded by a second build would change this size.
  const size_t recorded = w->terrain.state().cell_overrides.size();
  // The interior is refilled at the next generation, the shell comes back from the record.
  w->terrain._despawn_chunk_and_cleanup({m + 3, 0});
  // The erased box takes in the whole sphere, rows ay - 167 to ay - 153, with a margin on each
  // side, so whatever is found there later was painted by the next generation.
  for (int y = ay - 170; y <= ay - 150; ++y)
    for (int x = ax - 8; x <= ax + 8; ++x) w->ground->erase_cell({x, y});
  w->terrain._generate_chunk({m + 3, 0});
  EXPECT_EQ(w->terrain.state().cell_overrides.size(), recorded);
  EXPECT_EQ(w->ground->cell_atlas({ax, ay - 160}), wm::T_STRIPE);
  EXPECT_EQ(w->ground->cell_atlas({ax + 1, ay - 161}), wm::T_SPHERE);
  EXPECT_EQ(apex_traces(host), 2);
  w->terrain._generate_chunk({m + 6, 0});
  EXPECT_EQ(apex_traces(host), 3);
  w->terrain._generate_chunk({m + 8, 0});
  EXPECT_EQ(apex_traces(host), 3) << "beyond the band nothing is sent";

  // Without the record (it could not be written), the pole above the apex stops a second build.
  eng::Record meta = game::WorldSave::read_meta(*host.ctx, "Alpha");
  meta.erase(wm::META_SUMMIT_KEY);
  ASSERT_TRUE(game::WorldSave::write_meta(*host.ctx, "Alpha", meta));
  // Drops the leftmost shell cell from the record. A second build would record it again and bring
  // the size back to its old value, so a size of recorded - 1 shows that none ran.
  ASSERT_EQ(w->terrain.state().cell_overrides.erase({ax - 7, ay - 160}), 1u);
  w->terrain._despawn_chunk_and_cleanup({m + 3, 0});
  w->terrain._generate_chunk({m + 3, 0});
  EXPECT_EQ(w->terrain.state().cell_overrides.size(), recorded - 1);
  // The generation that skipped the build still wrote the lost summit record again.
  EXPECT_EQ(summit_meta(host), (eng::Record{{"x", ax}, {"y", ay}, {"placed", true}}));
}

TEST(Summit, RemovedCellsStayEmptyAndPlayersBlocksBecomePartOfTheSetPiece) {
  Harness h(opts());
  Instance& host = host_world(h);
  game::World* w = world(host);
  const int m = w->terrain._vorblemountain_left_threshold();
  // Worked out here instead of through build_summit, because that would generate the chunk before
  // the edits below exist.
  const int ax = m * 64 + 244, ay = -10;
  // Rows 5 and 7 are odd, so both pole cells lie on rows without a ledge; the cell at ax - 1 sits
  // between the pole and the first ledge at ax - 2.
  const wm::Cell dug_pole{ax, ay - 5}, dug_shell{ax - 7, ay - 160}, block{ax, ay - 7}, between{ax - 1, ay - 2};
  w->terrain._record_removed(dug_pole);
  w->terrain._record_removed(dug_shell);
  w->terrain._record_override(block, wm::T_STONE);
  w->ground->set_cell(between, wm::SRC, wm::T_STONE, 0);  // an unrecorded tile between pole and ledge
  w->terrain._generate_chunk({m + 3, 0});
  EXPECT_EQ(w->ground->cell_source(dug_pole), -1);
  EXPECT_EQ(w->ground->cell_source(dug_shell), -1);
  EXPECT_TRUE(w->terrain.state().removed_cells.contains(dug_shell));
  // The player's stone is replaced both on the layer and in the record, so a later generation does
  // not bring it back.
  EXPECT_EQ(w->ground->cell_atlas(block), wm::T_POLE);
  EXPECT_EQ(w->terrain.state().cell_overrides.at(block), wm::T_POLE);
  EXPECT_EQ(w->ground->cell_source(between), -1);
  EXPECT_FALSE(w->terrain._is_painted_locked(between));
}

TEST(Summit, StartUpAndJoinersGetTheApexOnlyOnceItIsKnown) {
  Harness h(opts());
  {
    Instance& host = host_world(h);
    EXPECT_EQ(apex_traces(host), 0) << "no record, no apex at start-up";
    Instance& early = join(h, "early");
    ASSERT_TRUE(h.run_until([&] { return has_players(early, 2); }));
    EXPECT_EQ(apex_traces(early), 0) << "an apex row of 0 is not sent";
    game::World* ew = world(early);
    // The joiner holds the middle chunk before the build; it builds nothing there itself.
    const int em = ew->terrain._vorblemountain_left_threshold();
    // The chunk index comes from the joiner's own threshold.
    ew->terrain._generate_chunk({em + 3, 0});
    EXPECT_EQ(ew->ground->cell_source({em * 64 + 244, -170}), -1);
    EXPECT_EQ(ew->summit.get_vorble_space_fade_profile(), (eng::Record{{"base_y", 0}, {"full_y", -11840}}));
    const auto [w, m, ax, ay] = build_summit(host);
    ASSERT_TRUE(h.run_until([&] { return apex_traces(early) == 1; }));
    EXPECT_EQ(ew->summit._summit_apex_x, ax);
    EXPECT_EQ(ew->summit._summit_apex_y, ay);
    // The apex fills the sphere's interior on the joiner too, without recording it.
    EXPECT_EQ(ew->ground->cell_atlas({ax, ay - 160}), wm::T_STRIPE);
    EXPECT_EQ(ew->ground->cell_atlas({ax + 1, ay - 161}), wm::T_SPHERE);
    EXPECT_FALSE(ew->terrain._is_painted_locked({ax + 1, ay - 161}));
    ew->terrain._despawn_chunk_and_cleanup({m + 3, 0});
    // Clears one column through all 15 rows of the sphere, so the tile checked next can only come
    // from the generation that follows.
    for (int y = ay - 167; y <= ay - 153; ++y) ew->ground->erase_cell({ax + 1, y});
    ew->terrain._generate_chunk({m + 3, 0});
    EXPECT_EQ(ew->ground->cell_atlas({ax + 1, ay - 161}), wm::T_SPHERE) << "and again at each generation";
    EXPECT_EQ(ew->summit.get_vorble_space_fade_profile(), (eng::Record{{"base_y", -740}, {"full_y", -12580}}));
    Instance& late = join(h, "late");
    ASSERT_TRUE(h.run_until([&] { return apex_traces(late) == 1; })) << log_of(late);
    EXPECT_EQ(world(late)->summit._summit_apex_y, ay);
    game::leave_to_lobby(*host.ctx);
  }
  // A restarted host takes the apex from the record before anything is generated there.
  Instance& again = h.add_instance("host");
  again.net().create_server(0, 4, "127.0.0.1");
  set_session(again, "Alpha", false);
  game::open_world_screen(*again.ctx);
  const int m = world(again)->terrain._vorblemountain_left_threshold();
  EXPECT_EQ(world(again)->summit._summit_apex_x, m * 64 + 244);
  EXPECT_EQ(world(again)->summit._summit_apex_y, -10);
  EXPECT_EQ(apex_traces(again), 1);
}

TEST(Summit, ARecordWithoutPlacedCountsAsNone) {
  Harness h(opts());
  Instance& host = host_world(h);
  eng::Record meta = game::WorldSave::read_meta(*host.ctx, "Alpha");
  meta[wm::META_SUMMIT_KEY] = eng::Record{{"x", 5}, {"y", 7}};
  ASSERT_TRUE(game::WorldSave::write_meta(*host.ctx, "Alpha", meta));
  EXPECT_FALSE(world(host)->summit._load_summit_from_meta().placed);
  const auto b = build_summit(host);
  // The stored y was 7, so -10 can only come from a real build.
  EXPECT_EQ(b.w->summit._summit_apex_y, -10) << "the build ran";
}

}  // namespace
