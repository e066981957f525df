// Chunk streaming: the host's needed set and step, the client's step and unload reports, the
// right edge with its gate, addressing, and what survives unloading.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/world_model/gate.hpp"
#include "game/world_model/terrain_fixture.hpp"

namespace wm = world_model;
using terrain_test::chunk_digest;

namespace {

// A chunk is 64 cells of 74 pixels, 4736 pixels in all.
constexpr double CHUNK_PX = 74.0 * 64.0;
// The half keeps the position clear of both borders: chunk 0 gives 2368 and chunk -3 gives -2.5 *
// 4736 = -11840.
double middle_of_chunk(int cx) { return (cx + 0.5) * CHUNK_PX; }

// A world on the host or a client, with a player table the test moves.
struct Peer {
  // The edge and the hooks are set before the seeds are applied, since that call already generates
  // the start chunks and would otherwise run with the defaults. The hooks hold this object's
  // address, so a Peer must not be moved once built.
  explicit Peer(bool host, int edge = 1) {
    w = std::make_unique<game::World>();
    w->terrain.state().max_right_chunks = edge;
    auto& h = w->terrain.hooks;
    h.is_host = [host] { return host; };
    h.player_world_xs = [this] { return players; };
    h.send_to_host = [this](wm::ChunkRequest r, wm::ChunkCoord c) { sent.push_back({r, c.x}); };
    h.server_despawn_bugs_in_chunk = [this](wm::ChunkCoord c) { despawned.push_back(c.x); };
    w->terrain._apply_world_seeds_and_init(12345, 67890);
  }
  // Keeps the order of the chunk set, which is the order of building, so tests can check the
  // sequence as well as the content.
  std::vector<int> chunk_xs() const {
    std::vector<int> out;
    for (auto c : w->terrain.state().chunks) out.push_back(c.x);
    return out;
  }
  int gates() const {
    int n = 0;
    for (auto* c : w->children()) n += dynamic_cast<wm::Gate*>(c) != nullptr;
    return n;
  }
  std::unique_ptr<game::World> w;
  std::vector<double> players;
  std::vector<std::pair<wm::ChunkRequest, int>> sent;
  std::vector<int> despawned;
};

TEST(ChunkStreaming, PlayerAtTheStartHoldsTwoChunksAndPlacesTheGateOnce) {
  for (bool host : {true, false}) {
    SCOPED_TRACE(host ? "host" : "client");
    Peer p(host);
    p.players = {middle_of_chunk(0)};
    EXPECT_EQ(p.gates(), 0) << "set-up alone places no gate";
    // Repeating the step many times with a player standing still shows that it settles: no more
    // chunks and no second gate.
    for (int frame = 0; frame < 50; ++frame) {
      if (host) {
        p.w->terrain._ensure_chunks_for_all_players(wm::ACTIVE_RADIUS_CHUNKS);
      } else {
        p.w->terrain._ensure_and_cleanup_chunks_by_cx(p.w->terrain._chunk_index_from_world_x(p.players[0]), 1);
      }
    }
    EXPECT_EQ(p.chunk_xs(), (std::vector<int>{-1, 0}));
    EXPECT_FALSE(p.w->terrain.state().chunk_rects.count({1, 0}));
    ASSERT_EQ(p.gates(), 1);
    auto* gate = static_cast<wm::Gate*>(p.w->find("Gate"));
    // The gate stands at the centre of cell (64, 40), the first column past the edge, hence the
    // half cell of 37 pixels on both axes.
    EXPECT_EQ(gate->position, eng::Vec2(64 * 74 + 37, 40 * 74 + 37));
    EXPECT_EQ(gate->absolute_z(), -10);
    EXPECT_TRUE(p.w->terrain.state()._gate_spawned);
    // Surface rows are recorded only for built columns, so a row at 64 or beyond would reveal that
    // a chunk past the edge had been generated.
    for (int x = 0; x < 64 * 3; ++x) {
      const bool generated = p.w->terrain.state().last_surface_y_for_x.count(x) > 0;
      ASSERT_EQ(generated, x < 64) << x;
    }
  }
}

TEST(ChunkStreaming, WiderEdgeEndsAtColumn191WithTheGateAt192) {
  Peer p(true, 3);
  p.players = {middle_of_chunk(2)};
  p.w->terrain._ensure_chunks_for_all_players(1);
  // The player in chunk 2 needs 1, 2 and 3. Chunk 3 is refused by the edge and brings up the gate,
  // while the start chunks -1 and 0 are unloaded as no longer needed.
  EXPECT_EQ(p.chunk_xs(), (std::vector<int>{1, 2}));
  EXPECT_EQ(p.w->terrain.state().chunk_rects.at({2, 0}).end().x - 1, 191);
  auto* gate = static_cast<wm::Gate*>(p.w->find("Gate"));
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->position.x, 192 * 74 + 37);
  EXPECT_EQ(p.w->terrain._gate_chunk_cx(), 3);
  // Whatever asks, nothing past the edge is built.
  p.w->terrain._ensure_chunks_around_cell_x(64 * 3, 2);
  EXPECT_FALSE(p.w->terrain.state().chunks.contains({3, 0}));
  EXPECT_FALSE(p.w->terrain.state().chunks.contains({4, 0}));
}

