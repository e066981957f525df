// The developer console on running worlds: the box and its masked editing, the host's commands, the
// refusals, the build cap, and a joiner's requests acting on the host and on every peer.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/platform/clipboard.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/ui/text_field.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/assembly/input_defaults.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/player/player.hpp"
#include "game/world_model/items.hpp"

namespace {

using namespace hosting_test;
using eng::Vec2;
using game::hosting::DevConsole;
namespace keys = eng::keys;

constexpr const char* BULLET2 = "\xE2\x80\xA2\xE2\x80\xA2";

void key(Instance& i, int32_t code, uint32_t unicode = 0, uint16_t mods = 0, bool echo = false) {
  eng::InputEvent ev;
  ev.kind = eng::InputEvent::Kind::Key;
  ev.keycode = code;
  ev.unicode = unicode;
  ev.mods = mods;
  ev.echo = echo;
  ev.pressed = true;
  i.ctx->input().inject(ev);
  ev.pressed = false;
  ev.echo = false;
  i.ctx->input().inject(ev);
}

void type(Instance& i, std::string_view s) {
  for (char c : s) key(i, c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c, uint32_t(static_cast<unsigned char>(c)));
}

DevConsole& console(Instance& i) { return world(i)->console; }
game::Player* player(Instance& i, eng::PeerId pid) { return dynamic_cast<game::Player*>(hs(i).players.get(pid)); }
double x_of(Instance& i, eng::PeerId pid) {
  eng::Entity2D* p = hs(i).players.get(pid);
  return p ? p->position.x : -1;
}

// A host with its player, the default keys and the password "pw".
Instance& console_host(Harness& h) {
  Instance& host = host_world(h);
  game::install_default_input_map(host.ctx->input());
  h.frames(2);
  console(host).dev_password = "pw";
  return host;
}

int first_block_item() {
  for (int id = 1; id < world_model::ITEM_COUNT; ++id)
    if (world_model::item_def(id)->places_tile) return id;
  return 0;
}

int first_non_block_item() {
  for (int id = 1; id < world_model::ITEM_COUNT; ++id)
    if (!world_model::item_def(id)->places_tile &&
        world_model::item_id_to_atlas(id, 0, 0, 0) == world_model::NO_TILE)
      return id;
  return 0;
}

TEST(DevConsoleBox, OpensHiddenBoxTypesMaskedAndSubmitsOnEnter) {
  Harness h(opts());
  Instance& host = console_host(h);
  eng::TextField* box = console(host).box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->name(), "CommandBox");
  EXPECT_EQ(box->parent()->name(), "HUD");
  EXPECT_FALSE(box->visible);
  EXPECT_EQ(box->placeholder, "Type /<password> <command> <arguments>");

  key(host, keys::T, 't');
  h.frame();
  ASSERT_TRUE(box->visible);
  EXPECT_EQ(console(host).raw_line(), "/");  // the opening key is not typed
  EXPECT_EQ(box->text, "/");
  h.frame();  // the lock lands at the end of the frame
  EXPECT_TRUE(player(host, 1)->is_input_locked());

  type(host, "pw teleport me 500 -300");
  h.frame();
  EXPECT_EQ(console(host).raw_line(), "/pw teleport me 500 -300");
  EXPECT_EQ(box->text, std::string("/") + BULLET2 + " teleport me 500 -300");
  key(host, keys::KP_ENTER);
  h.frames(2);
  EXPECT_FALSE(box->visible);
  EXPECT_EQ(console(host).raw_line(), "");
  EXPECT_EQ(x_of(host, 1), 500);
  EXPECT_FALSE(player(host, 1)->is_input_locked());

  // A failed line reopens the box empty, without "/", with the error as its hint.
  key(host, keys::SLASH, '/');
  type(host, "nope cpos me");
  key(host, keys::ENTER);
  h.frame();
  EXPECT_TRUE(box->visible);
  EXPECT_EQ(box->text, "");
  EXPECT_EQ(console(host).raw_line(), "");
  EXPECT_EQ(box->placeholder, "Invalid developer password.");
  key(host, keys::ESCAPE);
  h.frame();
  EXPECT_FALSE(box->visible);
}

