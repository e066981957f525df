// The hotbar: adds and removals over its slots, selection by keys and wheel, the console gate, the player file,
// the name hint and the desktop geometry and drawing.
#include "game/items/hotbar.hpp"

#include <gtest/gtest.h>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/label.hpp"
#include "game/session/game_session.hpp"
#include "game/session/player_save.hpp"
#include "game/assembly/input_defaults.hpp"
#include "game/items/item_slot.hpp"
#include "game/world_model/items.hpp"
#include "support/test_support.hpp"

namespace game::items {
namespace {
namespace wm = world_model;
using eng::Record;

// Tests compare whole records with EXPECT_EQ, so the meta must match as well as id and count. The
// default is an empty object, not a missing key.
Record stack(int64_t id, int64_t count, Record meta = Record::object()) {
  return {{"id", id}, {"count", count}, {"meta", meta}};
}

struct Instance {
  // The input map goes in before the hotbar exists, and the closing frame runs the tree once, so
  // each test starts from a hotbar that is already laid out. The hooks capture this, so an
  // Instance must stay where it was built.
  explicit Instance(const std::filesystem::path& root = {}) : ctx(testsupport::headless_options(clock, root)) {
    ctx.log().set_echo(false);
    install_default_input_map(ctx.input());
    hotbar = ctx.tree().root().make_child<Hotbar>();
    hotbar->hooks.reset_local_mine_progress = [this] { ++mine_resets; };
    hotbar->hooks.toggle_spyglass = [this](bool on) { spyglass.push_back(on); };
    ctx.frame(0.016);
  }
  // Sends a press and a release, each followed by its own frame, so one call also moves time on by
  // 0.032 s. Tests that measure fades have to count that in.
  void key(int32_t code, bool echo = false, int32_t scancode = 0) {
    eng::InputEvent ev;
    ev.kind = eng::InputEvent::Kind::Key;
    ev.keycode = code;
    ev.scancode = scancode;
    ev.echo = echo;
    ev.pressed = true;
    ctx.input().inject(ev);
    ctx.frame(0.016);
    ev.pressed = false;
    ctx.input().inject(ev);
    ctx.frame(0.016);
  }
  // One call is one notch: a single pressed event and one frame, with no release to follow.
  void wheel(eng::MouseButton b) {
    eng::InputEvent ev;
    ev.kind = eng::InputEvent::Kind::MouseButton;
    ev.button = b;
    ev.pressed = true;
    ctx.input().inject(ev);
    ctx.frame(0.016);
  }
  // Must stay declared above ctx: members are initialised in declaration order, and the
  // constructor hands this clock to the options that ctx is built from.
  std::shared_ptr<eng::FakeClock> clock = std::make_shared<eng::FakeClock>();
  eng::Context ctx;
  Hotbar* hotbar = nullptr;
  int mine_resets = 0;
  std::vector<bool> spyglass;
};

TEST(Hotbar, AddsFollowTheSlotRulesSqueezeAndAskForASaveOnlyWithAWorldId) {
  Instance i;
  Hotbar& h = *i.hotbar;
  // 70 stone against a cap of 64 fills slot 0 and leaves 6 for slot 1. The result is 0 because
  // nothing was left over.
  EXPECT_EQ(h.add(wm::ITEM_STONE, 70), 0);
  EXPECT_EQ(h.slots()[0], stack(wm::ITEM_STONE, 64));
  EXPECT_EQ(h.slots()[1], stack(wm::ITEM_STONE, 6));
  EXPECT_FALSE(i.ctx.singleton<PlayerSave>().flush_pending()) << "no world id, no save";
  // Slot 1 has just received items, so it starts narrow and tall, while the untouched slot 2 stays
  // at its normal scale. The scale has moved on after 0.05 s and is back to 1 after a further 0.3
  // s.
  EXPECT_EQ(h.squeeze_scale(1), (eng::Vec2{0.48, 1.56}));
  EXPECT_EQ(h.squeeze_scale(2), (eng::Vec2{1, 1}));
  i.ctx.frame(0.05);
  EXPECT_NE(h.squeeze_scale(1), (eng::Vec2{0.48, 1.56}));
  // Slot 0 is already at 64, so this stone joins the 6 in slot 1, the slot whose squeeze is being
  // watched.
  h.try_add(wm::ITEM_STONE, 1);  // a second add during the squeeze restarts it
  EXPECT_EQ(h.squeeze_scale(1), (eng::Vec2{0.48, 1.56}));
  i.ctx.frame(0.3);
  EXPECT_EQ(h.squeeze_scale(1), (eng::Vec2{1, 1}));

  // The earlier adds left no save pending; with an id set, the next add does. The id therefore has
  // to be in place before that add.
  i.ctx.singleton<GameSession>().current_world_id = "w1";
  EXPECT_EQ(h.add_with_meta(wm::ITEM_SPYGLASS, 1, Record{{"k", 1}}), 0);
  EXPECT_EQ(h.slots()[2], stack(wm::ITEM_SPYGLASS, 1, Record{{"k", 1}}));
  EXPECT_TRUE(i.ctx.singleton<PlayerSave>().flush_pending());
  // Slots 0 to 2 are taken by stone and the spyglass. The other four hold one sword each, so 4 of
  // the 9 fit and a request for 5 is refused.
  EXPECT_EQ(h.space_for(wm::ITEM_WOODEN_SWORD, 9), 4);
  EXPECT_FALSE(h.has_space_for(wm::ITEM_WOODEN_SWORD, 5));
  EXPECT_EQ(h._stack_cap_for(wm::ITEM_ZOU), 16);
}

TEST(Hotbar, RemovalsTakeFromTheRightSlotsAndEmptyThem) {
  Instance i;
  Hotbar& h = *i.hotbar;
  h.slots()[0] = stack(wm::ITEM_STICK, 4);
  h.slots()[5] = stack(wm::ITEM_STICK, 9);
  // Slots pay in index order: slot 0 gives its 4 and becomes empty, then slot 5 gives the
  // remaining 6 of its 9 and keeps 3.
  EXPECT_EQ(h.consume_item_id(wm::ITEM_STICK, 10), 10);
  EXPECT_EQ(h.slots()[0], empty_slot());
  EXPECT_EQ(slot_count(h.slots()[5]), 3);

  h.selected = 5;
  EXPECT_EQ(h.get_selected_item_id(), wm::ITEM_STICK);
  // The result is what was really taken: asking for 10 from a stack of 3 yields 3, and asking
  // again on the emptied slot yields 0.
  EXPECT_EQ(h.consume_selected(10), 3);
  EXPECT_EQ(h.get_selected_item_id(), 0);
  EXPECT_EQ(h.consume_selected(), 0);

  // Two indexes just outside the range 0 to 6, then slot 5, which was emptied above, then a count
  // of zero on a filled slot. Each must return an empty Taken and leave the slots alone.
  struct Bad {
    int idx, n;
  } bad[] = {{-1, 1}, {7, 1}, {5, 1}, {2, 0}};
  // Filled so that the zero-count case has something it could wrongly take; the count is checked
  // again after the loop.
  h.slots()[2] = stack(wm::ITEM_DIRT, 2);
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.idx);
    Taken t = h.consume_from_index(b.idx, b.n);
    EXPECT_EQ(t.id, 0);
    EXPECT_EQ(t.count, 0);
  }
  EXPECT_EQ(slot_count(h.slots()[2]), 2);

