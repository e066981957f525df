// The pointer's shape on the world screen as the game builds it: a pointing hand over the hotbar's eight cells
// and over the slots and buttons of the inventory, crafting and oven panels, the arrow elsewhere, also when
// the pointer goes straight from one widget onto another and when a panel closes under a still pointer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/items/crafting_menu.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/oven_menu.hpp"
#include "game/world_model/tiles.hpp"

namespace {

using namespace hosting_test;
using eng::CursorShape;
using game::items::CraftingMenu;
using game::items::Hotbar;
using game::items::InventoryMenu;
using game::items::OvenMenu;

constexpr CursorShape HAND = CursorShape::PointingHand, ARROW = CursorShape::Arrow;

eng::Vec2 centre(eng::Rect2 r) { return r.position + r.size * 0.5; }

struct PointerWorld {
  Harness h{[] {
    auto o = opts();
    o.real_enet = false;
    return o;
  }()};
  Instance& host = host_world(h, "PointerWorld");
  Hotbar* hb = nullptr;
  InventoryMenu* inv = nullptr;
  CraftingMenu* craft = nullptr;
  OvenMenu* oven = nullptr;

  PointerWorld() {
    EXPECT_TRUE(h.run_until([&] { return hs(host).local_player.get() != nullptr; }));
    h.frames(30);
    eng::SceneTree& t = host.tree();
    hb = t.first_in_role_as<Hotbar>("hotbar");
    inv = t.first_in_role_as<InventoryMenu>("inventory");
    craft = t.first_in_role_as<CraftingMenu>("crafting");
    oven = t.first_in_role_as<OvenMenu>("oven");
    // A crafting table and an oven two cells to either side of the player.
    const world_model::Cell at = world(host)->ground->world_to_cell(hs(host).local_player->global_position());
    world(host)->edits.broadcast_set_cell(at + eng::Vec2i{-2, 0}, world_model::T_CRAFT);
    world(host)->edits.broadcast_set_cell(at + eng::Vec2i{2, 0}, world_model::T_OVEN);
    h.frames(5);
  }
  eng::Input& input() { return host.ctx->input(); }
  // A point of a widget's own frame, on the screen.
  static eng::Vec2 on_screen(const eng::Widget& w, eng::Vec2 local) {
    return w.global_position() + local * w.global_scale();
  }
  CursorShape move_to(eng::Vec2 screen_pos) {
    eng::InputEvent ev;
    ev.kind = eng::InputEvent::Kind::MouseMotion;
    ev.position = screen_pos;
    input().inject(ev);
    h.frame();
    return input().cursor_shape();
  }
  void key(int32_t code) {
    eng::InputEvent ev;
    ev.kind = eng::InputEvent::Kind::Key;
    ev.keycode = code;
    ev.pressed = true;
    input().inject(ev);
    h.frame();
    ev.pressed = false;
    input().inject(ev);
    h.frame();
  }
  eng::Vec2 hotbar_cell(int i) { return on_screen(*hb, centre(hb->_slot_rect(i))); }
  // Halfway between cells 0 and 1: inside the hotbar, over no cell.
  eng::Vec2 hotbar_gap() {
    const eng::Rect2 a = hb->_slot_rect(0), b = hb->_slot_rect(1);
    return on_screen(*hb, {(a.position.x + a.size.x + b.position.x) / 2, a.position.y + a.size.y / 2});
  }
};

TEST(PanelPointer, TheHotbarShowsTheHandOverEachOfItsEightCellsAndTheArrowBetweenAndAwayFromThem) {
  PointerWorld w;
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(w.move_to(w.hotbar_cell(i)), HAND);
    EXPECT_EQ(w.move_to(w.hotbar_gap()), ARROW) << "between two cells";
  }
  // From a cell straight off the hotbar, which then hears no more of the pointer.
  EXPECT_EQ(w.move_to(w.hotbar_cell(Hotbar::INV_BTN_INDEX)), HAND);
  EXPECT_EQ(w.move_to({4, 4}), ARROW);
}

TEST(PanelPointer, EachPanelShowsTheHandOverItsSlotsAndButtonsAndTheArrowElsewhereAndOnceItCloses) {
  PointerWorld w;
  struct Case {
    const char* name;
    int32_t toggle_key;
    std::function<bool()> shown;
    std::function<std::vector<eng::Rect2>()> hand_rects;  // in the panel's frame
    eng::Widget* panel;
  };
  const Case cases[] = {
      {"inventory", eng::keys::Z, [&] { return w.inv->is_open(); },
       [&] {
         return std::vector<eng::Rect2>{w.inv->_slot_rect(0), w.inv->_slot_rect(InventoryMenu::SLOT_COUNT - 1),
                                        w.inv->_craft_button_rect()};
       },
       w.inv},
      {"crafting", eng::keys::C, [&] { return w.craft->is_open(); },
       [&] {
         return std::vector<eng::Rect2>{w.craft->_button_rect(0), w.craft->_close_rect(), w.craft->_prev_rect(),
                                        w.craft->_next_rect()};
       },
       w.craft},
      {"oven", eng::keys::X, [&] { return w.oven->is_open(); },
       [&] {
         return std::vector<eng::Rect2>{w.oven->input_rect(), w.oven->fuel_rect(), w.oven->output_rect(),
                                        w.oven->close_rect()};
       },
       w.oven},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.move_to({4, 4});
    w.key(c.toggle_key);
    ASSERT_TRUE(c.shown());
    const std::vector<eng::Rect2> rects = c.hand_rects();
    for (const eng::Rect2& r : rects) {
      EXPECT_EQ(w.move_to(PointerWorld::on_screen(*c.panel, centre(r))), HAND) << r.position.x << "," << r.position.y;
      // Just beside the top-left corner: outside every slot and button of these panels.
      EXPECT_EQ(w.move_to(PointerWorld::on_screen(*c.panel, r.position - eng::Vec2{3, 3})), ARROW);
    }
    EXPECT_EQ(w.move_to({4, 4}), ARROW);
    // The hotbar stays above the panel: from a panel's slot straight onto its gap, then onto a cell.
    EXPECT_EQ(w.move_to(PointerWorld::on_screen(*c.panel, centre(rects[0]))), HAND);
    EXPECT_EQ(w.move_to(w.hotbar_gap()), ARROW);
    EXPECT_EQ(w.move_to(w.hotbar_cell(0)), HAND);
    // Closed by its key under a still pointer that lay on a slot: the arrow at once.
    EXPECT_EQ(w.move_to(PointerWorld::on_screen(*c.panel, centre(rects[0]))), HAND);
    w.key(c.toggle_key);
    ASSERT_FALSE(c.shown());
    EXPECT_EQ(w.input().cursor_shape(), ARROW);
  }
}

}  // namespace
