// The vorblite pearl and the anchors on a host and a joiner: a throw's velocity, its flight to the ground,
// the thrower moved on every peer, the safe spot's search and its refusals, and anchors charged, mined,
// placed and blown up by their charge.
#include "game/interaction/anchors.hpp"
#include "game/interaction/pearl.hpp"

#include <gtest/gtest.h>

#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/items/hotbar.hpp"
#include "game/player/player.hpp"
#include "game/world_model/items.hpp"

namespace {

using namespace hosting_test;
using namespace world_model;

game::Player* own(Instance& i) { return dynamic_cast<game::Player*>(hs(i).players.get(i.net().unique_id())); }
game::Player* copy_of(Instance& i, eng::PeerId pid) { return dynamic_cast<game::Player*>(hs(i).players.get(pid)); }
game::items::Hotbar& hotbar_of(Instance& i) { return *i.tree().first_in_role_as<game::items::Hotbar>("hotbar"); }

struct Pair {
  Harness h{opts()};
  Instance& host = host_world(h);
  Instance& client = join(h, "c");
  eng::PeerId cid = 0;
  Pair() {
    EXPECT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(client, 2); }));
    cid = client.net().unique_id();
    h.frames(60);
  }
};

TEST(Pearl, AThrowLandsAndMovesTheThrowerOnEveryPeer) {
  Pair p;
  game::World& hw = *world(p.host);
  game::World& cw = *world(p.client);
  game::Player& me = *own(p.client);
  // The joiner stands on the ground and throws to its right; it holds two pearls.
  hotbar_of(p.client)._set_selected(2);
  hotbar_of(p.client).slots()[2] = eng::Record{{"id", ITEM_VORBLITE_PEARL}, {"count", 2}};
  const eng::Vec2 start = me.global_position();
  p.h.frames(10);
  cw.pearl._request_throw_pearl(start + eng::Vec2{300, 0});
  p.h.frames(3);
  EXPECT_EQ(hw.pearl.in_flight(), 1u);
  // The joiner flies a look-alike; one pearl left in its slot.
  EXPECT_EQ(cw.pearl.projectiles().children().size(), 1u);
  EXPECT_EQ(hotbar_of(p.client).get_selected_item_id(), ITEM_VORBLITE_PEARL);
  EXPECT_EQ(eng::rec::get_int(hotbar_of(p.client).slots()[2], "count", 0), 1);
  ASSERT_TRUE(p.h.run_until([&] { return hw.pearl.in_flight() == 0; }));
  p.h.frames(20);
  // The thrower moved right, on its own machine and as the host sees it, and stands on a tile.
  const eng::Vec2 after = me.global_position();
  EXPECT_GT(after.x, start.x + 150);
  EXPECT_NEAR(copy_of(p.host, p.cid)->global_position().x, after.x, 40);
  const Cell feet = cw.ground->world_to_cell(after);
  EXPECT_LT(cw.ground->cell_source(feet), 0);
  EXPECT_TRUE(cw.pearl.projectiles().children().empty());
  EXPECT_TRUE(hw.pearl.projectiles().children().empty());
}

TEST(Pearl, ThrowsLeaveAtTheThrowSpeedPlusTheLiftAndAreCappedPerThrower) {
  Pair p;
  game::World& hw = *world(p.host);
  game::Player& me = *own(p.host);
  // The host's own throw runs directly; straight up it leaves at 1020 + 560 px/s.
  hw.pearl._request_throw_pearl(me.global_position() + eng::Vec2{0, -500});
  ASSERT_EQ(hw.pearl.projectiles().children().size(), 1u);
  auto* pearl = dynamic_cast<game::interaction::VorblitePearl*>(hw.pearl.projectiles().children()[0]);
  ASSERT_TRUE(pearl);
  EXPECT_NEAR(pearl->initial_velocity.y, -1580, 1e-9);
  EXPECT_NEAR(pearl->initial_velocity.x, 0, 1e-9);
  for (int i = 0; i < 10; ++i) hw.pearl._request_throw_pearl(me.global_position() + eng::Vec2{0, 500});
  EXPECT_EQ(hw.pearl.in_flight(), size_t(game::interaction::PEARLS_IN_FLIGHT_MAX));
  auto* down = dynamic_cast<game::interaction::VorblitePearl*>(hw.pearl.projectiles().children()[1]);
  EXPECT_NEAR(down->initial_velocity.y, 1020 - 560, 1e-9);
}

