// A host and two joiners on real world screens over loopback, with the look-ups the interaction tests share.
#pragma once
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/input_defaults.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/item_slot.hpp"
#include "game/session/player_save.hpp"

namespace interaction_test {

using hosting_test::Instance;

inline game::items::Hotbar* hotbar(Instance& i) { return i.tree().first_in_role_as<game::items::Hotbar>("hotbar"); }
inline eng::Entity2D* own(Instance& i) { return hosting_test::hs(i).local_player.get(); }

// How many of the item this machine's hotbar holds.
inline int carried(Instance& i, int item) {
  int n = 0;
  if (auto* hb = hotbar(i))
    for (const eng::Record& s : hb->slots())
      if (game::items::slot_id(s) == item) n += int(game::items::slot_count(s));
  return n;
}

// How many of the item this machine's player file holds for the world, in the hotbar and the inventory.
inline int in_player_file(Instance& i, const std::string& world_id, int item) {
  const eng::Record j = i.ctx->singleton<game::PlayerSave>()._read_or_default(world_id);
  int n = 0;
  for (const char* part : {"hotbar", "inventory"})
    if (j.contains(part) && j[part].is_array())
      for (const eng::Record& s : j[part])
        if (game::items::slot_id(s) == item) n += int(game::items::slot_count(s));
  return n;
}

// How many of the item lie on the ground, as the host records them.
inline int on_ground(Instance& host, int item) {
  int n = 0;
  for (const auto& [id, r] : hosting_test::world(host)->pickups.server_pickups()) n += r.item_id == item;
  return n;
}

// Points the mouse at the cell (again every frame, as the camera may move) with the button held or let go.
inline void hold_on(Instance& i, world_model::Cell c, bool pressed) {
  eng::InputEvent ev;
  ev.kind = eng::InputEvent::Kind::MouseButton;
  ev.button = eng::MouseButton::Left;
  ev.pressed = pressed;
  ev.position = i.ctx->viewport().world_to_screen(hosting_test::world(i)->ground->cell_to_world(c));
  i.ctx->input().inject(ev);
}

// A key pressed once (not a repeat), as the player types it.
inline void press_key(Instance& i, int32_t keycode, bool echo = false) {
  eng::InputEvent ev;
  ev.kind = eng::InputEvent::Kind::Key;
  ev.keycode = keycode;
  ev.pressed = true;
  ev.echo = echo;
  i.ctx->input().inject(ev);
  ev.pressed = false;
  ev.echo = false;
  i.ctx->input().inject(ev);
}

struct ThreeWorlds {
  explicit ThreeWorlds(hosting_test::Harness::Opts o = hosting_test::opts()) : h(std::move(o)) {
    host = &hosting_test::host_world(h);
    c1 = &hosting_test::join(h, "c1");
    c2 = &hosting_test::join(h, "c2");
    all = {host, c1, c2};
    // The keys the shipped game binds at its start.
    for (Instance* i : all) game::install_default_input_map(i->ctx->input());
    EXPECT_TRUE(h.run_until([&] {
      for (Instance* i : all)
        if (!hosting_test::has_players(*i, 3) || !own(*i)) return false;
      return true;
    }));
    h.frames(60);
    clear_dropped_items();
  }
  // The host seeds cakes on the chunks it generates: the tests here start from a world without dropped items.
  void clear_dropped_items() {
    game::World& w = *hosting_test::world(*host);
    std::vector<int64_t> ids;
    for (const auto& [id, r] : w.pickups.server_pickups()) ids.push_back(id);
    for (int64_t id : ids) w.pickups._server_despawn_pickup(id);
    h.frames(3);
  }
  // Everyone but `keep` is moved 900 px and more away, so that only `keep`'s machine sees drops near it.
  void spread_out(Instance& keep) {
    const eng::Vec2 at = own(keep)->global_position();
    double dx = 900;
    for (Instance* i : all) {
      if (i == &keep) continue;
      hosting_test::world(*host)->hosting._server_dev_tp_coords(i->net().unique_id(), at + eng::Vec2{dx, -150});
      dx = dx > 0 ? -dx : -dx + 900;
    }
    h.frames(90);
    clear_dropped_items();
  }
  // A cell beside the player, within reach and clear of its body.
  world_model::Cell free_cell_beside(Instance& i, int side = 1) {
    const world_model::Cell pc = hosting_test::world(i)->ground->world_to_cell(own(i)->global_position());
    return {pc.x + side, pc.y};
  }

  hosting_test::Harness h;
  Instance* host = nullptr;
  Instance* c1 = nullptr;
  Instance* c2 = nullptr;
  std::vector<Instance*> all;
};

}  // namespace interaction_test
