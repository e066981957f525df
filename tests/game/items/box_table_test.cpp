// Storage boxes shared through the host: several players at one box with lost messages, forged requests, and the
// box's contents through a save and a reload.
#include <gtest/gtest.h>

#include <map>

#include "engine/audio/null_audio.hpp"
#include "engine/core/rng.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/gui_dispatch.hpp"
#include "engine/ui/widget.hpp"
#include "engine/net/memory_transport.hpp"
#include "engine/net/net.hpp"
#include "engine/net/rpc_codec.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/items/box_menu.hpp"
#include "game/items/box_meta.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/items/panel_sounds.hpp"
#include "game/items/station_pins.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/tiles.hpp"
#include "box_fixture.hpp"

namespace {

using namespace box_test;

VorbliteBoxMenu* any_panel(Instance& i) { return panel(i); }

TEST(BoxTable, APlacedBoxOpensEmptyAtRevisionOneForAJoinerAndRefusesOneOutOfReach) {
  BoxWorld b;
  ASSERT_TRUE(b.open(*b.c1));
  VorbliteBoxMenu* p = panel(*b.c1);
  EXPECT_EQ(p->_box_rev, 1);
  EXPECT_EQ(p->box["slots"].size(), 32u);
  for (const Record& s : p->box["slots"]) EXPECT_TRUE(game::items::slot_empty(s));
  // A cell three cells away holds no box for this player: no answer.
  world(*b.c2)->boxes.send_open(b.cell + eng::Vec2i{40, 0});
  b.h.frames(30);
  EXPECT_FALSE(panel(*b.c2) && panel(*b.c2)->is_open());
}

void move_pointer(Instance& i, eng::Vec2 at) {
  eng::InputEvent ev;
  ev.kind = eng::InputEvent::Kind::MouseMotion;
  ev.position = at;
  i.ctx->input().inject(ev);
}

int plays_of(Instance& i, const char* path) {
  int n = 0;
  for (const eng::AudioRecord& r : dynamic_cast<eng::NullAudio&>(i.ctx->audio()).records_of(eng::AudioRecord::Kind::Play))
    if (r.stream == path && r.bus == "SFX" && !r.positional) ++n;
  return n;
}

TEST(BoxPanel, SoundsAsItOpensAndClosesAndThePointerIsAHandOverItsSlotsAndCloseButton) {
  BoxWorld b;
  Instance& c = *b.c1;
  ASSERT_TRUE(b.open(c));
  VorbliteBoxMenu* p = panel(c);
  EXPECT_EQ(plays_of(c, game::items::BOX_OPEN_SOUND_PATH), 1);
  EXPECT_EQ(plays_of(c, game::items::BOX_CLOSE_SOUND_PATH), 0);
  eng::Input& in = c.ctx->input();
  const eng::Rect2 slot = p->_slot_rect(9), close = p->_close_rect();
  struct Case {
    eng::Vec2 at;
    eng::CursorShape shape;
  };
  for (Case k : {Case{slot.position + slot.size * 0.5, eng::CursorShape::PointingHand},
                 Case{slot.position + eng::Vec2{63, 30}, eng::CursorShape::Arrow},  // the gap between two slots
                 Case{close.position + close.size * 0.5, eng::CursorShape::PointingHand},
                 Case{{4, 4}, eng::CursorShape::Arrow}}) {
    move_pointer(c, k.at);
    b.h.frame();
    EXPECT_EQ(in.cursor_shape(), k.shape) << k.at.x << "," << k.at.y;
  }
  // Neither the shown panel nor the pins take what lies outside them: Leave still gets its press.
  auto* leave = dynamic_cast<eng::Widget*>(c.screen()->find("HUD/LeaveButton"));
  ASSERT_NE(leave, nullptr);
  EXPECT_EQ(eng::gui_widget_at(c.tree(), leave->global_position() + leave->size * 0.5), leave);
  // Pressing the close button closes the panel with its sound, and the pointer is an arrow again.
  move_pointer(c, close.position + close.size * 0.5);
  b.h.frame();
  eng::InputEvent press;
  press.kind = eng::InputEvent::Kind::MouseButton;
  press.button = eng::MouseButton::Left;
  press.pressed = true;
  press.position = close.position + close.size * 0.5;
  in.inject(press);
  b.h.frame();
  EXPECT_FALSE(p->is_open());
  EXPECT_EQ(plays_of(c, game::items::BOX_CLOSE_SOUND_PATH), 1);
  EXPECT_EQ(in.cursor_shape(), eng::CursorShape::Arrow);
  // The pins' hand: over the box's pin, and back to the arrow when the box goes from under a still pointer.
  auto* pins = dynamic_cast<game::items::PinsOverlay*>(c.screen()->find("HUD/PinsOverlay"));
  ASSERT_NE(pins, nullptr);
  b.h.frame();
  const auto pin = pins->_pin_rect(game::items::PinKind::Box);
  ASSERT_TRUE(pin);
  move_pointer(c, pin->position + pin->size * 0.5);
  b.h.frame();
  EXPECT_EQ(in.cursor_shape(), eng::CursorShape::PointingHand);
  EXPECT_TRUE(pins->hovered[size_t(game::items::PinKind::Box)]);
  world(b.host)->edits.broadcast_erase_cell(b.cell);
  EXPECT_TRUE(b.h.run_until([&] { return in.cursor_shape() == eng::CursorShape::Arrow; }, 60));
}

TEST(BoxTable, TwoJoinersMovingAtRandomWithLostMessagesEndEqualToTheHostAndLoseNoItem) {
  BoxWorld b;
  Instance* clients[] = {b.c1, b.c2};
  for (Instance* c : clients) {
    hotbar(*c)->try_add(world_model::ITEM_COAL, 100);
    hotbar(*c)->try_add(world_model::ITEM_WOODEN_SWORD, 1);
    inventory(*c)->try_add(world_model::ITEM_RAW_IRON, 40);
    ASSERT_TRUE(b.open(*c));
  }
  std::map<int64_t, int64_t> before;
  for (Instance* c : clients)
    for (auto [id, n] : carried(*c)) before[id] += n;
  // One in four unreliable messages is lost, and some arrive late.
  eng::Rng drops;
  drops.seed(7);
  b.h.memory()->add_rule({[&](const eng::MemoryPacket& pk) {
                            return pk.channel == eng::Channel::Unreliable && drops.randi_range(0, 3) == 0;
                          },
                          eng::MemoryRule::Action::Drop, 0, -1});
  b.h.memory()->add_rule({[&](const eng::MemoryPacket& pk) {
                            return pk.channel == eng::Channel::Unreliable && drops.randi_range(0, 5) == 0;
                          },
                          eng::MemoryRule::Action::Delay, 3, -1});
  eng::Rng rng;
  rng.seed(42);
  for (int step = 0; step < 400; ++step) {
    Instance* c = clients[rng.randi_range(0, 1)];
    VorbliteBoxMenu* p = panel(*c);
    ASSERT_NE(p, nullptr);
    if (!p->is_open()) b.open(*c);
    hotbar(*c)->selected = int(rng.randi_range(0, 6));
    const int idx = int(rng.randi_range(0, 31));
    switch (rng.randi_range(0, 3)) {
      case 0: p->_swap_with_hotbar_from_box(idx); break;
      case 1: p->_quick_move_to_player(idx); break;
      case 2: p->_quick_move_one_to_player(idx); break;
      default: p->_click_slot(idx); break;
    }
    // Two moves inside one round trip now and then.
    if (rng.randi_range(0, 2) != 0) b.h.frame();
  }
  const int lost = b.h.memory()->dropped();
  b.h.memory()->clear_rules();
  EXPECT_GT(lost, 20);
  // The panels catch up with the host by themselves.
  b.h.frames(150);
  std::map<int64_t, int64_t> after;
  for (Instance* c : clients) {
    for (auto [id, n] : carried(*c)) after[id] += n;
    EXPECT_EQ(panel(*c)->box["slots"].get<std::vector<Record>>(), host_slots(b.host, b.cell)) << c->tag;
  }
  std::map<int64_t, int64_t> in_box;
  add_slots(in_box, host_slots(b.host, b.cell));
  EXPECT_FALSE(in_box.empty());
  EXPECT_GT((*world(b.host)->boxes.entry(b.cell))["rev"].get<int64_t>(), 40);
  for (auto [id, n] : in_box) after[id] += n;
  EXPECT_EQ(after, before);
  // Closing commits, and the box goes through a save and a reload with its contents.
  const std::vector<Record> contents = host_slots(b.host, b.cell);
  for (Instance* c : clients) panel(*c)->_commit_and_close();
  b.h.frames(20);
  world(b.host)->hosting.save_world();
  game::WorldRecords r;
  game::WorldSaveLink link;
  ASSERT_TRUE(game::WorldSave::load_world(*b.host.ctx, "BoxWorld", r, link));
  const std::string key = game::items::BoxTable::_cell_key(b.cell);
  bool found = false;
  for (const auto& [k, e] : r.server_boxes)
    if (k == key) {
      found = true;
      std::vector<Record> loaded;
      for (const Record& s : e["box"]["slots"]) loaded.push_back({{"id", game::items::slot_id(s)}, {"count", game::items::slot_count(s)}});
      std::vector<Record> want;
      for (const Record& s : contents) want.push_back({{"id", game::items::slot_id(s)}, {"count", game::items::slot_count(s)}});
      EXPECT_EQ(loaded, want);
    }
  EXPECT_TRUE(found);
}

TEST(BoxTable, ForgedAndOversizedRequestsChangeNothingOnTheHost) {
  BoxWorld b;
  ASSERT_TRUE(b.open(*b.c1));
  const std::vector<Record> was = host_slots(b.host, b.cell);
  game::World* w = world(*b.c1);
  const Record over_cap{{"id", world_model::ITEM_COAL}, {"count", 100}};
  const Record no_item{{"id", 9999}, {"count", 1}};
  const Record sword_stack{{"id", world_model::ITEM_WOODEN_SWORD}, {"count", 5}};
  Record deep = {{"id", world_model::ITEM_VORBLITE_BOX}, {"count", 1}};
  for (int i = 0; i < 8; ++i) {
    Record inner = game::items::ensure_for_slot({{"id", world_model::ITEM_VORBLITE_BOX}, {"count", 1}});
    inner["meta"]["box"]["slots"][0] = deep;
    deep = inner;
  }
  for (const Record& forged : {over_cap, no_item, sword_stack, deep, Record("text")}) {
    b.c1->net().call_host(*w, "srv_box_put", b.cell, 0, forged, int64_t(0));
    b.c1->net().call_host(*w, "srv_box_swap", b.cell, 0, Record::object(), forged, int64_t(0));
  }
  // A commit that names contents of its own, and one with a forged shape.
  Record box = game::items::ensure_for_slot({{"id", world_model::ITEM_VORBLITE_BOX}, {"count", 1}})["meta"]["box"];
  box["slots"][0] = {{"id", world_model::ITEM_VORBLITE}, {"count", 64}};
  box["_rev"] = 1;
  b.c1->net().call_host(*w, "srv_container_commit", b.cell, box);
  b.c1->net().call_host(*w, "srv_container_commit", b.cell, Record::array());
  // Taking from an empty slot or another item, and a huge count.
  b.c1->net().call_host(*w, "srv_box_take", b.cell, 0, int64_t(world_model::ITEM_COAL), int64_t(1) << 40, int64_t(0));
  b.c1->net().call_host(*w, "srv_box_take", b.cell, 99, int64_t(1), int64_t(1), int64_t(0));
  b.h.frames(20);
  EXPECT_EQ(host_slots(b.host, b.cell), was);
  EXPECT_TRUE(carried(*b.c1).empty());
  // A client cannot answer as the host: a return it sends to another peer is refused.
  b.c1->net().rpc(*w, "cli_box_return", b.cell, over_cap, int64_t(0));
  b.h.frames(10);
  EXPECT_TRUE(carried(*b.c2).empty());
  EXPECT_TRUE(carried(b.host).empty());
}

}  // namespace