TEST(ChunkStreaming, HostHoldsEveryPlayersNeighbourhoodAndUnloadsWhatNoOneNeeds) {
  Peer p(true);
  // Two players ten chunks apart (a dead one counts like a live one: the table lists both).
  p.players = {middle_of_chunk(-3), middle_of_chunk(-13)};
  p.w->terrain._ensure_chunks_for_all_players(1);
  // The order follows the player table: the first player's three chunks from left to right, then
  // the second's.
  EXPECT_EQ(p.chunk_xs(), (std::vector<int>{-4, -3, -2, -14, -13, -12}));
  EXPECT_EQ(p.despawned, (std::vector<int>{-1, 0})) << "the start chunks left, in the order they were built";
  const wm::ChunkSet needed = p.w->terrain._required_chunks_for_all_players(1);
  EXPECT_EQ(needed.keys(), (std::vector<wm::ChunkCoord>{{-4, 0}, {-3, 0}, {-2, 0}, {-14, 0}, {-13, 0}, {-12, 0}}));
  EXPECT_TRUE(p.w->terrain._is_chunk_loaded({-12, 0}));
  EXPECT_FALSE(p.w->terrain._is_chunk_loaded({-8, 0}));

  // The first player leaves: exactly its three chunks unload, in the order of `chunks`.
  p.despawned.clear();
  p.players = {middle_of_chunk(-13)};
  p.w->terrain._ensure_chunks_for_all_players(1);
  EXPECT_EQ(p.despawned, (std::vector<int>{-4, -3, -2}));
  EXPECT_EQ(p.chunk_xs(), (std::vector<int>{-14, -13, -12}));
  EXPECT_TRUE(p.sent.empty()) << "the host sends no chunk requests";
  EXPECT_EQ(p.gates(), 0) << "no needed key reached the edge";
}

TEST(ChunkStreaming, ClientWalkingLeftBuildsOneChunkUnloadsOneAndReportsIt) {
  Peer p(false);
  p.w->terrain._ensure_and_cleanup_chunks_by_cx(-5, 1);
  // The start chunks -1 and 0 have gone, as the client keeps only the chunks around its own
  // position.
  EXPECT_EQ(p.chunk_xs(), (std::vector<int>{-6, -5, -4}));
  const uint64_t d4 = chunk_digest(*p.w, -4);
  const eng::Rect2i r4 = p.w->terrain.state().chunk_rects.at({-4, 0});
  p.w->terrain._record_override({-4 * 64 + 3, 10}, wm::T_CRAFT);
  const auto surfaces = p.w->terrain.state().last_surface_y_for_x;
  // Drops the messages from set-up and the first step, so that only those caused by the next step
  // are compared.
  p.sent.clear();

  p.w->terrain._ensure_and_cleanup_chunks_by_cx(-6, 1);
  // The two chunks still needed keep their places, and the new one is added at the end.
  EXPECT_EQ(p.chunk_xs(), (std::vector<int>{-6, -5, -7}));
  using R = wm::ChunkRequest;
  // The order matters here: the new chunk is announced and its data requested before the old one
  // is reported as unloaded.
  const std::vector<std::pair<R, int>> want = {
      {R::ClientChunkLoaded, -7}, {R::RequestChunkDiff, -7}, {R::RequestBugs, -7}, {R::RequestFishes, -7},
      {R::ClientChunkUnloaded, -4}};
  EXPECT_EQ(p.sent, want);
  EXPECT_TRUE(p.despawned.empty()) << "a client leaves creatures to the host";

  // The unloaded rectangle is empty; the edit record and the surface rows stay.
  for (int x = r4.position.x; x < r4.end().x; ++x)
    for (int y = r4.position.y; y < r4.end().y; ++y) ASSERT_EQ(p.w->ground->cell_source({x, y}), -1);
  EXPECT_EQ(p.w->terrain.state().cell_overrides.size(), 1u);
  for (const auto& [x, y] : surfaces) ASSERT_EQ(p.w->terrain.state().last_surface_y_for_x.at(x), y);

  // Coming back builds the same terrain plus the recorded block.
  p.w->terrain._ensure_and_cleanup_chunks_by_cx(-5, 1);
  EXPECT_EQ(p.w->ground->cell_atlas({-4 * 64 + 3, 10}), wm::T_CRAFT);
  p.w->terrain.state().cell_overrides.clear();
  // The record was emptied first, so the rebuild cannot place the block again. The block's own
  // cell is erased separately, as the digest has to compare generated terrain alone.
  p.w->terrain._despawn_chunk_and_cleanup({-4, 0});
  p.w->ground->erase_cell({-4 * 64 + 3, 10});
  p.w->terrain._ensure_and_cleanup_chunks_by_cx(-5, 1);
  EXPECT_EQ(chunk_digest(*p.w, -4), d4);
}