  // The dirt lies in slot 2 while the empty slot 1 is selected. The exact-id call looks at the
  // selected slot and does not search the others.
  h.selected = 1;
  EXPECT_EQ(h.consume_selected_exact_id(wm::ITEM_DIRT).id, 0) << "the selected slot holds something else";
  h.selected = 2;
  Taken t = h.consume_selected_exact_id(wm::ITEM_DIRT, 5);
  EXPECT_EQ(t.id, wm::ITEM_DIRT);
  EXPECT_EQ(t.count, 2);
}

TEST(Hotbar, ConsumeForPlaceHonoursTheMetaRuleOfTheSelectedSlot) {
  Instance i;
  Hotbar& h = *i.hotbar;
  const Record want{{"max", 60}, {"dur", 5}, {"used", true}};
  // Slots 0 and 4 hold the same item with different wear, so the meta alone decides which of them
  // may pay.
  h.slots()[0] = stack(wm::ITEM_WOODEN_PICKAXE, 1, Record{{"max", 60}, {"dur", 60}, {"used", false}});
  h.slots()[4] = stack(wm::ITEM_WOODEN_PICKAXE, 1, want);
  h.selected = 0;
  // The selected slot holds the right item with the wrong meta, which ends the matter: the call
  // takes nothing, even though slot 4 would match.
  EXPECT_EQ(h.consume_for_place(wm::ITEM_WOODEN_PICKAXE, false, want).id, 0);
  EXPECT_EQ(slot_id(h.slots()[4]), wm::ITEM_WOODEN_PICKAXE);
  h.selected = 1;  // not holding it: the first qualifying slot pays
  // Slot 1 is empty, so the row is searched. Slot 0 is passed over because its dur is 60 instead
  // of 5, and slot 4 pays.
  Taken t = h.consume_for_place(wm::ITEM_WOODEN_PICKAXE, false, want);
  EXPECT_EQ(t.id, wm::ITEM_WOODEN_PICKAXE);
  EXPECT_EQ(t.meta, want);
  EXPECT_EQ(h.slots()[4], empty_slot());
  EXPECT_EQ(slot_id(h.slots()[0]), wm::ITEM_WOODEN_PICKAXE);

  // The stored meta and the wanted meta share no key, yet the dirt is still taken, because its
  // meta is not compared.
  h.slots()[3] = stack(wm::ITEM_DIRT, 5, Record{{"x", 1}});
  EXPECT_EQ(h.consume_for_place(wm::ITEM_DIRT, false, Record{{"y", 2}}).id, wm::ITEM_DIRT) << "no meta rule for dirt";
}

