// Tool durability: the record a tool slot carries, and wear ordered by the host's break reaching the miner's
// own hotbar, its bar, the break with its sound and signal, and the lighter.
#include "game/items/tool_durability.hpp"

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/item_slot.hpp"
#include "game/items/panel_common.hpp"
#include "game/player/player.hpp"
#include "game/player/player_sounds.hpp"
#include "game/world_model/items.hpp"
#include "game/hosting/world_fixture.hpp"

namespace game::items {
namespace {
namespace wm = world_model;
using eng::Record;

// Checks the durability record first on bare slots, then in running worlds where wear arrives
// through the game's own breaking code. In the two-machine test a miner asks for a break, the host
// changes the tile, and the wear lands in the hotbar of the machine that mined. The last test
// calls the client-side wear functions directly and so needs just a host. Wear acts on the
// selected slot, which is why the tests set the selection before each group of wear calls.
TEST(EnsureMeta, FillsEachMissingKeyAndKeepsPresentOnes) {
  struct Case {
    const char* name;
    Record slot;
    Record meta;
  } cases[] = {
      {"no meta", {{"id", wm::ITEM_WOODEN_SWORD}, {"count", 1}}, {{"max", 60}, {"dur", 60}, {"used", false}}},
      {"max only",
       {{"id", wm::ITEM_IRON_PICKAXE}, {"count", 1}, {"meta", {{"max", 60}}}},
       {{"max", 60}, {"dur", 60}, {"used", false}}},
      {"worn, without max",
       {{"id", wm::ITEM_WOODEN_SWORD}, {"count", 1}, {"meta", {{"dur", 10}, {"used", true}}}},
       {{"dur", 10}, {"used", true}, {"max", 60}}},
      {"meta not a record",
       {{"id", wm::ITEM_LIGHTER}, {"count", 1}, {"meta", 5}},
       {{"max", 64}, {"dur", 64}, {"used", false}}},
  };
  // Taken by reference, because ensure_meta fills in the slot it is given.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ensure_meta(c.slot);
    EXPECT_EQ(c.slot["meta"], c.meta);
  }
  Record stone{{"id", wm::ITEM_STONE}, {"count", 3}};
  EXPECT_EQ(ensure_meta(stone), (Record{{"id", wm::ITEM_STONE}, {"count", 3}})) << "not a tool: unchanged";
  EXPECT_EQ(max_for(wm::ITEM_STONE_SWORD), 132);
  EXPECT_EQ(max_for(wm::ITEM_VORBLITE_SHOVEL), 640);
  // Stone is not a tool, so asking for its maximum gives the general default.
  EXPECT_EQ(max_for(wm::ITEM_STONE), DEFAULT_TOOL_MAX);
}

using namespace hosting_test;

// Searches the tree of the given instance, so host and client each yield their own hotbar.
Hotbar& hotbar_of(Instance& i) { return *i.tree().first_in_role_as<Hotbar>("hotbar"); }

// The colour of the widest durability-bar fill the hotbar draws over slot `idx`, if it draws one.
std::optional<eng::DrawCommand> bar_fill(Hotbar& hb, int idx) {
  eng::DrawList d;
  hb.draw(d);
  const eng::Rect2 cell = hb._slot_rect(idx);
  std::optional<eng::DrawCommand> fill;
  int bars = 0;
  for (const eng::DrawCommand& c : d.commands()) {
    // A bar is recognised by its geometry alone: 5 high, 3 in from the cell's left edge, and
    // starting 8 above its bottom. Changing the bar's layout in the hotbar means changing these
    // numbers too.
    if (c.kind != eng::DrawCommand::Kind::Rect || c.rect.size.y != 5) continue;
    if (c.rect.position.x != cell.position.x + 3 || c.rect.position.y != cell.position.y + cell.size.y - 8) continue;
    if (++bars == 2) fill = c;  // the background first, then the fill
  }
  return fill;
}

// Breaks a stone cell under `miner`'s player through its own mining path, which names the selected item.
void break_stone_below(Harness& h, Instance& host, Instance& miner, int dx) {
  game::World& hw = *world(host);
  game::World& mw = *world(miner);
  eng::Entity2D* p = hs(miner).local_player.get();
  ASSERT_TRUE(p);
  const world_model::Cell pc = hw.ground->world_to_cell(p->global_position());
  // One row below the player and dx columns to the side; the callers use 1 and -1, so the second
  // break has a cell of its own.
  const world_model::Cell target{pc.x + dx, pc.y + 1};
  hw.edits.broadcast_set_cell(target, wm::T_STONE);
  h.frames(4);
  // The miner must see the stone in its own copy of the world before mining it, which is what the
  // four frames above are for.
  ASSERT_EQ(mw.ground->cell_atlas(target), wm::T_STONE);
  mw.breaking._try_break_at_world(mw.ground->cell_to_world(target));
  h.frames(6);
  // Read from the host's world, so it shows that the miner's request arrived there and was
  // accepted.
  EXPECT_EQ(hw.ground->cell_atlas(target), wm::T_CAVESTONE);
}

// The game's sound recipes, which the shipped boot registers.
Harness::Opts with_sounds() {
  Harness::Opts o = opts();
  o.boot = [](eng::Context& ctx) { register_player_sound_assets(ctx.assets().catalog()); };
  return o;
}

TEST(ToolWear, TheHostsBreakWearsTheMinersOwnHotbarShowsItsBarAndBreaksWithItsSoundAndSignal) {
  Harness h(with_sounds());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  // Both machines must know both players, and each its own, before either can mine.
  ASSERT_TRUE(h.run_until([&] {
    return has_players(host, 2) && has_players(c1, 2) && hs(host).local_player.get() && hs(c1).local_player.get();
  }));
  h.frames(90);
  for (Instance* miner : {&host, &c1}) {
    SCOPED_TRACE(miner->tag);
    Hotbar& hb = hotbar_of(*miner);
    Hotbar& other = hotbar_of(miner == &host ? c1 : host);
    // Moves both selections off slot 0, so that selecting it below is a change made once the tool
    // already lies there.
    hb._set_selected(2, false);
    other._set_selected(2, false);
    ASSERT_EQ(hb.try_add(wm::ITEM_WOODEN_PICKAXE, 1), 0);
    const int slot = 0;
    hb._set_selected(slot, false);
    // The other machine holds a selected tool as well, so a wear order delivered to it by mistake
    // would show as 131 of 132.
    ASSERT_EQ(other.try_add(wm::ITEM_STONE_PICKAXE, 1), 0);
    other._set_selected(0, false);
    EXPECT_FALSE(bar_fill(hb, slot)) << "a tool never worn shows no bar";

    std::vector<std::pair<int64_t, int>> broke;
    miner->ctx->singleton<ToolDurability>().tool_broke.connect(
        [&](int64_t id, int at) { broke.emplace_back(id, at); });
    // Cleared so that the durability line checked below must come from this break.
    miner->ctx->log().clear();
    break_stone_below(h, host, *miner, 1);
    EXPECT_EQ(hb.slots()[slot]["meta"], (Record{{"max", 60}, {"dur", 59}, {"used", true}}));
    EXPECT_EQ(other.slots()[0]["meta"], (Record{{"max", 132}, {"dur", 132}, {"used", false}}))
        << "only the miner's machine wears";
    EXPECT_TRUE(miner->ctx->log().contains("[cli] DUR 10: 59/60"));
    const auto fill = bar_fill(hb, slot);
    ASSERT_TRUE(fill);
    // The full bar is the cell's width less 3 on either side, and 59 of 60 units fill that share
    // of it.
    EXPECT_NEAR(fill->rect.size.x, (hb._slot_rect(slot).size.x - 6) * 59.0 / 60.0, 1e-9);
    // The hue falls with the remaining share, from 0.33, green, towards 0, red; at 59/60 it is
    // about 0.3245.
    const eng::Color green = from_hsv(59.0 / 60.0 * 0.33, 0.95, 0.95, 0.95);
    EXPECT_NEAR(fill->color.g, green.g, 1e-6);

    // The last unit breaks it: the slot empties, the break sound plays on the miner's player, the signal fires.
    hb.slots()[slot]["meta"]["dur"] = 1;
    // Durability was just lowered by hand from 59 to 1, which spares 58 breaks; this one takes it
    // to 0.
    break_stone_below(h, host, *miner, -1);
    EXPECT_TRUE(slot_empty(hb.slots()[slot]));
    EXPECT_EQ(broke, (std::vector<std::pair<int64_t, int>>{{wm::ITEM_WOODEN_PICKAXE, slot}}));
    auto* me = dynamic_cast<Player*>(hs(*miner).local_player.get());
    ASSERT_TRUE(me);
    eng::AudioPlayer2D* snd = sound_player(*me, "break");
    ASSERT_TRUE(snd && snd->stream) << "the player carries the tool-break sound";
    EXPECT_EQ(snd->stream_path, TOOL_BREAK_SOUND_PATH);
    // A range is checked because the pitch is not one fixed value.
    EXPECT_GE(snd->pitch, 0.95);
    EXPECT_LE(snd->pitch, 1.05);
    EXPECT_TRUE(snd->is_playing());
    // The miner's slot 0 was emptied by the break; emptying the other one too lets the second
    // pass, with the roles exchanged, find slot 0 free on both machines.
    other.slots()[0] = empty_slot();
  }
}

TEST(ToolWear, TheLighterWearsOnlyWhenSelectedAndAWornOutToolStaysBroken) {
  Harness h(opts());
  Instance& host = host_world(h);
  ASSERT_TRUE(h.run_until([&] { return hs(host).local_player.get() != nullptr; }));
  Hotbar& hb = hotbar_of(host);
  hb.try_add(wm::ITEM_LIGHTER, 1);
  hb.try_add(wm::ITEM_STONE, 5);
  // The items entered in order, lighter in slot 0 and stone in slot 1, so this selects the stone.
  hb._set_selected(1, false);
  world(host)->breaking.cli_consume_lighter_durability();
  EXPECT_EQ(hb.slots()[0]["meta"]["dur"], 64) << "the lighter is not selected";
  EXPECT_FALSE(host.ctx->log().contains("CONSUMED LIGHTER"));
  EXPECT_EQ(hb.slots()[1]["count"], 5) << "a wear order on stone changes nothing";
  hb._set_selected(0, false);
  // 63 uses take the lighter from 64 to 1, one short of breaking; the call after the checks is the
  // 64th.
  for (int i = 0; i < 63; ++i) world(host)->breaking.cli_consume_lighter_durability();
  EXPECT_TRUE(host.ctx->log().contains("CONSUMED LIGHTER"));
  EXPECT_EQ(hb.slots()[0]["meta"], (Record{{"max", 64}, {"dur", 1}, {"used", true}}));
  world(host)->breaking.cli_consume_lighter_durability();
  EXPECT_TRUE(slot_empty(hb.slots()[0])) << "a lighter lights 64 dynamite";
  // A tool with no record yet (entered through add_with_meta with an empty meta) gets one at its first wear.
  hb.add_with_meta(wm::ITEM_IRON_SWORD, 1, Record::object());
  EXPECT_EQ(hb.slots()[0]["meta"], Record::object());
  // Slot 0 is still selected and now holds the sword. One call first creates the record at 251 and
  // then takes the unit off, which leaves 250.
  world(host)->breaking.cli_damage_selected_tool(1);
  EXPECT_EQ(hb.slots()[0]["meta"], (Record{{"max", 251}, {"dur", 250}, {"used", true}}));
  EXPECT_TRUE(host.ctx->log().contains("[cli] DUR 27: 250/251"));
}

}  // namespace
}  // namespace game::items