TEST(ChunkStreaming, AddressingOfCellsAndWorldPositions) {
  // The index rounds down, not toward zero: -65 belongs to chunk -2, where plain integer division
  // would give -1.
  const std::pair<int, int> cells[] = {{-65, -2}, {-64, -1}, {-1, -1}, {0, 0}, {63, 0}, {64, 1}};
  for (auto [x, c] : cells) EXPECT_EQ(wm::Terrain::_chunk_index_for_cell_x(x), c) << x;
  game::World w;
  // A border pixel belongs to the chunk on its right: 4736 opens chunk 1, and -4736 is still the
  // first pixel of chunk -1.
  const std::pair<double, int> xs[] = {{-0.5, -1}, {4735.9, 0}, {4736, 1}, {-4736, -1}, {-4736.01, -2}};
  for (auto [x, c] : xs) EXPECT_EQ(w.terrain._chunk_index_from_world_x(x), c) << x;
  // Positions that are not numbers or far out of range give a usable chunk, never a crash.
  EXPECT_EQ(w.terrain._chunk_index_from_world_x(std::nan("")), 0);
  EXPECT_EQ(w.terrain._chunk_index_from_world_x(std::numeric_limits<double>::infinity()), 0);
  // Huge finite values keep their sign and stay far out, so they are not mistaken for a position
  // near the start.
  EXPECT_GT(w.terrain._chunk_index_from_world_x(1e300), 1000000);
  EXPECT_LT(w.terrain._chunk_index_from_world_x(-1e300), -1000000);
  // The tile layer's transform counts: a layer moved right moves the chunks with it.
  w.ground->position = {CHUNK_PX, 0};
  // With the layer one chunk to the right, this position is pixel 1 of the layer and falls in
  // chunk 0, while world x 0 is pixel -4736 and falls in chunk -1.
  EXPECT_EQ(w.terrain._chunk_index_from_world_x(CHUNK_PX + 1), 0);
  EXPECT_EQ(w.terrain._chunk_of_world_pos({0, 500}), (wm::ChunkCoord{-1, 0}));
}

TEST(ChunkStreaming, FarPlayersAreStreamedWithoutOverflow) {
  Peer p(true);
  p.players = {-1e300, std::nan(""), 1e300};
  p.w->terrain._ensure_chunks_for_all_players(1);
  // The huge right position lies past the edge; the NaN reads as chunk 0.
  EXPECT_EQ(p.gates(), 1);
  // Three chunks around the far left player, and -1 and 0 for the NaN one, whose right neighbour
  // is cut off by the edge. The far right player adds none.
  EXPECT_EQ(p.w->terrain.state().chunks.size(), 5u);
  for (auto c : p.w->terrain.state().chunks) EXPECT_LT(c.x, 1);
}

TEST(ChunkStreaming, UnloadingFreesTheChunksCloudsAndKeepsTheLayer) {
  for (bool host : {true, false}) {
    SCOPED_TRACE(host ? "host" : "client");
    Peer p(host);
    auto& t = p.w->terrain;
    // Installed after the Peer is built, so the start chunks have no clouds and only chunks
    // generated from here on add two each.
    t.hooks.spawn_clouds_for_chunk = [&](wm::ChunkCoord c) {
      eng::Entity2D* layer = t._ensure_clouds_layer();
      for (int i = 0; i < 2; ++i)
        p.w->terrain.state().chunk_clouds[c].push_back(
            layer->add(std::make_unique<eng::Entity2D>("Cloud" + std::to_string(c.x) + "_" + std::to_string(i)))->ref());
    };
    t._ensure_and_cleanup_chunks_by_cx(-5, 1);
    auto* layer = dynamic_cast<eng::Entity2D*>(p.w->find("Clouds"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->absolute_z(), -1);
    // Chunks -6, -5 and -4 with two clouds each.
    EXPECT_EQ(layer->child_count(), 6u);
    if (host) {
      t._despawn_chunk_and_cleanup({-4, 0});
    } else {
      // This step also builds chunk -7 with clouds of its own, so the checks below look clouds up
      // by name instead of counting them.
      t._ensure_and_cleanup_chunks_by_cx(-6, 1);
    }
    EXPECT_EQ(p.w->find("Clouds/Cloud-4_0"), nullptr);
    EXPECT_EQ(p.w->terrain.state().chunk_clouds.count({-4, 0}), 0u);
    EXPECT_NE(p.w->find("Clouds/Cloud-5_1"), nullptr);
    EXPECT_EQ(t._ensure_clouds_layer(), layer) << "one layer per world";
  }
}

TEST(ChunkStreaming, AnyPlayerSetHasNoEdgeTestAndCoversRows) {
  Peer p(true);
  p.players = {middle_of_chunk(0)};
  const wm::ChunkSet s = p.w->terrain._required_chunks_for_any_player(1, 1);
  // Three columns by three rows around the player's chunk. Column 1 is listed although it lies at
  // the edge, and asking for it places no gate, unlike the streaming step.
  EXPECT_EQ(s.keys(), (std::vector<wm::ChunkCoord>{{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}));
  EXPECT_EQ(p.gates(), 0);
}

}  // namespace