TEST(Hotbar, ClearAllKeepsTheSelectionAndClearsTheInventory) {
  Instance i;
  Hotbar& h = *i.hotbar;
  // The hotbar is given no pointer to this node; it joins the "inventory" role and implements
  // SaveSlots so that clear_all can reach its slots. All 32 start with dirt, which makes any slot
  // that was skipped show up.
  struct Inv final : eng::Node, SaveSlots {
    Inv() : eng::Node("Inventory") { join_role("inventory"); }
    int slot_count() const override { return 32; }
    std::vector<Record>& slots() override { return s; }
    std::vector<Record> s = std::vector<Record>(32, stack(wm::ITEM_DIRT, 3));
  };
  auto* inv = i.ctx.tree().root().make_child<Inv>();
  h.slots()[3] = stack(wm::ITEM_DIRT, 3);
  h.selected = 3;
  h.clear_all();
  EXPECT_EQ(h.selected, 3);
  for (const Record& s : h.slots()) EXPECT_EQ(s, empty_slot());
  for (const Record& s : inv->s) EXPECT_EQ(s, empty_slot());
}

TEST(Hotbar, DigitKeysAndTheWheelSelectWithTheHintAndResetMining) {
  Instance i;
  Hotbar& h = *i.hotbar;
  // Digit n selects index n - 1, so 3 gives 2. The repeated 3 selects the slot that is already
  // selected, which must still count as a mining reset.
  struct Case {
    int32_t key;
    int selected;
  } cases[] = {{eng::keys::NUM_0 + 3, 2}, {eng::keys::NUM_0 + 3, 2}, {eng::keys::NUM_0 + 7, 6}, {eng::keys::NUM_0 + 1, 0}};
  int resets = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    i.key(c.key);
    EXPECT_EQ(h.selected, c.selected);
    EXPECT_EQ(i.mine_resets, ++resets) << "every selection clears the mining progress, the same slot too";
  }
  i.key(eng::keys::NUM_0 + 5, /*echo=*/true);
  EXPECT_EQ(h.selected, 0) << "auto-repeat does nothing";
  // There are seven slots, so digit 8 has no target and the selection stays where it was.
  i.key(eng::keys::NUM_0 + 8);
  EXPECT_EQ(h.selected, 0);

  // The wheel wraps at both ends: up from 0 goes to 6, and down from 6 goes back to 0.
  i.wheel(eng::MouseButton::WheelUp);
  EXPECT_EQ(h.selected, 6);
  i.wheel(eng::MouseButton::WheelDown);
  EXPECT_EQ(h.selected, 0);
  i.wheel(eng::MouseButton::WheelDown);
  EXPECT_EQ(h.selected, 1);

  // An id without an entry in the name table, which makes the hint fall back to "Item" and the
  // number.
  h.slots()[4] = stack(99, 1);
  i.key(eng::keys::NUM_0 + 5);
  EXPECT_EQ(h.hint_text, "Item 99");
  EXPECT_GT(h.hint_alpha(), 0.0);
  // With the two frames inside key(), about 1.03 s have passed after this loop and the hint is
  // still partly visible. Three more frames bring it to about 1.33 s, when the alpha must be
  // exactly 0.
  for (int f = 0; f < 10; ++f) i.ctx.frame(0.1);
  EXPECT_GT(h.hint_alpha(), 0.0) << "1.0 s: still fading out";
  for (int f = 0; f < 3; ++f) i.ctx.frame(0.1);
  EXPECT_EQ(h.hint_alpha(), 0.0) << "faded out and hidden";
  // Changing the slot's contents and pressing the same digit again must refresh the text, although
  // the selected index does not change.
  h.slots()[4] = stack(wm::ITEM_STONE, 1);
  i.key(eng::keys::NUM_0 + 5);
  EXPECT_EQ(h.hint_text, h.name_by_item.at(wm::ITEM_STONE));
  i.key(eng::keys::NUM_0 + 4);
  EXPECT_EQ(h.hint_alpha(), 0.0) << "an empty slot hides the hint";
}

