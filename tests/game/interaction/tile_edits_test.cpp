// Breaking and tile edits across a host and joiners over loopback: the host decides, every peer
// paints and records, a late joiner gets the edits through its chunks' diffs.
#include <gtest/gtest.h>

#include <optional>

#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/interaction/tile_edits.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/item_slot.hpp"
#include "game/player/player.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/mining_tables.hpp"

namespace {

using namespace hosting_test;
using world_model::AtlasCoords;
using world_model::Cell;

// The player lookup is dereferenced unchecked, so pid must already be in that instance's players;
// the tests wait on has_players first. The cell comes from i's own copy of the player, which on
// the host is the host's view of where a client stands.
Cell player_cell(Instance& i, eng::PeerId pid) {
  return world(i)->ground->world_to_cell(hs(i).players.get(pid)->global_position());
}

// Cave wall is excluded because it is what a break can leave behind, so a broken cell does not
// count as breakable again. An empty cell fails the source test.
bool is_breakable_tile(game::World& w, Cell c) {
  return w.ground->cell_source(c) == world_model::SRC && w.ground->cell_atlas(c) != world_model::T_CAVESTONE &&
         w.ground->cell_atlas(c) != world_model::T_WATER;
}

// A breakable cell at exactly `dist` (Chebyshev) from `from`, on the host's layer.
std::optional<Cell> breakable_at(game::World& w, Cell from, int dist) {
  // Rows grow downwards, so the scan starts below the player's feet and finds ground before
  // anything overhead.
  for (int dy = dist; dy >= -dist; --dy)
    for (int dx = -dist; dx <= dist; ++dx) {
      const Cell c{from.x + dx, from.y + dy};
      // The equality keeps only the ring, not the square inside it: for dist 2, offset (1,2) has
      // distance max(1,2) = 2 and counts, while (1,1) does not.
      if (world_model::_chebyshev(c, from) == dist && is_breakable_tile(w, c)) return c;
    }
  return std::nullopt;
}

// Sends the request straight to the host, skipping the client's own break path, so a refusal seen
// by a test comes from the host's side.
void request_break(Instance& c, Cell cell, int item) { c.net().call_host(*world(c), "srv_request_break", cell, item); }

// Whether the cell was broken on that peer: cave wall recorded, or emptied and recorded.
bool broken_on(Instance& i, Cell c) {
  const auto& t = world(i)->terrain.state();
  const auto* g = world(i)->ground;
  // Record and painted layer must agree. An override with another tile in it makes the answer
  // false at once, without looking at removed_cells.
  if (t.cell_overrides.contains(c)) return t.cell_overrides.at(c) == world_model::T_CAVESTONE && g->cell_atlas(c) == world_model::T_CAVESTONE;
  return t.removed_cells.contains(c) && g->cell_source(c) < 0;
}

TEST(TileEdits, AClientsBreakReachesTheHostAndEveryPeerAndALateJoinerGetsItByTheDiff) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c1, 2); })) << log_of(host) << log_of(c1);
  h.frames(120);  // landed
  const eng::PeerId id1 = c1.net().unique_id();
  game::World& hw = *world(host);
  // Measured on the host's layer with the host's copy of the player, because the host decides
  // about reach. Taken after the landing frames, so the cell does not shift under the later
  // requests.
  const Cell pc = player_cell(host, id1);

  // In reach (two cells) the break goes through; it runs through the client's own request path.
  const std::optional<Cell> near = breakable_at(hw, pc, 2);
  ASSERT_TRUE(near);
  const AtlasCoords was = hw.ground->cell_atlas(*near);
  ASSERT_TRUE(world(c1)->breaking._try_break_at_world(world(c1)->ground->cell_to_world(*near)));
  h.frames(5);
  for (Instance* i : {&host, &c1}) {
    SCOPED_TRACE(i->tag);
    EXPECT_TRUE(broken_on(*i, *near)) << was.x << "," << was.y;
  }

  // Out of reach, or a cell that is cave wall or empty now: ignored, nothing recorded.
  const std::optional<Cell> far = breakable_at(hw, pc, 3);
  ASSERT_TRUE(far);
  const AtlasCoords far_ac = hw.ground->cell_atlas(*far);
  std::optional<Cell> empty;
  for (int dy = -2; dy <= 2 && !empty; ++dy)
    for (int dx = -2; dx <= 2 && !empty; ++dx)
      if (const Cell c{pc.x + dx, pc.y + dy}; hw.ground->cell_source(c) < 0 && !hw.terrain.state().removed_cells.contains(c))
        empty = c;
  ASSERT_TRUE(empty);
  const Cell air = *empty;
  // Both records are summed because a break lands in one or the other: cave wall in
  // cell_overrides, an emptied cell in removed_cells.
  const size_t edits_before = hw.terrain.state().cell_overrides.size() + hw.terrain.state().removed_cells.size();
  request_break(c1, *far, world_model::ITEM_VORBLITE_PICKAXE);
  request_break(c1, *near, world_model::ITEM_VORBLITE_PICKAXE);
  request_break(c1, air, world_model::ITEM_NONE);
  h.frames(5);
  EXPECT_EQ(hw.ground->cell_atlas(*far), far_ac);
  EXPECT_EQ(hw.terrain.state().cell_overrides.size() + hw.terrain.state().removed_cells.size(), edits_before);
  EXPECT_FALSE(hw.terrain.state().removed_cells.contains(air));

  // The host edits far above the surface and beside the join point; then a late joiner arrives.
  const Cell sky{pc.x + 5, pc.y - 30};
  hw.edits.broadcast_set_cell(sky, world_model::T_WHITE_CONCRETE);
  h.frames(3);
  EXPECT_EQ(world(c1)->ground->cell_atlas(sky), world_model::T_WHITE_CONCRETE);
  // Cleared before the join, so the trace searched below starts with what the host sends for it.
  host.net().clear_trace();
  Instance& c2 = join(h, "c2");
  // Waits for chunk {0, 0} to exist on the joiner, since edits come with a chunk's diff; the
  // frames after it leave time for the diff to be applied.
  ASSERT_TRUE(h.run_until([&] { return has_players(c2, 3) && world(c2)->terrain.state().chunks.contains({0, 0}); }));
  h.frames(10);
  EXPECT_TRUE(broken_on(c2, *near));
  EXPECT_EQ(world(c2)->ground->cell_atlas(sky), world_model::T_WHITE_CONCRETE);
  EXPECT_EQ(world(c2)->terrain.state().cell_overrides.at(sky), world_model::T_WHITE_CONCRETE);
  bool diff_sent = false;
  // Matching tiles alone would not show how they arrived; an outgoing diff addressed to this
  // joiner does.
  for (const auto& e : host.net().trace())
    if (e.dir == eng::RpcTraceEntry::Dir::Out && e.op == "cli_apply_chunk_diff" && e.peer == c2.net().unique_id())
      diff_sent = true;
  EXPECT_TRUE(diff_sent);
  const eng::RpcEntry* e = host.net().registry().find(hw, "cli_apply_chunk_diff");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->spec.transfer, eng::Transfer::Reliable);
}