TEST(DevConsoleBox, EditsActOnTheRawLineAtMaskedPositions) {
  Harness h(opts());
  Instance& host = console_host(h);
  eng::TextField* box = console(host).box();
  eng::MemoryClipboard clip;
  clip.set("q\tr");
  box->clipboard = &clip;
  console(host).open_command_box(true);
  type(host, "abcd x");
  h.frame();
  ASSERT_EQ(console(host).raw_line(), "/abcd x");

  // Selecting masked characters 2 and 3 and typing replaces exactly "bc".
  box->select(2, 4);
  type(host, "Z");
  h.frame();
  EXPECT_EQ(console(host).raw_line(), "/aZd x");
  EXPECT_EQ(box->caret(), 3);
  EXPECT_EQ(box->text, std::string("/") + "\xE2\x80\xA2" + BULLET2 + " x");

  // Backspace at 0 and Delete at the end change nothing; a held key types once.
  box->set_caret(0);
  key(host, keys::BACKSPACE);
  h.frame();
  box->set_caret(box->length());
  key(host, keys::DELETE);
  key(host, 'k', 'k');
  key(host, 'k', 'k', 0, true);
  h.frame();
  EXPECT_EQ(console(host).raw_line(), "/aZd xk");

  // Ctrl+X deletes and leaves the clipboard alone; Ctrl+V pastes it on one line.
  box->select(1, 4);
  key(host, keys::X, 'x', keys::MOD_CTRL);
  h.frame();
  EXPECT_EQ(console(host).raw_line(), "/ xk");
  EXPECT_EQ(clip.get(), "q\tr");
  box->set_caret(1);
  key(host, keys::V, 'v', keys::MOD_CTRL);
  h.frame();
  EXPECT_EQ(console(host).raw_line(), "/q r xk");
  EXPECT_EQ(box->caret(), 4);

  // Ctrl+C copies what the box shows: the password stays masked.
  box->select(0, 4);
  key(host, keys::C, 'c', keys::MOD_CTRL);
  h.frame();
  EXPECT_EQ(clip.get(), "/" + std::string("\xE2\x80\xA2") + " r");

  // Moving the caret is the box's own business and never changes the line.
  key(host, keys::LEFT);
  key(host, keys::HOME);
  h.frame();
  EXPECT_EQ(console(host).raw_line(), "/q r xk");
  EXPECT_EQ(box->caret(), 0);
}

int64_t in_hotbar(Instance& i, int item);
int64_t in_inventory(Instance& i, int item);