TEST(Hotbar, DigitKeysSelectByThePlaceOnTheKeyboardOrByTheDigitTyped) {
  Instance i;
  Hotbar& h = *i.hotbar;
  // A digit's scancode decides when there is one, whatever character the key types; with scancode
  // 0 the keycode decides. The cases share one hotbar and depend on their order: the last expects
  // 6 because the case before it left the selection there.
  struct Case {
    const char* layout;
    int32_t keycode, scancode;
    int selected;
  } cases[] = {
      {"plain: the fourth key types 4", eng::keys::NUM_0 + 4, eng::keys::scan_digit(4), 3},
      {"shifted digits: the second key types an e-acute", 0xE9, eng::keys::scan_digit(2), 1},
      {"shifted digits: the sixth key types a dash", '-', eng::keys::scan_digit(6), 5},
      {"a keyboard reporting no places", eng::keys::NUM_0 + 7, 0, 6},
      {"the eighth key types 8: no slot", eng::keys::NUM_0 + 8, eng::keys::scan_digit(8), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    i.key(c.keycode, false, c.scancode);
    EXPECT_EQ(h.selected, c.selected);
  }
}

TEST(Hotbar, TheConsoleTextBoxGatesKeysWheelAndDrop) {
  Instance i;
  Hotbar& h = *i.hotbar;
  // The gate goes by a visible node with this name. Hiding the box further down is enough to open
  // it again; the node does not have to leave the tree.
  auto* box = i.ctx.tree().root().make_child<eng::Label>("CommandBox");
  h.slots()[0] = stack(wm::ITEM_DIRT, 5);
  i.key(eng::keys::NUM_0 + 4);
  i.wheel(eng::MouseButton::WheelDown);
  i.key(eng::keys::Q);
  EXPECT_EQ(h.selected, 0);
  EXPECT_EQ(slot_count(h.slots()[0]), 5);
  box->visible = false;
  i.key(eng::keys::NUM_0 + 4);
  EXPECT_EQ(h.selected, 3);
}

TEST(Hotbar, DropWithoutAPlayerKeepsTheItem) {
  Instance i;
  Hotbar& h = *i.hotbar;
  int drops = 0;
  // Counts drop requests. With no player in the tree the key must neither reach this hook nor take
  // from the slot, otherwise the item would be lost.
  h.hooks.request_drop = [&](int64_t, int, eng::Vec2, const Record&) { ++drops; };
  h.slots()[0] = stack(wm::ITEM_DIRT, 5);
  i.key(eng::keys::Q);
  EXPECT_EQ(drops, 0);
  EXPECT_EQ(slot_count(h.slots()[0]), 5);
}

TEST(Hotbar, SpyglassTogglesOnlyWhenTheSelectionCrossesIt) {
  Instance i;
  Hotbar& h = *i.hotbar;
  h.slots()[1] = stack(wm::ITEM_SPYGLASS, 1);
  // Slot 2 is empty, so nothing happens; moving to 1 switches the spyglass on, selecting 1 again
  // does nothing, and moving to 0 switches it off. That leaves exactly one true and one false.
  h._set_selected(2);
  h._set_selected(1);
  h._set_selected(1);
  h._set_selected(0);
  i.ctx.frame(0.016);
  EXPECT_EQ(i.spyglass, (std::vector<bool>{true, false}));
  i.spyglass.clear();
  h._set_selected(1);
  i.ctx.frame(0.016);
  // The selected index stays at 1 here, so the switch-off has to come from the change in the
  // slot's contents.
  h.drop_one();  // the only spyglass leaves the selected slot
  i.ctx.frame(0.016);
  EXPECT_EQ(i.spyglass, (std::vector<bool>{true, false}));
}

TEST(Hotbar, SlotsAndSelectionRoundTripThroughThePlayerFile) {
  testsupport::TempDir dir;
  const Record worn{{"max", 132}, {"dur", 40}, {"used", true}};
  {
    // The first instance lives in its own scope, so it is gone before the second one opens the
    // same directory and the file is all that connects them.
    Instance a(dir.path());
    // The cap of 16 splits the 20 into slots 0 and 1, which puts the sword in slot 2, the slot
    // selected below.
    a.hotbar->add(wm::ITEM_ZOU, 20);
    a.hotbar->add_with_meta(wm::ITEM_STONE_SWORD, 1, worn);
    a.hotbar->_set_selected(2);
    a.ctx.singleton<PlayerSave>().save_now("w1");
  }
  Instance b(dir.path());
  // Leftover contents that the load must replace: a slot that is empty in the file has to end up
  // empty here too.
  b.hotbar->slots()[6] = stack(wm::ITEM_DIRT, 1);
  b.ctx.singleton<PlayerSave>().load_and_apply("w1");
  EXPECT_EQ(b.hotbar->selected, 2);
  EXPECT_EQ(b.hotbar->slots()[0], stack(wm::ITEM_ZOU, 16));
  EXPECT_EQ(b.hotbar->slots()[1], stack(wm::ITEM_ZOU, 4));
  EXPECT_EQ(b.hotbar->slots()[2], stack(wm::ITEM_STONE_SWORD, 1, worn));
  EXPECT_TRUE(slot_empty(b.hotbar->slots()[6]));
}

TEST(HotbarLayout, DesktopRowIsScaledAndCentredOnTheBottomEdge) {
  Instance i;
  Hotbar& h = *i.hotbar;
  // The desktop sizes are 0.8 of the phone's 60 and 8. The row is eight cells, seven slots and the
  // inventory button, so its width is 8 * 48 + 7 * 6.4 = 428.8.
  EXPECT_DOUBLE_EQ(h.slot_size.x, 48);
  EXPECT_DOUBLE_EQ(h.slot_gap, 6.4);
  EXPECT_EQ(h.count_font_size, 13);
  EXPECT_EQ(h.count_outline_size, 3);
  EXPECT_DOUBLE_EQ(h.status_pc_scale, 0.7 * 0.8);
  EXPECT_DOUBLE_EQ(h.size.x, 428.8);
  const eng::Vec2 view = i.ctx.viewport().size().to_vec2();
  EXPECT_DOUBLE_EQ(h.position.x, std::floor((view.x - 428.8) / 2));
  EXPECT_DOUBLE_EQ(h.position.y, view.y - 48);
  EXPECT_EQ(h._index_at_pos(h._slot_rect(7).position + eng::Vec2{1, 1}), 7);
  // An x offset of 51 lies between the end of cell 0 at 48 and the start of cell 1 at 54.4, so it
  // belongs to no cell.
  EXPECT_EQ(h._index_at_pos(h._slot_rect(0).position + eng::Vec2{48 + 3, 5}), std::nullopt) << "the gap";
}

TEST(HotbarLayout, DurabilityBarShowsOnlyForWornTools) {
  Instance i;
  Hotbar& h = *i.hotbar;
  h.slots()[0] = stack(wm::ITEM_WOODEN_SWORD, 1, Record{{"max", 60}, {"dur", 30}, {"used", true}});
  h.slots()[1] = stack(wm::ITEM_WOODEN_SWORD, 1, Record{{"max", 60}, {"dur", 60}, {"used", false}});
  eng::DrawList d;
  h.draw(d);
  std::vector<eng::DrawCommand> bars;
  // The bars are picked out by their height of 5 px, so another rectangle of that height in the
  // row would upset the count below.
  for (const auto& c : d.commands())
    if (c.kind == eng::DrawCommand::Kind::Rect && c.rect.size.y == 5) bars.push_back(c);
  ASSERT_EQ(bars.size(), 2u) << "background and fill of the worn sword only";
  const eng::Rect2 cell = h._slot_rect(0);
  // The background is 48 - 6 = 42 px wide, and 30 of 60 durability fills half of it, 21 px.
  EXPECT_DOUBLE_EQ(bars[0].rect.size.x, cell.size.x - 6);
  EXPECT_DOUBLE_EQ(bars[1].rect.size.x, (cell.size.x - 6) / 2);
  EXPECT_GT(bars[1].color.r, 0.8f);  // hue 0.165: yellow
  EXPECT_GT(bars[1].color.g, 0.8f);
  EXPECT_LT(bars[1].color.b, 0.2f);
}

}  // namespace
}  // namespace game::items