TEST(TileEdits, TileChangesFromAClientChangeNothingElsewhere) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  Instance& c2 = join(h, "c2");
  ASSERT_TRUE(h.run_until([&] { return has_players(c1, 3) && has_players(c2, 3); }));
  const Cell c{10, -20};
  // The client sends the messages that normally carry the host's decisions. The single edit and
  // the diff name the same cell, so either one getting through would show on the host or on c2.
  c1.net().rpc(*world(c1), "cli_set_cell", c, world_model::SRC, world_model::T_STONE);
  c1.net().rpc(*world(c1), "cli_apply_chunk_diff", eng::Vec2i{0, 0}, std::vector<eng::Vec2i>{c},
               std::vector<eng::Vec2i>{world_model::T_STONE}, std::vector<eng::Vec2i>{});
  h.frames(5);
  for (Instance* i : {&host, &c2}) {
    SCOPED_TRACE(i->tag);
    EXPECT_LT(world(*i)->ground->cell_source(c), 0);
    EXPECT_FALSE(world(*i)->terrain.state().cell_overrides.contains(c));
  }
}

TEST(TileEdits, ADiffPaintsOnlyUnrecordedCellsRecordsAllAndUsesTheCommonLength) {
  Harness h(opts());
  Instance& host = host_world(h);
  h.frames(2);
  game::World& w = *world(host);
  const Cell known{3, -10}, fresh{4, -10}, gone{5, 50}, extra{6, -10};
  w.edits.cli_set_cell(known, world_model::SRC, world_model::T_LOG);
  // Painting the layer directly leaves the record at T_LOG, so the layer and the record now differ
  // and the diff's effect on each can be told apart.
  w.ground->set_cell(known, world_model::SRC, world_model::T_STONE);  // what this peer shows stays
  // Three cells but two tiles: known and fresh are paired with a window, and extra, at index 2,
  // has no partner and is dropped.
  w.edits.cli_apply_chunk_diff({0, 0}, {known, fresh, extra}, {world_model::T_WINDOW, world_model::T_WINDOW},
                               {gone});
  EXPECT_EQ(w.ground->cell_atlas(known), world_model::T_STONE);
  EXPECT_EQ(w.terrain.state().cell_overrides.at(known), world_model::T_WINDOW);
  EXPECT_EQ(w.ground->cell_atlas(fresh), world_model::T_WINDOW);
  EXPECT_FALSE(w.terrain.state().cell_overrides.contains(extra));
  EXPECT_LT(w.ground->cell_source(gone), 0);
  EXPECT_TRUE(w.terrain.state().removed_cells.contains(gone));

  // The host's diff of a chunk holds only that chunk's columns, every row.
  const auto d = game::interaction::chunk_diff_of(w.terrain.state(), {0, 0});
  EXPECT_EQ(d.cells.size(), d.acs.size());
  // The two are known and fresh.
  EXPECT_EQ(d.cells.size(), 2u);
  EXPECT_EQ(d.removed, (std::vector<Cell>{gone}));
  // Chunks are 64 columns wide, so column 64 is the first of chunk 1 and must not appear in chunk
  // 0's diff. The rows used, from -10 to 50, play no part in the choice.
  w.edits.cli_erase_cell({64, 0});
  EXPECT_TRUE(game::interaction::chunk_diff_of(w.terrain.state(), {0, 0}).removed.size() == 1);
  EXPECT_EQ(game::interaction::chunk_diff_of(w.terrain.state(), {1, 0}).removed, (std::vector<Cell>{Cell{64, 0}}));
}

}  // namespace

