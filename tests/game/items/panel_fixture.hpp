// A headless world screen's item pieces: a bare world with its tile layer, one player standing in cell (0, 0),
// the hotbar, the inventory, the crafting panel and the oven panel.
#pragma once
#include <map>
#include <memory>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/input_defaults.hpp"
#include "game/items/crafting_menu.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/items/oven_menu.hpp"
#include "game/player/player.hpp"
#include "game/assembly/world.hpp"
#include "support/test_support.hpp"

namespace items_test {

using eng::Record;

// Sets up the item panels without a window and moves them along by frames, injected input events
// and a player that can be placed in any cell. Tests act through those helpers or call the panels
// directly, then read slots or the summed totals. The raw pointers refer to nodes held by the
// context's tree, so they must not be used after their Panels is gone.
inline Record stack(int64_t id, int64_t count, Record meta = Record::object()) {
  return {{"id", id}, {"count", count}, {"meta", meta}};
}

// Members are initialised in the order they are declared, and they depend on it: the directory and
// clock feed the context, the context makes the screen, and the screen makes the world and panels.
// Reordering them would use something not yet built.
struct Panels {
  testsupport::TempDir dir{"vorble-items"};
  std::shared_ptr<eng::FakeClock> clock = std::make_shared<eng::FakeClock>();
  eng::Context ctx{testsupport::headless_options(clock, dir.path())};
  eng::Node* screen = ctx.tree().change_screen_now(std::make_unique<eng::Node>("WorldScreen"));
  game::World* world = screen->add(std::make_unique<game::World>());
  game::items::InventoryMenu* inv = screen->make_child<game::items::InventoryMenu>();
  game::items::CraftingMenu* craft = screen->make_child<game::items::CraftingMenu>();
  game::items::OvenMenu* oven = screen->make_child<game::items::OvenMenu>();
  game::items::Hotbar* hb = screen->make_child<game::items::Hotbar>();
  game::Player* player = nullptr;

  // The player is made here and not in an initialiser because its start position comes from the
  // world's ground layer.
  Panels() {
    ctx.log().set_echo(false);
    game::install_default_input_map(ctx.input());
    ctx.viewport().set_drawing_enabled(false);
    player = game::make_player(*world, 1, 0, world->ground->cell_to_world({0, 0}));
    frames(1);
  }
  // With the default step, 60 frames make one second of game time.
  void frames(int n = 1, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) ctx.frame(dt);
  }
  // Writes the tile layer directly, without the world's edit broadcast.
  void put(world_model::Cell c, world_model::AtlasCoords ac) { world->ground->set_cell(c, world_model::SRC, ac); }
  // Runs no frame itself, so the panels react to the new place at the next frames() or key().
  void move_player_to(world_model::Cell c) { player->position = world->ground->cell_to_world(c); }
  // The event pressed for a frame, then let go for a frame.
  void press_and_release(eng::InputEvent ev) {
    // The event was taken by value, so press and release are two states of the same local copy.
    ev.pressed = true;
    ctx.input().inject(ev);
    frames(1);
    ev.pressed = false;
    ctx.input().inject(ev);
    frames(1);
  }
  void key(int32_t code) {
    eng::InputEvent ev;
    ev.kind = eng::InputEvent::Kind::Key;
    ev.keycode = code;
    press_and_release(ev);
  }
  void click(eng::Vec2 at, eng::MouseButton b = eng::MouseButton::Left) {
    eng::InputEvent ev;
    ev.kind = eng::InputEvent::Kind::MouseButton;
    ev.button = b;
    ev.position = at;
    press_and_release(ev);
  }
  static eng::Vec2 centre(eng::Rect2 r) { return {r.position.x + r.size.x / 2, r.position.y + r.size.y / 2}; }

  // Every item held by the player and the oven: slots, the carry and the oven's three slots.
  std::map<int64_t, int64_t> totals() const {
    // Adds up equal ids across containers: 40 in the hotbar and 5 in the carry give 45. Empty
    // slots leave no entry.
    std::map<int64_t, int64_t> t;
    auto add = [&t](const Record& s) {
      const int64_t id = eng::rec::get_int(s, "id", 0), n = eng::rec::get_int(s, "count", 0);
      if (id != 0 && n > 0) t[id] += n;
    };
    for (const Record& s : hb->slots()) add(s);
    for (const Record& s : inv->slots()) add(s);
    add(inv->carry);
    add(oven->slot_input);
    add(oven->slot_fuel);
    add(oven->slot_out);
    return t;
  }
};

}  // namespace items_test