namespace game::items {
namespace {

TEST(HotbarLayout, StatusWidgetsSitOverTheRowAndFollowAResize) {
  Instance i;
  Hotbar& h = *i.hotbar;
  auto tex = std::make_shared<eng::Texture>(eng::Image(10, 10));
  // The sprite is not centred, so the widget's position is its top left corner and the expected
  // places need no half-size correction.
  auto widget = [&](const char* name) {
    auto* g = i.ctx.tree().root().make_child<eng::Entity2D>(name);
    auto* s = g->make_child<eng::Sprite>("Icon", tex);
    s->centered = false;
    s->scale = {2, 2};  // 20 x 20 px before the status scale
    return g;
  };
  eng::Entity2D* health = widget("health");
  eng::Entity2D* hunger = widget("hunger");
  eng::Entity2D* oxygen = widget("oxygen");
  i.ctx.frame(0.016);
  i.ctx.frame(0.016);  // found and scaled, then measured and placed a frame later
  const double k = 0.56, side = 20 * k;
  // Reads the hotbar's position afresh on each call, so the same expectations serve before and
  // after the resize. Slot rectangles are relative to the hotbar, hence the added origin.
  auto check = [&] {
    const eng::Vec2 o = h.position;
    const eng::Rect2 s0 = h._slot_rect(0), inv = h._slot_rect(Hotbar::INV_BTN_INDEX);
    EXPECT_NEAR(health->scale.x, k, 1e-9);
    EXPECT_NEAR(health->position.x, std::round(o.x + s0.position.x), 0.5);
    EXPECT_NEAR(health->position.y, std::round(o.y + s0.position.y - 6 - side - 90 * k), 0.5);
    const double right = o.x + inv.position.x + inv.size.x;
    EXPECT_NEAR(hunger->position.x, std::round(right - side + 12 * k), 0.5);
    EXPECT_NEAR(oxygen->position.x, hunger->position.x, 0.5);
    // Hunger and oxygen form a column: two rows of 11.2 px with 4 px between them, ending 6 px
    // above the button, so the top lies 32.4 px above it.
    const double hunger_top = o.y + inv.position.y - 6 - (side + 4 + side);
    EXPECT_NEAR(hunger->position.y, std::round(hunger_top - 50 * k), 0.5);
    EXPECT_NEAR(oxygen->position.y, std::round(hunger_top + side + 4 - 90 * k), 0.5);
  };
  check();
  i.ctx.viewport().set_size({1000, 600});
  // The row itself moves within this frame; the widgets get one more frame before they are checked
  // against it.
  i.ctx.frame(0.016);
  EXPECT_DOUBLE_EQ(h.position.x, std::floor((1000 - 428.8) / 2));
  EXPECT_DOUBLE_EQ(h.position.y, 600 - 48);
  i.ctx.frame(0.016);
  check();
  // The second pass a frame later measures what the widgets have become since.
  dynamic_cast<eng::Sprite*>(health->find("Icon"))->scale = {3, 3};
  i.ctx.frame(0.016);
  i.ctx.frame(0.016);
  EXPECT_NEAR(health->position.y, std::round(h.position.y + h._slot_rect(0).position.y - 6 - 30 * k - 90 * k), 0.5);
}

}  // namespace
}  // namespace game::items