namespace {

using namespace hosting_test;
using world_model::Cell;

TEST(TileEdits, ALaterChangeWinsOverAnEarlierDiffAndTheMinersToolIsWornOnItsOwnMachine) {
  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c1, 2); }));
  h.frames(120);
  game::World& hw = *world(host);
  const eng::PeerId id1 = c1.net().unique_id();

  // The diff is built while the cell holds a window and sent before the erase: the erase wins.
  const Cell x{7, -25};
  hw.edits.broadcast_set_cell(x, world_model::T_WINDOW);
  hw.edits.answer_chunk_diff(id1, {0, 0});
  // If the diff were applied after this erase, the window would come back on the client. The
  // checks also require the cell to leave cell_overrides once it is in removed_cells.
  hw.edits.broadcast_erase_cell(x);
  h.frames(5);
  EXPECT_LT(world(c1)->ground->cell_source(x), 0);
  EXPECT_TRUE(world(c1)->terrain.state().removed_cells.contains(x));
  EXPECT_FALSE(world(c1)->terrain.state().cell_overrides.contains(x));

  // A shovel named with a break request wears the shovel the miner holds, on its own machine and nowhere else.
  auto hold_shovel = [](Instance& i) {
    auto* hb = i.tree().first_in_role_as<game::items::Hotbar>("hotbar");
    // Slot 0 is emptied first so the shovel can go there; the slot_id assertion below confirms it
    // for the client.
    hb->slots()[0] = game::items::empty_slot();
    hb->try_add(world_model::ITEM_WOODEN_SHOVEL, 1);
    hb->_set_selected(0, false);
    return hb;
  };
  auto durability = [](game::items::Hotbar* hb) {
    // Gives -1 when the slot's meta has no "dur", which the ASSERT_GT below rules out for the
    // client's shovel.
    return eng::rec::get_int(hb->slots()[0]["meta"], "dur", -1);
  };
  game::items::Hotbar* c1_bar = hold_shovel(c1);
  // The host holds the same kind of shovel, so wear applied on the wrong machine would show in its
  // durability.
  game::items::Hotbar* host_bar = hold_shovel(host);
  ASSERT_EQ(game::items::slot_id(c1_bar->slots()[0]), world_model::ITEM_WOODEN_SHOVEL);
  const int64_t fresh = durability(c1_bar);
  // More than 1 is needed so that one use leaves a shovel with durability to read.
  ASSERT_GT(fresh, 1);
  const Cell pc = hw.ground->world_to_cell(hs(host).players.get(id1)->global_position());
  // Two rows straight down is within reach, and setting the cell to stone fixes the expected
  // result: cave wall.
  const Cell target{pc.x, pc.y + 2};
  hw.edits.broadcast_set_cell(target, world_model::T_STONE);
  h.frames(3);
  c1.net().call_host(*world(c1), "srv_request_break", target, world_model::ITEM_WOODEN_SHOVEL);
  h.frames(5);
  EXPECT_EQ(world(c1)->ground->cell_atlas(target), world_model::T_CAVESTONE);
  EXPECT_EQ(durability(c1_bar), fresh - 1);
  EXPECT_EQ(durability(host_bar), fresh) << "the host's own shovel is not worn";

  // A dead player breaks nothing.
  const Cell beside{pc.x + 1, pc.y + 2};
  hw.edits.broadcast_set_cell(beside, world_model::T_LOG);
  h.frames(3);
  auto* copy = dynamic_cast<game::Player*>(hs(host).players.get(id1));
  ASSERT_TRUE(copy);
  // Set on the host's copy of the player, because the request is judged there.
  copy->set_condition(game::Condition::DEAD);
  c1.net().call_host(*world(c1), "srv_request_break", beside, world_model::ITEM_NONE);
  h.frames(5);
  EXPECT_EQ(hw.ground->cell_atlas(beside), world_model::T_LOG);
}

}  // namespace
