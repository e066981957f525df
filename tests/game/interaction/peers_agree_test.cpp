// A host and joiners over loopback edit every biome through the game's own request paths (breaks
// and the console's build); a joiner walks away and back, another joins late; every chunk is the
// same cells on every peer that holds it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/player.hpp"
#include "game/world_model/items.hpp"

namespace {

using namespace hosting_test;
namespace wm = world_model;
using wm::Cell;

constexpr int SKY_ROW = -220;  // above the summit's sphere
constexpr int DEEPEST_ROW = 260;

eng::Entity2D* local_player(Instance& i) { return hs(i).local_player.get(); }

void put_player(Instance& i, Cell c) {
  if (eng::Entity2D* p = local_player(i)) p->position = world(i)->ground->cell_to_world(c);
}

// The cells of chunk cx that differ between two peers' layers, over its columns from the sky
// down, with the first few named.
std::string chunk_differences(Instance& a, Instance& b, int cx) {
  const eng::TileLayer& ga = *world(a)->ground;
  const eng::TileLayer& gb = *world(b)->ground;
  int n = 0;
  std::string first;
  for (int x = cx * wm::CHUNK_SIZE; x < (cx + 1) * wm::CHUNK_SIZE; ++x)
    for (int y = SKY_ROW; y < DEEPEST_ROW; ++y) {
      const Cell c{x, y};
      const int sa = ga.cell_source(c), sb = gb.cell_source(c);
      const bool same = sa == sb && (sa < 0 || (ga.cell_atlas(c) == gb.cell_atlas(c) && ga.cell_alt(c) == gb.cell_alt(c)));
      if (same) continue;
      if (++n <= 4) first += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  return n ? std::to_string(n) + " cells differ:" + first : "";
}

struct Tally {
  int chunk_pairs = 0;
};

// Every chunk held by two peers: the same rectangle and the same cells.
void expect_peers_agree(const std::vector<Instance*>& peers, Tally& tally, const std::string& when) {
  SCOPED_TRACE(when);
  for (size_t i = 0; i < peers.size(); ++i)
    for (size_t j = i + 1; j < peers.size(); ++j) {
      const auto& ti = world(*peers[i])->terrain.state();
      const auto& tj = world(*peers[j])->terrain.state();
      for (wm::ChunkCoord cc : ti.chunks) {
        if (!tj.chunks.contains(cc)) continue;
        SCOPED_TRACE(peers[i]->tag + " and " + peers[j]->tag + ", chunk " + std::to_string(cc.x));
        ++tally.chunk_pairs;
        EXPECT_EQ(ti.chunk_rects.at(cc), tj.chunk_rects.at(cc));
        EXPECT_EQ(chunk_differences(*peers[i], *peers[j], cc.x), "");
      }
    }
}

// Moves every player of `peers` to stand at column `x` of the surface and lets the peers stream
// the chunks there and receive their diffs.
void gather_at(Harness& h, const std::vector<Instance*>& peers, int x) {
  game::World& hw = *world(*peers.front());
  const int y0 = hw.terrain._surface_y_map_for_chunk({wm::chunk_index_for_cell_x(x), 0})[size_t(x - wm::chunk_index_for_cell_x(x) * 64)];
  for (size_t i = 0; i < peers.size(); ++i) put_player(*peers[i], {x + int(i) * 3, y0 - 3});
  h.frames(40);
}

// A peer breaks what it can reach around `at` through its own request path, standing there.
int break_around(Harness& h, Instance& peer, Cell at) {
  put_player(peer, at);
  h.frames(4);  // the host sees the player there
  game::World& w = *world(peer);
  int asked = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const Cell c{at.x + dx, at.y + dy};
      if (!w.breaking._cell_is_breakable(c)) continue;
      w.breaking._try_break_at_world(w.ground->cell_to_world(c));
      ++asked;
    }
  h.frames(4);
  return asked;
}

// Breaks at a few depths in columns near both seams and in the middle of chunk cx, by the two
// first joiners and the host; then the first joiner builds blocks by console in the dug-out
// spots and in the air.
int edit_chunk(Harness& h, Instance& host, Instance& a, Instance& b, int cx) {
  const std::vector<int> surface = world(host)->terrain._surface_y_map_for_chunk({cx, 0});
  int asked = 0;
  const int columns[] = {1, 3, 22, 40, 60, 62};
  for (size_t k = 0; k < std::size(columns); ++k) {
    const int x = cx * 64 + columns[k], y0 = surface[size_t(columns[k])];
    Instance& who = k % 3 == 0 ? a : (k % 3 == 1 ? b : host);
    for (int depth : {-2, 1, 4, 7}) asked += break_around(h, who, {x, y0 + depth});
  }
  const std::string stone = std::to_string(wm::ITEM_STONE), concrete = std::to_string(wm::ITEM_WHITE_CONCRETE),
                    pole = std::to_string(wm::ITEM_POLE);
  for (int col : {3, 22, 60}) {
    const eng::Vec2 px = world(a)->ground->cell_to_world({cx * 64 + col, surface[size_t(col)] + 2});
    const eng::Vec2 sky = world(a)->ground->cell_to_world({cx * 64 + col + 1, surface[size_t(col)] - 12});
    EXPECT_TRUE(world(a)->console._handle_dev_command("/pw build " + stone + " 2 2 " + std::to_string(int(px.x)) + " " +
                                                      std::to_string(int(px.y))));
    // A pole among them: its tile takes an alternative of its own, which the record does not keep.
    EXPECT_TRUE(world(a)->console._handle_dev_command("/pw build " + (col == 22 ? pole : concrete) + " 3 1 " +
                                                      std::to_string(int(sky.x)) + " " + std::to_string(int(sky.y))));
  }
  h.frames(30);
  return asked;
}

TEST(PeersAgree, EditsInEveryBiomeLeaveEveryChunkTheSameCellsOnEveryPeer) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  Instance& c2 = join(h, "c2");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 3) && has_players(c1, 3) && has_players(c2, 3); }));
  h.frames(30);
  for (Instance* i : {&host, &c1, &c2}) world(*i)->console.dev_password = "pw";

  game::World& hw = *world(host);
  wm::Terrain& t = hw.terrain;
  const int m = t._vorblemountain_left_threshold();
  // One chunk of every biome, left of its first chunk where the biome is wide enough, the summit
  // chunk and one mountain flank.
  const std::vector<std::pair<std::string, int>> stops = {
      {"plain land", -1},
      {"snowy forest", t._snowy_left_threshold()},
      {"evil forest", t._evil_left_threshold()},
      {"desert", t._desert_left_threshold()},
      {"canal", t._quarrow_left_threshold()},
      {"vorbleland", t._vorble_left_threshold()},
      {"vorble city", t._vorblecity_left_threshold()},
      {"mountain", m + 5},
      {"summit chunk", m + 3},
  };
  Tally tally;
  int asked = 0;
  for (const auto& [name, cx] : stops) {
    SCOPED_TRACE(name);
    ASSERT_EQ(t._biome_for_chunk({cx, 0}), name == "plain land" ? wm::BIOME_NORMAL
                                         : name == "snowy forest" ? wm::BIOME_SNOWY_FOREST
                                         : name == "evil forest" ? wm::BIOME_EVIL_FOREST
                                         : name == "desert" ? wm::BIOME_DESERT
                                         : name == "canal" ? wm::BIOME_QUARROW_CANAL
                                         : name == "vorbleland" ? wm::BIOME_VORBLELAND
                                         : name == "vorble city" ? wm::BIOME_VORBLECITY
                                                                 : wm::BIOME_VORBLEMOUNTAIN);
    gather_at(h, {&host, &c1, &c2}, cx * 64 + 30);
    asked += edit_chunk(h, host, c1, c2, cx);
    gather_at(h, {&host, &c1, &c2}, cx * 64 + 30);
    expect_peers_agree({&host, &c1, &c2}, tally, "after the edits in the " + name);
  }
  EXPECT_NE(hw.summit._summit_apex_y, 0) << "the summit stands";
  EXPECT_GT(asked, 300) << "breaks asked for";
  const size_t recorded = hw.terrain.state().cell_overrides.size() + hw.terrain.state().removed_cells.size();
  EXPECT_GT(recorded, 1000u) << "edits recorded, the summit's included";
  for (Instance* i : {&c1, &c2}) {
    EXPECT_EQ(world(*i)->terrain.state().cell_overrides, hw.terrain.state().cell_overrides) << i->tag;
    EXPECT_EQ(world(*i)->terrain.state().removed_cells, hw.terrain.state().removed_cells) << i->tag;
  }

  // c1 walks four chunks away and back: its chunks there are built again from the record.
  const int last = stops.back().second;
  put_player(c1, {(last - 4) * 64 + 30, -40});
  h.frames(40);
  EXPECT_FALSE(world(c1)->terrain.state().chunks.contains({last, 0}));
  gather_at(h, {&host, &c1, &c2}, last * 64 + 30);
  expect_peers_agree({&host, &c1, &c2}, tally, "after c1 walked away and back");

  // A third joiner arrives late and tours every stop: it builds each chunk before its diff.
  Instance& c3 = join(h, "c3");
  ASSERT_TRUE(h.run_until([&] { return has_players(c3, 4) && has_players(host, 4) && local_player(c3); }));
  h.frames(30);
  for (const auto& [name, cx] : stops) {
    gather_at(h, {&host, &c1, &c2, &c3}, cx * 64 + 30);
    expect_peers_agree({&host, &c1, &c2, &c3}, tally, "c3 late, at the " + name);
  }
  EXPECT_GT(tally.chunk_pairs, 100);
}

}  // namespace