TEST(DevConsoleHost, CommandsTypedOnTheHostActAtOnce) {
  Harness h(opts());
  Instance& host = console_host(h);
  DevConsole& con = console(host);
  game::Player* me = player(host, 1);
  ASSERT_TRUE(me && me->cam);
  const int stone = world_model::ITEM_STONE;
  auto stone_held = [&] { return in_hotbar(host, stone) + in_inventory(host, stone); };
  const int64_t stone_before = stone_held();

  struct Case {
    const char* line;
    bool ok;
    std::string hint;  // empty: unchanged
  };
  const Case cases[] = {
      {"/pw infjump me yes", true, ""},
      {"/pw teleport 7 1 2", false, "Unknown player (target): 7"},
      {"/pw teleport me at p9", false, "Unknown player (destination): p9"},
      {"/pw give 9 1 1", false, "Unknown player: 9"},
      {"/pw maxfall #5 1", false, "Unknown player: #5"},
      {"/pw cpos 42", false, "Unknown or missing player: 42"},
      {"/pw build 1 2 2 at nobody", false, "Unknown player: nobody"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    con._show_cmd_info("before");
    EXPECT_EQ(con._handle_dev_command(c.line), c.ok);
    EXPECT_EQ(con.box()->placeholder, c.hint.empty() ? "before" : c.hint);
  }
  EXPECT_TRUE(me->allow_infinite_jump);
  con._handle_dev_command("/pw infjump me maybe");
  EXPECT_FALSE(me->allow_infinite_jump);

  con._handle_dev_command("pw maxfall 1 abc");  // without "/" the line works the same
  EXPECT_EQ(me->MAXIMUM_BLOCK_FALL, 0);
  con._handle_dev_command("/pw maxfall p1 1000");
  EXPECT_EQ(me->MAXIMUM_BLOCK_FALL, 999);
  con._handle_dev_command("/pw cameramag 1 abc");
  EXPECT_EQ(me->cam->zoom, (Vec2{1.0, 1.0}));
  con._handle_dev_command("/pw cameramag #1 9");
  EXPECT_EQ(me->cam->zoom, (Vec2{5.0, 5.0}));

  con._handle_dev_command("/pw give me 3 0");
  con._handle_dev_command("/pw give 1 3 1000");
  // Ids outside the item table never reach the hotbar.
  for (const char* line : {"/pw give me 999 1", "/pw give me -5 1", "/pw give me 0 1"}) con._handle_dev_command(line);
  EXPECT_EQ(stone_held(), stone_before + 1 + 999) << "a count of 0 gives one, of 1000 gives 999";

  me->position = {333, 2000};
  host.ctx->log().clear();
  ASSERT_TRUE(con._handle_dev_command("/pw cpos me"));
  EXPECT_EQ(con.box()->placeholder, "Player 1 is at (333.0, 2000.0)");
  EXPECT_TRUE(host.ctx->log().contains("Player me position: (333, 2000)"));
  EXPECT_FALSE(host.ctx->log().contains("pw"));
}

TEST(DevConsoleHost, BuildsFillTheRectangleFromItsAnchorWithinTheCap) {
  Harness h(opts());
  Instance& host = console_host(h);
  DevConsole& con = console(host);
  game::World& w = *world(host);
  const int block = first_block_item(), other = first_non_block_item();
  ASSERT_GT(block, 0);
  ASSERT_GT(other, 0);
  auto overridden = [&](eng::Vec2i c) { return w.terrain.state().cell_overrides.contains(c); };
  const std::string b = std::to_string(block);

  // "build 3 2 2 10 x": the cell holding (10, 0) is the top-left corner.
  ASSERT_TRUE(con._handle_dev_command("/pw build " + b + " 2 2 10 x"));
  for (eng::Vec2i c : {eng::Vec2i{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    ASSERT_TRUE(overridden(c));
    EXPECT_EQ(w.ground->cell_atlas(c), w.terrain.state().cell_overrides.at(c));
    EXPECT_EQ(w.ground->cell_atlas(c), w.terrain.item_id_to_atlas(block, c.x, c.y));
  }
  EXPECT_FALSE(overridden({2, 0}));
  EXPECT_FALSE(overridden({0, 2}));

  // At a player: the rectangle's bottom-left cell is the player's own cell.
  const double cell_px = world_model::CELL_SIZE_PX;
  player(host, 1)->position = {cell_px * 40 + 3, cell_px * -30 + 3};
  ASSERT_EQ(world_model::world_to_cell(player(host, 1)->position), (eng::Vec2i{40, -30}));
  ASSERT_TRUE(con._handle_dev_command("/pw build " + b + " 1 3 at me"));
  for (int y : {-32, -31, -30}) EXPECT_TRUE(overridden({40, y})) << y;
  EXPECT_FALSE(overridden({40, -29}));
  EXPECT_FALSE(overridden({40, -33}));
  EXPECT_FALSE(overridden({41, -30}));

  // An item without a tile builds nothing; so does a rectangle over the cap, typed or requested.
  const size_t before = w.terrain.state().cell_overrides.size();
  EXPECT_TRUE(con._handle_dev_command("/pw build " + std::to_string(other) + " 3 3 -90000 -90000"));
  EXPECT_FALSE(con._handle_dev_command("/pw build " + b + " 65 64 -90000 -90000"));
  EXPECT_EQ(con.box()->placeholder,
            "Usage: /<pw> build <item_id> <w> <h> <x> <y>  OR  /<pw> build <item_id> <w> <h> at <player_id>");
  con.srv_dev_build_coords("pw", block, 100000, 100000, -90000, -90000);
  con.srv_dev_build_coords("pw", block, 4097, 1, -90000, -90000);
  con.srv_dev_build_at("pw", block, 1, 5000, "me");
  EXPECT_EQ(w.terrain.state().cell_overrides.size(), before);
  con.srv_dev_build_coords("pw", block, 64, 64, -90000, -90000);
  EXPECT_EQ(w.terrain.state().cell_overrides.size(), before + 4096);
}

TEST(DevConsoleHost, WithoutAPasswordEverythingIsRefused) {
  Harness h(opts());
  Instance& host = console_host(h);
  DevConsole& con = console(host);
  con.dev_password.clear();
  game::Player* me = player(host, 1);
  me->position = {260, 2000};
  for (const char* line : {"/ cpos me", "/pw cpos me", "/pw teleport me 5 5", "/pw infjump me yes"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(con._handle_dev_command(line));
    EXPECT_EQ(con.box()->placeholder, "Invalid developer password.");
  }
  con.srv_dev_tp_coords("", "me", 5, 5);
  con.srv_dev_set_infinitejumping("", "me", "yes");
  con.srv_dev_build_coords("", first_block_item(), 2, 2, 0, -1600);
  EXPECT_EQ(me->position.x, 260);
  EXPECT_FALSE(me->allow_infinite_jump);
  EXPECT_FALSE(world(host)->terrain.state().cell_overrides.contains(world_model::world_to_cell({0, -1600})));
}

// How many of an item the machine's hotbar holds.
int64_t in_hotbar(Instance& i, int item) {
  auto* hb = i.tree().first_in_role_as<game::items::Hotbar>("hotbar");
  if (!hb) return -1;
  int64_t n = 0;
  for (const auto& s : hb->slots())
    if (game::items::slot_id(s) == item) n += game::items::slot_count(s);
  return n;
}

// How many of an item the machine's inventory holds.
int64_t in_inventory(Instance& i, int item) {
  auto* inv = i.tree().first_in_role_as<game::items::InventoryMenu>("inventory");
  if (!inv) return -1;
  int64_t n = 0;
  for (const auto& s : inv->slots())
    if (game::items::slot_id(s) == item) n += game::items::slot_count(s);
  return n;
}

TEST(DevConsoleGive, TheItemsGoIntoTheTakersHotbarThenInventoryAndTheHintSaysWhatFoundNoRoom) {
  Harness h(opts());
  Instance& host = console_host(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c1, 2); }));
  h.frames(10);
  console(c1).dev_password = "pw";
  const int stone = world_model::ITEM_STONE, pick = world_model::ITEM_WOODEN_PICKAXE;

  // On the host, for the host.
  ASSERT_TRUE(console(host)._handle_dev_command("/pw give me 3 5"));
  EXPECT_EQ(in_hotbar(host, stone), 5);
  // Typed on the joiner: its own hotbar, by way of the host.
  ASSERT_TRUE(console(c1)._handle_dev_command("/pw give me 10 2"));
  h.frames(5);
  EXPECT_EQ(in_hotbar(c1, pick), 2) << "a tool takes a slot of its own per unit";
  EXPECT_EQ(in_hotbar(host, pick), 0);

  // More than the hotbar holds: the inventory takes the rest, and once both are full the rest lies at the
  // joiner's feet, as the host's records.
  console(c1)._show_cmd_info("before");
  console(host)._show_cmd_info("before");
  ASSERT_TRUE(console(c1)._handle_dev_command("/pw give me 3 999"));
  h.frames(5);
  EXPECT_EQ(in_hotbar(c1, stone), 5 * 64);
  EXPECT_EQ(in_inventory(c1, stone), 999 - 5 * 64);
  EXPECT_EQ(console(c1).box()->placeholder, "before") << "everything found room";
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(console(c1)._handle_dev_command("/pw give me 3 999"));
    h.frames(5);
  }
  EXPECT_EQ(in_inventory(c1, stone), 32 * 64);
  size_t lying = 0;
  for (const auto& [id, r] : world(host)->pickups.server_pickups()) lying += r.item_id == stone;
  EXPECT_EQ(lying, size_t(3 * 999 - 5 * 64 - 32 * 64));
  EXPECT_EQ(console(c1).box()->placeholder, "before");
  EXPECT_EQ(console(host).box()->placeholder, "before");
  // Full containers take nothing: every cake is dropped, none within 28 px of another (the host's seeded
  // cakes lie about as well).
  const auto cakes_lying = [&] {
    size_t n = 0;
    for (const auto& [id, r] : world(host)->pickups.server_pickups()) n += r.item_id == world_model::ITEM_CAKE;
    return n;
  };
  const size_t seeded = cakes_lying();
  ASSERT_TRUE(console(c1)._handle_dev_command("/pw give me 4 3"));
  h.frames(5);
  EXPECT_EQ(in_hotbar(c1, world_model::ITEM_CAKE), 0);
  EXPECT_EQ(cakes_lying(), seeded + 3);
  // An id the catalogue does not know: the typing machine says so in its own box and asks the host nothing.
  for (Instance* i : {&host, &c1}) {
    EXPECT_FALSE(console(*i)._handle_dev_command("/pw give me 500 2")) << i->tag;
    EXPECT_EQ(console(*i).box()->placeholder, "Unknown item: 500") << i->tag;
  }
  h.frames(5);
  EXPECT_EQ(console(host).box()->placeholder, "Unknown item: 500") << "the host's own line, no request's";
  // The host sent no more than a player could ask for: a forged give of an unknown item changes nothing.
  EXPECT_EQ(world(c1)->cli_give_item(999, 5), 0);
  EXPECT_EQ(world(c1)->cli_give_item(0, 5), 0);
}

