// The world's right edge in running worlds: the gate's wall stops a player walking right on the host and on a
// joiner, stands from high in the sky to far below the world, and a spot saved beyond it loads on this side.
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/physics/collision_object.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/input_defaults.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/player.hpp"
#include "game/session/player_save.hpp"
#include "game/world_model/terrain.hpp"

namespace {

using namespace hosting_test;

constexpr int EDGE_COLUMN = 64;  // the first column of the chunk past the last one
constexpr double FACE_PX = EDGE_COLUMN * 74.0;

eng::Entity2D* own_player(Instance& i) { return hs(i).local_player.get(); }

TEST(WorldEdge, AWalkRightStopsAtTheGatesWallOnTheHostAndOnAJoiner) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& a = join(h, "a");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(a, 2); })) << log_of(host);
  game::World& hw = *world(host);
  const auto surf = hw.terrain._surface_y_map_for_chunk({0, 0});
  for (Instance* i : {&host, &a}) {
    game::install_default_input_map(i->ctx->input());
    const eng::Vec2 start{(EDGE_COLUMN - 5) * 74.0, (surf[EDGE_COLUMN - 5] - 2) * 74.0};
    hw.hosting._server_dev_tp_coords(i->net().unique_id(), start);
  }
  h.frames(30);
  for (Instance* i : {&host, &a}) {
    i->ctx->input().action_press("right");
    i->ctx->input().action_press("ui_run");
  }
  h.frames(60 * 5);
  for (Instance* i : {&host, &a}) {
    auto* p = dynamic_cast<game::Player*>(own_player(*i));
    ASSERT_TRUE(p) << i->tag;
    EXPECT_LT(p->global_position().x, FACE_PX) << i->tag;
    EXPECT_GT(p->global_position().x, (EDGE_COLUMN - 3) * 74.0) << i->tag << " walked up to the wall";
    EXPECT_FALSE(p->is_dead()) << i->tag;
    EXPECT_LT(p->global_position().y, (surf[EDGE_COLUMN - 1] + 2) * 74.0) << i->tag << " did not fall";
    // From the sky's top to below the lowest row, on every peer: creatures and thrown things meet the same cells.
    const eng::TileLayer& g = *world(*i)->ground;
    for (int row : {-100000, -300, 0, 200, 100000}) EXPECT_TRUE(g.cell_collides({EDGE_COLUMN, row}, eng::TERRAIN_MASK));
    EXPECT_TRUE(g.cell_collides({EDGE_COLUMN + 50, 10}, eng::TERRAIN_MASK));
    EXPECT_FALSE(g.cell_collides({EDGE_COLUMN - 1, -300}, eng::TERRAIN_MASK)) << "the sky this side stays open";
  }
}

TEST(WorldEdge, ASpotSavedBeyondTheGateLoadsOnThisSide) {
  Harness h(opts());
  std::string world_id;
  {
    Instance& host = host_world(h, "Alpha", true);
    ASSERT_TRUE(h.run_until([&] { return has_players(host, 1); }));
    world_id = host.ctx->singleton<game::GameSession>().current_world_id;
    ASSERT_FALSE(world_id.empty());
    game::leave_to_lobby(*host.ctx);
  }
  Instance& again = h.add_instance("host");
  again.net().create_server(0, 4, "127.0.0.1");
  set_session(again, "Alpha", false);
  // Saved by a build whose gate did not block: far past the edge, in the air.
  again.ctx->singleton<game::PlayerSave>().set_last_pos(world_id, {(EDGE_COLUMN + 40) * 74.0, -2000});
  game::open_world_screen(*again.ctx);
  ASSERT_TRUE(h.run_until([&] { return has_players(again, 1) && own_player(again); }));
  h.frames(120);
  auto* p = dynamic_cast<game::Player*>(own_player(again));
  ASSERT_TRUE(p);
  EXPECT_LT(p->global_position().x, FACE_PX);
  EXPECT_GT(p->global_position().x, (EDGE_COLUMN - 3) * 74.0);
  EXPECT_FALSE(p->is_dead());
}

TEST(WorldEdge, AConsoleTeleportPastTheGateLandsOnThisSideOnEveryPeer) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& a = join(h, "a");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(a, 2) && own_player(a); }));
  game::World& hw = *world(host);
  const auto surf = hw.terrain._surface_y_map_for_chunk({0, 0});
  hw.hosting._server_dev_tp_coords(a.net().unique_id(), {(EDGE_COLUMN + 30) * 74.0, (surf[EDGE_COLUMN - 1] - 3) * 74.0});
  h.frames(120);
  for (Instance* i : {&host, &a}) {
    eng::Entity2D* p = hs(*i).players.get(a.net().unique_id());
    ASSERT_TRUE(p) << i->tag;
    EXPECT_LT(p->global_position().x, FACE_PX) << i->tag;
    EXPECT_GT(p->global_position().x, (EDGE_COLUMN - 3) * 74.0) << i->tag;
  }
  EXPECT_FALSE(dynamic_cast<game::Player*>(own_player(a))->is_dead());
}

}  // namespace