namespace game::items {
namespace {

TEST(HotbarLayout, OnAPhoneTheCellsKeepTheirSizeAndTheWidgetsStayPut) {
  auto clock = std::make_shared<eng::FakeClock>();
  // Instance builds its context with the default headless options, so this test sets up its own:
  // the platform has to be in the options before the Context is constructed.
  eng::ContextOptions opts = testsupport::headless_options(clock);
  eng::PlatformInfo phone;
  phone.tag_desktop = false;
  phone.tag_mobile = true;
  phone.touchscreen = true;
  opts.platform = phone;
  eng::Context ctx(opts);
  ctx.log().set_echo(false);
  auto* health = ctx.tree().root().make_child<eng::Entity2D>("health");
  ctx.tree().root().make_child<eng::Entity2D>("hunger");
  ctx.tree().root().make_child<eng::Entity2D>("oxygen");
  // An arbitrary place set before the hotbar starts, so any layout pass over the widgets would
  // show as a change.
  health->position = {30, 78};
  auto* h = ctx.tree().root().make_child<Hotbar>();
  ctx.frame(0.016);
  EXPECT_DOUBLE_EQ(h->slot_size.x, 60);
  EXPECT_DOUBLE_EQ(h->slot_gap, 8);
  EXPECT_EQ(h->size, (eng::Vec2{536, 64}));
  EXPECT_EQ(health->position, (eng::Vec2{30, 78}));
}

}  // namespace
}  // namespace game::items