TEST(DevConsoleJoin, AJoinersRequestTeleportsOnTheHostAndEveryPeer) {
  Harness h(opts());
  Instance& host = console_host(h);
  Instance& c1 = join(h, "c1");
  Instance& c2 = join(h, "c2");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 3) && has_players(c1, 3) && has_players(c2, 3); }));
  h.frames(30);
  for (Instance* i : {&c1, &c2}) {
    game::install_default_input_map(i->ctx->input());
    console(*i).dev_password = "pw";
  }
  const eng::PeerId id1 = c1.net().unique_id(), id2 = c2.net().unique_id();
  for (const char* op : {"srv_dev_tp_coords", "srv_dev_give_token", "srv_dev_build_coords", "rpc_force_position"}) {
    const eng::RpcEntry* e = host.net().registry().find(*world(host), op);
    ASSERT_TRUE(e) << op;
    EXPECT_EQ(e->spec.transfer, eng::Transfer::Unreliable) << op;
    EXPECT_FALSE(e->spec.call_local) << op;
  }

  // Typed on c1 through its box: player number 3 (c2) to (777, 100).
  key(c1, keys::SLASH, '/');
  type(c1, "pw teleport #3 777 100");
  key(c1, keys::ENTER);
  h.frames(20);
  EXPECT_FALSE(console(c1).box_shown());
  for (Instance* i : {&host, &c1, &c2}) EXPECT_EQ(x_of(*i, id2), 777) << i->tag;

  // "me" is the request's sender: c2 goes to the host's player.
  const double host_x = x_of(host, 1);
  EXPECT_TRUE(console(c2)._handle_dev_command("/pw teleport me at 1"));
  h.frames(20);
  for (Instance* i : {&host, &c1, &c2}) EXPECT_EQ(x_of(*i, id2), host_x) << i->tag;

  // A give naming "me" on a joiner resolves to that joiner.
  const int stone = world_model::ITEM_STONE;
  const int64_t host_stone = in_hotbar(host, stone), c2_stone = in_hotbar(c2, stone), c1_stone = in_hotbar(c1, stone);
  console(c1)._handle_dev_command("/pw give me 3 2");
  h.frames(3);
  EXPECT_EQ(in_hotbar(c1, stone), c1_stone + 2);
  EXPECT_EQ(in_hotbar(host, stone), host_stone);
  EXPECT_EQ(in_hotbar(c2, stone), c2_stone);

  // The host's settings reach the owner's own copy.
  console(c1)._handle_dev_command("/pw infjump 2 on");
  console(c1)._handle_dev_command("/pw maxfall 2 12");
  h.frames(3);
  EXPECT_TRUE(player(host, id1)->allow_infinite_jump);
  EXPECT_TRUE(player(c1, id1)->allow_infinite_jump);
  EXPECT_EQ(player(c1, id1)->MAXIMUM_BLOCK_FALL, 12);

  // Wrong passwords are ignored; after five of them that peer, and its address, are not heard for a while.
  console(c1).dev_password = "guess";
  for (int n = 0; n < game::hosting::DEV_MAX_FAILED_REQUESTS; ++n)
    EXPECT_TRUE(console(c1)._handle_dev_command("/guess teleport 2 10 100"));  // sent, the host decides
  h.frames(20);
  EXPECT_NE(x_of(host, id1), 10);
  console(c1).dev_password = "pw";
  console(c1)._handle_dev_command("/pw teleport 2 10 100");
  h.frames(20);
  EXPECT_NE(x_of(host, id1), 10);
  // c2 connects from the same address (loopback), so it waits out the lockout too.
  console(c2)._handle_dev_command("/pw teleport 2 10 100");
  h.frames(20);
  EXPECT_NE(x_of(host, id1), 10);
  // The lockout expires.
  h.clock().advance(game::hosting::DEV_LOCKOUT_FIRST_SEC);
  h.frames(2);
  console(c2)._handle_dev_command("/pw teleport 2 10 100");
  h.frames(20);
  for (Instance* i : {&host, &c1, &c2}) EXPECT_EQ(x_of(*i, id1), 10) << i->tag;
}

}  // namespace