#include "game/items/crafting_menu.hpp"
#include "game/items/station_pins.hpp"

namespace {

game::items::PinsOverlay* pins(Instance& i) {
  return dynamic_cast<game::items::PinsOverlay*>(i.screen()->find("HUD/PinsOverlay"));
}

TEST(StationPins, TheNearestStationsInReachGetPinsAndABoxPinOpensTheBoxThroughTheHost) {
  BoxWorld b;
  game::World* w = world(*b.c1);
  eng::Entity2D* me = hs(*b.c1).local_player.get();
  const eng::Vec2i at = w->ground->world_to_cell(me->global_position());
  // Two tables at distance one either side (the left one wins), an oven two cells up and left, one out of reach.
  auto& edits = world(b.host)->edits;
  edits.broadcast_set_cell(at + eng::Vec2i{-1, -1}, world_model::T_CRAFT);
  edits.broadcast_set_cell(at + eng::Vec2i{1, -1}, world_model::T_CRAFT);
  edits.broadcast_set_cell(at + eng::Vec2i{-2, -2}, world_model::T_OVEN);
  edits.broadcast_set_cell(at + eng::Vec2i{3, -3}, world_model::T_OVEN);
  b.h.frames(5);
  auto* p = pins(*b.c1);
  ASSERT_NE(p, nullptr);
  p->_scan();
  ASSERT_TRUE(p->targets[0] && p->targets[1] && p->targets[2]);
  EXPECT_EQ(*p->targets[0], at + eng::Vec2i(-1, -1));
  EXPECT_EQ(*p->targets[1], at + eng::Vec2i(-2, -2));
  EXPECT_EQ(*p->targets[2], b.cell);
  // A press below a pin's box (on its tip) opens nothing; one inside opens the crafting panel.
  const eng::Rect2 craft = *p->_pin_rect(game::items::PinKind::Crafting);
  auto* crafting = b.c1->tree().first_in_role_as<game::items::CraftingMenu>("crafting");
  EXPECT_FALSE(p->press_at(craft.position + eng::Vec2{18, 40}) && crafting->is_open());
  EXPECT_TRUE(p->press_at(craft.position + craft.size * 0.5));
  EXPECT_TRUE(crafting->is_open());
  // The box pin asks the host, whose answer opens the box panel.
  crafting->toggle_visible();
  const eng::Rect2 box = *p->_pin_rect(game::items::PinKind::Box);
  EXPECT_TRUE(p->press_at(box.position + box.size * 0.5));
  EXPECT_TRUE(b.h.run_until([&] { return panel(*b.c1)->is_open(); }, 60));
}

}  // namespace