namespace game::items {
namespace {

TEST(Hotbar, PointerPressesSelectAndTheInventoryButtonToggles) {
  Instance i;
  Hotbar& h = *i.hotbar;
  int toggles = 0;
  h.hooks.toggle_inventory = [&] { ++toggles; };
  // Aims at the middle of a cell. Cell rectangles are relative to the hotbar while the event needs
  // a screen position, so the hotbar's position is added.
  auto press = [&](int cell, eng::MouseButton b) {
    const eng::Rect2 r = h._slot_rect(cell);
    eng::InputEvent ev;
    ev.kind = eng::InputEvent::Kind::MouseButton;
    ev.button = b;
    ev.pressed = true;
    ev.position = h.position + r.position + eng::Vec2{r.size.x / 2, r.size.y / 2};
    i.ctx.input().inject(ev);
    i.ctx.frame(0.016);
  };
  press(4, eng::MouseButton::Left);
  EXPECT_EQ(h.selected, 4);
  press(Hotbar::INV_BTN_INDEX, eng::MouseButton::Right);
  EXPECT_EQ(toggles, 0);
  press(Hotbar::INV_BTN_INDEX, eng::MouseButton::Left);
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(h.selected, 4);
  h.slots()[1] = stack(wm::ITEM_DIRT, 2);
  press(1, eng::MouseButton::Right);  // no local player: nothing is dropped, the selection stays
  EXPECT_EQ(h.selected, 4);
  EXPECT_EQ(slot_count(h.slots()[1]), 2);
}

}  // namespace
}  // namespace game::items

namespace game::items {
namespace {

TEST(HotbarLayout, TheNameHintIsDrawnOverTheSelectedSlotInsideTheRow) {
  Instance i;
  Hotbar& h = *i.hotbar;
  h.slots()[0] = stack(wm::ITEM_STONE, 3);
  h._set_selected(0);
  i.ctx.frame(0.05);  // halfway through the fade-in
  eng::DrawList d;
  h.draw(d);
  const eng::DrawCommand* label = nullptr;
  for (const auto& c : d.commands())
    if (c.kind == eng::DrawCommand::Kind::Text && c.text == h.name_by_item.at(wm::ITEM_STONE)) label = &c;
  ASSERT_NE(label, nullptr);
  // The count font is 13 on the desktop, and 13 + 2 is below the minimum, so the label is drawn at
  // 16.
  EXPECT_EQ(label->size, std::max(16, h.count_font_size + 2));
  EXPECT_LT(label->rect.position.y, h._slot_rect(0).position.y - 10) << "above the slot";
  EXPECT_GE(label->rect.position.x, 0.0) << "kept inside the row's box";
  // Behind the label, a dark panel with curved corners.
  const eng::DrawCommand* panel = nullptr;
  // Commands are listed in drawing order, so the last polygon before the label is the one directly
  // beneath it. Comparing addresses works because label points into this same list.
  for (const auto& c : d.commands())
    if (&c == label) break;
    else if (c.kind == eng::DrawCommand::Kind::Polygon) panel = &c;
  ASSERT_NE(panel, nullptr);
  // A plain rectangle would need four points; more than that means the corners are rounded.
  EXPECT_GT(panel->points.size(), 4u);
  EXPECT_LT(panel->color.r, 0.2f);
}

}  // namespace
}  // namespace game::items
