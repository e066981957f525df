// Placing blocks and the per-frame loop in running worlds: a host and two joiners over loopback, build mode
// through its key, the payment when the tile lands, refusals that cost nothing, and the biome told to the sky.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/audio/null_audio.hpp"
#include "engine/input/keys.hpp"
#include "engine/core/record.hpp"
#include "engine/platform/files.hpp"
#include "engine/net/memory_transport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/interaction/interaction_peers.hpp"
#include "game/interaction/world_loop.hpp"
#include "game/items/box_meta.hpp"
#include "game/sky/sky.hpp"
#include "game/world_model/biome_layout.hpp"
#include "game/world_model/items.hpp"

namespace {

using namespace hosting_test;
using namespace interaction_test;
using world_model::Cell;

// An empty cell beside the player standing on a fresh block, set up by the host on every peer.
Cell prepared_cell(ThreeWorlds& t, Instance& i, int side = 1) {
  const Cell c = t.free_cell_beside(i, side);
  game::World& hw = *world(*t.host);
  hw.edits.broadcast_erase_cell(c);
  hw.edits.broadcast_set_cell({c.x, c.y + 1}, world_model::T_MID);
  t.h.frames(3);
  return c;
}

void select_item(Instance& i, int item) {
  auto* hb = hotbar(i);
  for (int s = 0; s < game::items::Hotbar::SLOT_COUNT; ++s)
    if (game::items::slot_id(hb->slots()[size_t(s)]) == item) return hb->_set_selected(s, false);
}

// How many dig sounds (of breaking or placing) this machine played.
size_t dig_sounds(Instance& i) {
  size_t n = 0;
  for (const eng::AudioRecord& r : dynamic_cast<eng::NullAudio&>(i.ctx->audio()).records_of(eng::AudioRecord::Kind::Play))
    n += r.stream.find("_dig") != std::string::npos;
  return n;
}

void hold_for(ThreeWorlds& t, Instance& i, Cell c, int frames) {
  for (int f = 0; f < frames; ++f) {
    hold_on(i, c, true);
    t.h.frame();
  }
  hold_on(i, c, false);
  t.h.frames(3);
}

TEST(PlacingWorld, AClientsHeldPlacementShowsOnEveryPeerAndCostsOneItemWhenItLands) {
  ThreeWorlds t;
  t.spread_out(*t.c1);
  Instance& c1 = *t.c1;
  hotbar(c1)->try_add(world_model::ITEM_DIRT, 3);
  select_item(c1, world_model::ITEM_DIRT);
  const Cell c = prepared_cell(t, c1);
  press_key(c1, eng::keys::B);
  t.h.frame();
  ASSERT_TRUE(world(c1)->loop.build_mode);
  EXPECT_FALSE(world(*t.host)->loop.build_mode);  // per machine

  // Every held frame asks again; the host places once and refuses the rest, and the placer hears it land.
  const size_t heard = dig_sounds(c1);
  hold_for(t, c1, c, 20);
  EXPECT_EQ(dig_sounds(c1), heard + 1);
  const auto dirt = world_model::item_id_to_atlas(world_model::ITEM_DIRT, c.x, c.y, APPEARANCE_SEED);
  for (Instance* i : t.all) EXPECT_EQ(world(*i)->ground->cell_atlas(c), dirt) << i->tag;
  EXPECT_EQ(carried(c1, world_model::ITEM_DIRT), 2);
  EXPECT_TRUE(world(c1)->placing.pending().empty());

  // In build mode the button never mines: the block just placed keeps no progress.
  EXPECT_TRUE(world(c1)->mining.state()._break_progress.empty());
}

TEST(PlacingWorld, ARefusedPlacementCostsNothingAndTheHostPlacesOnlyWhatAnItemPlaces) {
  ThreeWorlds t;
  t.spread_out(*t.c1);
  Instance& c1 = *t.c1;
  hotbar(c1)->try_add(world_model::ITEM_VORBLE_CRYSTAL, 1);
  select_item(c1, world_model::ITEM_VORBLE_CRYSTAL);
  const Cell c = prepared_cell(t, c1);
  press_key(c1, eng::keys::B);
  // A crystal needs stone below: the preview is red and the host refuses.
  EXPECT_FALSE(world(c1)->loop.preview_ok(c));
  hold_for(t, c1, c, 10);
  EXPECT_EQ(world(*t.host)->ground->cell_source(c), -1);
  EXPECT_EQ(carried(c1, world_model::ITEM_VORBLE_CRYSTAL), 1);
  // A later change of that cell by someone else does not pay for the refused request.
  world(*t.host)->edits.broadcast_set_cell(c, world_model::T_STONE);
  t.h.frames(3);
  EXPECT_EQ(carried(c1, world_model::ITEM_VORBLE_CRYSTAL), 1);
  EXPECT_TRUE(world(c1)->placing.pending().empty());

  // The host's own tests: reach, a free cell, and a tile that some item places there.
  game::World& hw = *world(*t.host);
  const eng::PeerId c1_id = c1.net().unique_id();
  const Cell above{c.x, c.y - 1};
  hw.edits.broadcast_erase_cell(above);
  t.h.frames(2);
  EXPECT_FALSE(hw.placing._server_place_cell(above, {9, 9}, c1_id));
  EXPECT_FALSE(hw.placing._server_place_cell(above, world_model::T_CAVESTONE, c1_id));
  EXPECT_FALSE(hw.placing._server_place_cell(c, world_model::T_LOG, c1_id));  // occupied
  EXPECT_FALSE(hw.placing._server_place_cell({above.x + 3, above.y}, world_model::T_LOG, c1_id));  // out of reach
  EXPECT_FALSE(hw.placing._server_place_cell(above, world_model::T_LOG, 999999));  // no player
  EXPECT_TRUE(hw.placing._server_place_cell(above, world_model::T_LOG, c1_id));
}

TEST(PlacingWorld, TheHostPaysAtOnceAndTheBuildToggleClearsMiningProgress) {
  ThreeWorlds t;
  t.spread_out(*t.host);
  Instance& host = *t.host;
  hotbar(host)->try_add(world_model::ITEM_STONE, 2);
  select_item(host, world_model::ITEM_STONE);
  const Cell c = prepared_cell(t, host, -1);
  game::World& hw = *world(host);
  hw.loop.build_mode = true;
  hw.placing._request_place_at_cell(c);
  EXPECT_EQ(hw.ground->cell_atlas(c), world_model::T_STONE);
  EXPECT_EQ(carried(host, world_model::ITEM_STONE), 1);

  // Mining progress vanishes when build mode turns on; a key repeat does not flip it back.
  hw.loop.build_mode = false;
  hw.mining.state()._break_progress[c] = 0.5;
  press_key(host, eng::keys::B);
  t.h.frame();
  EXPECT_TRUE(hw.loop.build_mode);
  EXPECT_TRUE(hw.mining.state()._break_progress.empty());
  press_key(host, eng::keys::B, true);
  t.h.frame();
  EXPECT_TRUE(hw.loop.build_mode);
  // The phones' place button presses the same action.
  eng::InputEvent place;
  place.kind = eng::InputEvent::Kind::Action;
  place.action = "toggle_build";
  place.pressed = true;
  host.ctx->input().inject(place);
  place.pressed = false;
  host.ctx->input().inject(place);
  t.h.frame();
  EXPECT_FALSE(hw.loop.build_mode);
}

// A pole a player places is a placed block: it blocks on every peer. Only the summit set-piece's pole keeps its
// own alternative, on the host that built it and on a joiner that learns it from the chunk's diff and the apex.
TEST(PlacingWorld, APlacedPoleBlocksOnEveryPeerAndOnlyTheSummitsPoleKeepsItsAlternative) {
  ThreeWorlds t;
  t.spread_out(*t.c1);
  Instance& c1 = *t.c1;
  hotbar(c1)->try_add(world_model::ITEM_POLE, 1);
  select_item(c1, world_model::ITEM_POLE);
  const Cell c = prepared_cell(t, c1);
  press_key(c1, eng::keys::B);
  hold_for(t, c1, c, 5);
  for (Instance* i : t.all) {
    const eng::TileLayer& g = *world(*i)->ground;
    ASSERT_EQ(g.cell_atlas(c), world_model::T_POLE) << i->tag;
    EXPECT_EQ(g.cell_alt(c), 0) << i->tag;
    EXPECT_TRUE(g.cell_collides(c)) << i->tag;
  }

  game::World& hw = *world(*t.host);
  build_summit_chunk(hw);
  const Cell apex{int(hw.summit._summit_apex_x), int(hw.summit._summit_apex_y)};
  ASSERT_NE(apex.y, 0);
  hw.hosting._server_dev_tp_coords(c1.net().unique_id(), hw.ground->cell_to_world({apex.x + 3, apex.y - 3}));
  t.h.run_until([&] { return world(c1)->ground->cell_atlas({apex.x, apex.y - 1}) == world_model::T_POLE; }, 240);
  for (Instance* i : {t.host, t.c1}) {
    const eng::TileLayer& g = *world(*i)->ground;
    for (int dy : {1, 2, 40}) {
      const Cell p{apex.x, apex.y - dy};
      ASSERT_EQ(g.cell_atlas(p), world_model::T_POLE) << i->tag << " " << dy;
      EXPECT_EQ(g.cell_alt(p), world_model::ALT_POLE) << i->tag << " " << dy;
      EXPECT_FALSE(g.cell_collides(p)) << i->tag << " " << dy;
    }
  }
}

// A save from before placed poles blocked holds them with the set-piece's alternative (or in the older form
// with none): they load as placed blocks, and only the summit's own pole takes its alternative back.
TEST(PlacingWorld, PolesOfAnOlderSaveLoadAsPlacedBlocksButTheSummitsOwn) {
  Harness h(opts());
  const Cell placed{10, -60}, older{12, -60};
  Cell apex;
  std::string chunk_path;
  {
    Instance& host = host_world(h, "Alpha", true);
    ASSERT_TRUE(h.run_until([&] { return has_players(host, 1); }));
    game::World& w = *world(host);
    build_summit_chunk(w);
    apex = {int(w.summit._summit_apex_x), int(w.summit._summit_apex_y)};
    w.edits.broadcast_set_cell(placed, world_model::T_POLE);
    w.edits.broadcast_set_cell(older, world_model::T_POLE);
    h.frames(2);
    chunk_path = (host.ctx->files().root() / "worlds" / "Alpha" / "chunks" / "c_0.json").string();
    game::leave_to_lobby(*host.ctx);
  }
  // Rewrite the two poles as the older builds saved them.
  std::string text;
  {
    std::ifstream in(chunk_path);
    ASSERT_TRUE(in) << chunk_path;
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto doc = eng::rec::parse(text);
  ASSERT_TRUE(doc && doc->contains("overrides"));
  const auto key = [](Cell c) { return "[" + std::to_string(c.x) + "," + std::to_string(c.y) + "]"; };
  (*doc)["overrides"][key(placed)] = eng::Record{{"ac", eng::Record::array({1, 7})}, {"alt", 14}};
  (*doc)["overrides"][key(older)] = eng::Record::array({1, 7});
  std::ofstream(chunk_path) << eng::rec::dump_compact(*doc);

  Instance& again = h.add_instance("host");
  again.net().create_server(0, 4, "127.0.0.1");
  set_session(again, "Alpha", false);
  game::open_world_screen(*again.ctx);
  ASSERT_TRUE(h.run_until([&] { return has_players(again, 1); }));
  game::World& w = *world(again);
  for (Cell c : {placed, older}) {
    ASSERT_EQ(w.ground->cell_atlas(c), world_model::T_POLE);
    EXPECT_EQ(w.ground->cell_alt(c), 0);
    EXPECT_TRUE(w.ground->cell_collides(c));
  }
  build_summit_chunk(w);
  EXPECT_EQ(w.ground->cell_alt({apex.x, apex.y - 1}), world_model::ALT_POLE);
  EXPECT_EQ(w.ground->cell_alt({apex.x, apex.y - 100}), world_model::ALT_POLE);
}

// Boxes on the host holding this item anywhere in their slots.
int boxes_holding(Instance& host, int item) {
  int n = 0;
  for (const auto& [key, e] : hosting_test::hs(host).records.server_boxes)
    for (const eng::Record& s : e["box"]["slots"]) n += game::items::slot_id(s) == item;
  return n;
}

TEST(PlacingWorld, PlacementsWithinOneRoundTripNeverSpendAUnitTwice) {
  // The last unit of a slot asked for at two cells in one frame; then two units at three cells.
  struct Case {
    const char* name;
    int item;
    int units;
    int cells;
  };
  for (const Case k : {Case{"last dirt", world_model::ITEM_DIRT, 1, 2},
                       Case{"last box", world_model::ITEM_VORBLITE_BOX, 1, 2},
                       Case{"two dirt", world_model::ITEM_DIRT, 2, 3}}) {
    SCOPED_TRACE(k.name);
    ThreeWorlds t;
    t.spread_out(*t.c1);
    Instance& c1 = *t.c1;
    auto* hb = hotbar(c1);
    eng::Record slot{{"id", k.item}, {"count", k.units}};
    if (k.item == world_model::ITEM_VORBLITE_BOX) {
      slot = game::items::ensure_for_slot(slot);
      slot["meta"]["box"]["slots"][2] = {{"id", world_model::ITEM_COAL}, {"count", 7}};
    }
    hb->slots()[0] = slot;
    hb->_set_selected(0, false);
    std::vector<Cell> cells{prepared_cell(t, c1, 1), prepared_cell(t, c1, -1), prepared_cell(t, c1, 2)};
    cells.resize(size_t(k.cells));
    game::World& cw = *world(c1);
    for (Cell c : cells) cw.placing._request_place_at_cell(c);  // one frame: no tile has come back yet
    t.h.frames(10);

    int placed = 0;
    for (Cell c : cells) placed += world(*t.host)->ground->cell_source(c) >= 0;
    EXPECT_EQ(placed, k.units);
    EXPECT_EQ(carried(c1, k.item), 0);
    EXPECT_TRUE(cw.placing.pending().empty());
    if (k.item == world_model::ITEM_VORBLITE_BOX) EXPECT_EQ(boxes_holding(*t.host, world_model::ITEM_COAL), 1);
  }
}

TEST(PlacingWorld, ATileThatLandsLatePaysFromTheSlotItsRequestNamed) {
  auto o = opts();
  o.real_enet = false;
  ThreeWorlds t(o);
  t.spread_out(*t.c1);
  Instance& c1 = *t.c1;
  auto* hb = hotbar(c1);
  hb->slots()[0] = eng::Record{{"id", world_model::ITEM_DIRT}, {"count", 3}};
  hb->slots()[1] = eng::Record{{"id", world_model::ITEM_DIRT}, {"count", 3}};
  hb->_set_selected(0, false);
  const Cell c = prepared_cell(t, c1);
  // Everything the host sends reliably is held for seven seconds, the tile among it.
  const uint16_t host_port = t.h.host_port();
  t.h.memory()->add_rule({[host_port](const eng::MemoryPacket& p) {
                            return p.from_port == host_port && p.channel == eng::Channel::Reliable;
                          },
                          eng::MemoryRule::Action::Delay, 7 * 60, -1});
  world(c1)->placing._request_place_at_cell(c);
  t.h.frames(3);
  t.h.memory()->clear_rules();
  hb->_set_selected(1, false);  // another slot of the same block is selected when the tile lands
  t.h.frames(7 * 60 + 30);

  ASSERT_EQ(world(c1)->ground->cell_source(c), world_model::SRC);
  EXPECT_EQ(game::items::slot_count(hb->slots()[0]), 2);
  EXPECT_EQ(game::items::slot_count(hb->slots()[1]), 3);
  EXPECT_TRUE(world(c1)->placing.pending().empty());
}

TEST(WorldLoop, WalkingIntoTheEvilForestTellsTheSkyOnceAndBackAgain) {
  ThreeWorlds t;
  Instance& c1 = *t.c1;
  game::World& cw = *world(c1);
  int evil_cx = 0;
  for (int cx = 0; cx > -80 && !evil_cx; --cx)
    if (cw.terrain._biome_for_chunk({cx, 0}) == world_model::BIOME_EVIL_FOREST) evil_cx = cx;
  ASSERT_NE(evil_cx, 0);
  auto* sky = c1.tree().first_in_role_as<game::Sky>("daynight");
  ASSERT_TRUE(sky);
  EXPECT_EQ(cw.loop.current_biome, world_model::BIOME_NORMAL);
  const eng::Vec2 home = own(c1)->global_position();
  const double x = (evil_cx * 64 + 32) * double(world_model::CELL_SIZE_PX);
  world(*t.host)->hosting._server_dev_tp_coords(c1.net().unique_id(), {x, home.y - 3000});
  ASSERT_TRUE(t.h.run_until([&] { return cw.loop.current_biome == world_model::BIOME_EVIL_FOREST; }, 120));
  EXPECT_EQ(sky->day_variant(), game::DayVariant::EVIL);
  // The host's own player stays home: its sky is unchanged.
  EXPECT_EQ(t.host->tree().first_in_role_as<game::Sky>("daynight")->day_variant(), game::DayVariant::NORMAL);
  world(*t.host)->hosting._server_dev_tp_coords(c1.net().unique_id(), home + eng::Vec2{0, -200});
  ASSERT_TRUE(t.h.run_until([&] { return cw.loop.current_biome == world_model::BIOME_NORMAL; }, 120));
  EXPECT_EQ(sky->day_variant(), game::DayVariant::NORMAL);
}

TEST(WorldLoop, TheMiningOverlayLightensAsTheBlockNearsBreaking) {
  struct Row {
    double p;
    float fill_alpha;
    std::optional<float> outline_alpha;
  };
  for (const Row& r : {Row{-1, 0.6f, std::nullopt}, Row{0, 0.6f, std::nullopt}, Row{0.5, 0.3f, 0.21f},
                       Row{1, 0.0f, 0.30f}, Row{2, 0.0f, 0.30f}}) {
    const game::interaction::OverlayLook look = game::interaction::mining_overlay_look(r.p);
    EXPECT_NEAR(look.fill.a, r.fill_alpha, 1e-6) << r.p;
    ASSERT_EQ(look.outline.has_value(), r.outline_alpha.has_value()) << r.p;
    if (look.outline) EXPECT_NEAR(look.outline->a, *r.outline_alpha, 1e-6) << r.p;
  }
}

}  // namespace