namespace {

TEST(BoxPlacing, APlacedBoxFilesItsContentsAndPaysWithThatBoxEvenAfterASwitchOfSlots) {
  BoxWorld b;
  Instance& c = *b.c2;
  game::World* w = world(c);
  auto* hb = hotbar(c);
  // Two boxes: a full one in slot 0 and an empty one in slot 1.
  Record full = game::items::ensure_for_slot({{"id", world_model::ITEM_VORBLITE_BOX}, {"count", 1}});
  full["meta"]["box"]["slots"][3] = {{"id", world_model::ITEM_COAL}, {"count", 5}};
  hb->slots()[0] = full;
  hb->slots()[1] = game::items::ensure_for_slot({{"id", world_model::ITEM_VORBLITE_BOX}, {"count", 1}});
  hb->selected = 0;
  const eng::Vec2i at = w->ground->world_to_cell(hs(c).local_player.get()->global_position());
  std::optional<eng::Vec2i> target;
  for (int dx = -2; dx <= 2 && !target; ++dx)
    for (int dy = -2; dy <= 2 && !target; ++dy)
      if (w->placing._can_place_at(at + eng::Vec2i{dx, dy})) target = at + eng::Vec2i{dx, dy};
  ASSERT_TRUE(target);
  w->placing._request_place_at_cell(*target);
  hb->selected = 1;  // switched before the tile arrives
  b.h.frames(20);
  ASSERT_NE(world(b.host)->boxes.entry(*target), nullptr);
  const Record& filed = (*world(b.host)->boxes.entry(*target))["box"]["slots"][3];
  EXPECT_EQ(game::items::slot_id(filed), world_model::ITEM_COAL);
  EXPECT_EQ(game::items::slot_count(filed), 5);
  // The full box paid; the empty one is still held.
  EXPECT_TRUE(game::items::slot_empty(hb->slots()[0]));
  EXPECT_EQ(game::items::slot_id(hb->slots()[1]), world_model::ITEM_VORBLITE_BOX);
}

}  // namespace
