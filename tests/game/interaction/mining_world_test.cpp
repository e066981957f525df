// Timed mining in a running world: holding the left button on a cell in reach breaks it after its
// break time, on the host directly and on a client through the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/audio/null_audio.hpp"
#include "engine/input/input.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/boot.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/mining_tables.hpp"
#include "game/interaction/interaction_peers.hpp"

namespace {

using namespace hosting_test;
using interaction_test::hold_on;
using world_model::Cell;

// Scans the five by five block around `from` from the bottom row up, left to right in each row,
// and returns the first cell the mining code accepts. Ground under the feet therefore wins over
// cells beside or above the player; nullopt means nothing there can be mined.
std::optional<Cell> minable_near(game::World& w, Cell from) {
  for (int dy = 2; dy >= -2; --dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const Cell c{from.x + dx, from.y + dy};
      if (w.mining._is_trackable(c, from)) return c;
    }
  return std::nullopt;
}

TEST(MiningWorld, HoldingTheButtonBreaksTheCellAfterItsBreakTimeOnHostAndClient) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c1, 2); }));
  h.frames(120);
  for (Instance* i : {&host, &c1}) {
    SCOPED_TRACE(i->tag);
    game::World& w = *world(*i);
    const Cell pc = w.ground->world_to_cell(hs(*i).local_player.get()->global_position());
    const std::optional<Cell> target = minable_near(w, pc);
    ASSERT_TRUE(target);
    // Out of reach and cave wall never gain progress.
    EXPECT_FALSE(w.mining._is_trackable({pc.x + 3, pc.y}, pc));
    // Written straight into this peer's own tile layer, after the target was chosen, so the
    // refusal below is judged on a cell known to hold cave stone.
    w.ground->set_cell({pc.x - 1, pc.y + 1}, world_model::SRC, world_model::T_CAVESTONE);
    EXPECT_FALSE(w.mining._is_trackable({pc.x - 1, pc.y + 1}, pc));

    const double t = world_model::_effective_break_time_for_ac(w.ground->cell_atlas(*target), world_model::ITEM_NONE);
    // Seconds become frames at 60 per second, rounded up: a break time of 3 s gives 180, so the
    // bounds below accept 179 to 185 frames and the loop gives up at 210.
    const int expected = int(std::ceil(t * 60));
    int frames = 0;
    // Reads the host's record even when the client is mining, so the client's turn passes only
    // once its break has reached the host. A break may be recorded as a removed cell or as an
    // override; either counts.
    auto broken = [&] { return world(host)->terrain.state().removed_cells.contains(*target) ||
                               world(host)->terrain.state().cell_overrides.contains(*target); };
    while (!broken() && frames < expected + 30) {
      hold_on(*i, *target, true);
      h.frame();
      ++frames;
    }
    hold_on(*i, *target, false);
    // Lets the release be processed before the progress table is expected to be empty.
    h.frames(3);
    EXPECT_TRUE(broken());
    EXPECT_GE(frames, expected - 1);
    EXPECT_LE(frames, expected + 5);
    EXPECT_TRUE(w.mining.state()._break_progress.empty());
  }
}

TEST(MiningWorld, MiningSoundsOfTheMaterialPlayOnTheLocalPlayerWhileHeldAndStopWithIt) {
  Harness::Opts o = opts();
  o.boot = game::boot;
  Harness h(o);
  Instance& host = host_world(h);
  h.frames(120);
  game::World& w = *world(host);
  auto& audio = dynamic_cast<eng::NullAudio&>(host.ctx->audio());
  const Cell pc = w.ground->world_to_cell(hs(host).local_player.get()->global_position());
  const Cell target{pc.x + 1, pc.y};
  w.ground->set_cell(target, world_model::SRC, world_model::T_LOG);
  ASSERT_TRUE(w.mining._is_trackable(target, pc));
  // Drops whatever was recorded while the world settled, so only sounds from this hold are
  // counted.
  audio.clear_records();
  // At 60 frames a second the plays fall near frames 0, 15 and 30; a fourth would come at about
  // frame 45, after the loop has ended.
  for (int f = 0; f < 40; ++f) {  // two thirds of a second of the log's three
    hold_on(host, target, true);
    h.frame();
  }
  std::vector<eng::AudioRecord> plays;
  for (const auto& r : audio.records_of(eng::AudioRecord::Kind::Play))
    if (r.stream.rfind("sounds/wood/Wood_mining", 0) == 0) plays.push_back(r);
  ASSERT_EQ(plays.size(), 3u) << "at once, then every quarter second";
  EXPECT_EQ(plays[0].bus, "SFX");
  EXPECT_DOUBLE_EQ(plays[0].pitch, 1.0);
  hold_on(host, target, false);
  h.frames(2);
  bool stopped = false;
  // Matched by the id of the last play, so a stop belonging to an earlier one does not satisfy the
  // test.
  for (const auto& r : audio.records_of(eng::AudioRecord::Kind::Stop)) stopped |= r.id == plays.back().id;
  EXPECT_TRUE(stopped) << "letting go stops the mining sound";
}

TEST(MiningWorld, EachDustBurstStraysFromTheCellsCentreWithinItsBox) {
  Harness h(opts());
  Instance& host = host_world(h);
  h.frames(120);
  game::World& w = *world(host);
  const Cell pc = w.ground->world_to_cell(hs(host).local_player.get()->global_position());
  const Cell target{pc.x + 1, pc.y};
  w.ground->set_cell(target, world_model::SRC, world_model::T_LOG);
  const eng::Vec2 centre = w.ground->cell_to_world(target);
  std::vector<eng::Vec2> bursts;
  for (int f = 0; f < 150; ++f) {  // ten quarter seconds of the log's three seconds: no break yet
    hold_on(host, target, true);
    h.frame();
    // Looked at after every frame, because a burst may be gone before the hold ends. Equal
    // positions are stored once, so a burst that stays put over several frames is not counted
    // again.
    for (eng::Node* n : w.children())
      if (auto* b = dynamic_cast<eng::ParticleBurst*>(n); b && !b->is_queued_for_free() &&
                                                         std::find(bursts.begin(), bursts.end(), b->position) == bursts.end())
        bursts.push_back(b->position);
  }
  hold_on(host, target, false);
  ASSERT_GE(bursts.size(), 8u);
  bool strays = false;
  for (const eng::Vec2& p : bursts) {
    const eng::Vec2 d = p - centre;
    // The box is 8 px on each side but centred 2 px above the cell's centre, since y grows
    // downwards.
    EXPECT_GE(d.x, -4);
    EXPECT_LE(d.x, 4);
    EXPECT_GE(d.y, -6);
    EXPECT_LE(d.y, 2);
    // One burst more than half a pixel off is enough.
    strays |= d.length() > 0.5;
  }
  EXPECT_TRUE(strays) << "the bursts do not all sit on the centre";
}

}  // namespace