TEST(Pearl, TheSafeSpotLeavesTilesUpwardsSinksOntoGroundAndRefusesSolidOrOutside) {
  Pair p;
  game::World& w = *world(p.host);
  const Cell top{10, -80};
  for (int y = top.y; y < top.y + 3; ++y) w.edits.broadcast_set_cell({top.x, y}, T_WATER);
  w.edits.broadcast_set_cell({top.x, top.y + 3}, T_STONE);
  // Landing in water: lifted to the first cell above without a tile.
  auto spot = w.pearl._find_safe_teleport_pos(w.ground->cell_to_world({top.x, top.y + 1}));
  ASSERT_TRUE(spot);
  EXPECT_EQ(w.ground->world_to_cell(*spot), (Cell{top.x, top.y - 1}));
  // In the air ten cells over the stone column: sinks onto it... through the water: rests on the water.
  spot = w.pearl._find_safe_teleport_pos(w.ground->cell_to_world({top.x, top.y - 10}));
  ASSERT_TRUE(spot);
  EXPECT_EQ(w.ground->world_to_cell(*spot), (Cell{top.x, top.y - 1}));
  // Deep inside a tall column of stone there is no free cell within 40: nobody moves.
  for (int y = top.y - 60; y < top.y - 10; ++y) w.ground->set_cell({top.x + 5, y}, SRC, T_STONE);
  EXPECT_FALSE(w.pearl._find_safe_teleport_pos(w.ground->cell_to_world({top.x + 5, top.y - 12})));
  // At or beyond the world's right edge, or down in the abyss: refused.
  const int edge_x = w.terrain.state().max_right_chunks * CHUNK_SIZE;
  EXPECT_FALSE(w.pearl._find_safe_teleport_pos(w.ground->cell_to_world({edge_x + 3, 20})));
  EXPECT_FALSE(w.pearl._find_safe_teleport_pos({0, game::Player::ABYSS_Y + 5000}));
}

TEST(Anchors, ChargingKeepsTheChargeAsAnItemAndAChargedAnchorExplodesByIt) {
  const std::array<std::array<double, 3>, 4> table{{{3, 370, 6}, {4, 444, 8}, {5, 555, 10}, {6, 703, 12}}};
  for (int phase = 1; phase <= 4; ++phase) {
    const auto b = game::interaction::anchor_blast_for_phase(phase);
    EXPECT_EQ(b.break_reach_cells, int(table[size_t(phase - 1)][0]));
    EXPECT_NEAR(b.damage_radius_px, table[size_t(phase - 1)][1], 1e-9);
    EXPECT_EQ(b.damage, int(table[size_t(phase - 1)][2]));
  }
  Pair p;
  game::World& hw = *world(p.host);
  game::World& cw = *world(p.client);
  game::Player& me = *own(p.client);
  const Cell at = cw.ground->world_to_cell(me.global_position()) + Cell{1, -1};
  hw.edits.broadcast_set_cell(at, T_VORBLITE_ANCHOR_0);
  p.h.frames(6);
  auto& bar = hotbar_of(p.client);
  bar._set_selected(3);
  bar.slots()[3] = eng::Record{{"id", ITEM_VORBLITE}, {"count", 5}};
  // Three charging clicks by the joiner: charge 3, three vorblite used.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(cw.anchors._anchor_click(at));
    p.h.frames(6);
  }
  EXPECT_EQ(hw.ground->cell_atlas(at), T_VORBLITE_ANCHOR_3);
  EXPECT_EQ(cw.ground->cell_atlas(at), T_VORBLITE_ANCHOR_3);
  EXPECT_EQ(eng::rec::get_int(bar.slots()[3], "count", 0), 2);
  // Mined, it drops the charge-3 item; that item places the charge-3 tile again.
  const int64_t first_drop = hw.pickups.next_pickup_id();
  auto drops = [&] {
    std::vector<int> out;
    for (const auto& [id, r] : hw.pickups.server_pickups())
      if (id >= first_drop) out.push_back(int(r.item_id));
    return out;
  };
  ASSERT_TRUE(hw.breaking._server_break_cell(at, game::hosting::SERVER_ID, ITEM_NONE));
  EXPECT_EQ(drops(), std::vector<int>{ITEM_VORBLITE_ANCHOR_3});
  EXPECT_EQ(item_id_to_atlas(ITEM_VORBLITE_ANCHOR_3, at.x, at.y, hw.terrain.state().appearance_seed),
            T_VORBLITE_ANCHOR_3);
  hw.edits.broadcast_set_cell(at, T_VORBLITE_ANCHOR_3);
  p.h.frames(6);
  // Clicked with anything but vorblite it goes off with phase 3: reach 5 cells.
  const Cell near{at.x + 5, at.y - 5}, far{at.x + 6, at.y};
  hw.edits.broadcast_set_cell(near, T_LOG);
  hw.edits.broadcast_set_cell(far, T_LOG);
  bar._set_selected(4);
  p.h.frames(2);
  EXPECT_TRUE(cw.anchors._anchor_click(at));
  p.h.frames(6);
  EXPECT_LT(hw.ground->cell_source(at), 0);
  EXPECT_LT(hw.ground->cell_source(near), 0);
  EXPECT_EQ(hw.ground->cell_atlas(far), T_LOG);
  EXPECT_LT(cw.ground->cell_source(at), 0);
  // The blast drops no anchor; the clicker beside it was hurt.
  const std::vector<int> after = drops();
  EXPECT_LE(std::count(after.begin(), after.end(), ITEM_VORBLITE_ANCHOR_3), 1);
  EXPECT_LT(me.health, 10);
  // An uncharged anchor clicked without vorblite does nothing.
  hw.edits.broadcast_set_cell(at, T_VORBLITE_ANCHOR_0);
  p.h.frames(6);
  EXPECT_TRUE(cw.anchors._anchor_click(at));
  p.h.frames(6);
  EXPECT_EQ(hw.ground->cell_atlas(at), T_VORBLITE_ANCHOR_0);
}

}  // namespace
