// A headless world with a HUD layer and one local player, for the statistics, HUD and damage tests.
#pragma once
#include <functional>
#include <vector>

#include "engine/render/screen_layer.hpp"
#include "engine/render/sprite.hpp"
#include "game/items/hotbar.hpp"
#include "game/session/player_save.hpp"
#include "game/player/stats_hud.hpp"
#include "game/player/vitals.hpp"
#include "game/player/vitals_world.hpp"
#include "player_fixture.hpp"

namespace vitals_test {

// Player objects made here get the statistics hooks, as the game's boot arranges.
struct VitalsScene : player_test::Scene {
  VitalsScene() = default;
  // Spawned and entered in the world's player table, as the spawn message does.
  game::Player* spawn_listed(eng::Vec2 pos, int kind = 0, eng::PeerId pid = 1) {
    game::Player* made = spawn(pos, kind, pid);
    world->hosting.st().players.put(pid, made);
    return made;
  }
};

struct HudScene : VitalsScene {
  eng::ScreenLayer* hud = screen->make_child<eng::ScreenLayer>("HUD", 10, false);
  game::Player* p = nullptr;

  // `os_name`: the system the death screen is built for (a phone for anything but the three desktops).
  // `before_spawn` runs on the context before the player is made (more installers, assets).
  explicit HudScene(eng::PeerId pid = 1, const char* os_name = nullptr,
                    const std::function<void(eng::Context&)>& before_spawn = {}) {
    if (os_name) ctx.platform().os_name = os_name;
    if (before_spawn) before_spawn(ctx);
    game::register_hud_art(ctx.assets().catalog());
    game::attach_vitals_hud(*world, *hud);
    // Far above any ground: the player's own step never lands, so only the rules under test move the numbers.
    p = spawn_listed({0, -50000}, 0, pid);
  }
  game::Vitals& v() { return game::vitals_of(*p); }
};

// The texture paths a row shows, "" for a hidden or empty icon.
inline std::vector<std::string> looks(const std::vector<eng::Sprite*>& row) {
  std::vector<std::string> out;
  for (eng::Sprite* s : row) out.push_back(s->visible && s->texture ? s->texture->path() : std::string());
  return out;
}

// The game's hotbar (role "hotbar") under `parent`, every slot holding `count` of `id`, slot 0 selected.
inline game::items::Hotbar* stocked_hotbar(eng::Node& parent, int64_t id = 3, int64_t count = 5) {
  auto* h = parent.add(std::make_unique<game::items::Hotbar>());
  for (eng::Record& s : h->slots()) s = eng::Record{{"id", id}, {"count", count}, {"meta", eng::Record::object()}};
  return h;
}
inline bool all_empty(game::items::Hotbar& h) {
  for (const eng::Record& s : h.slots())
    if (s.value("id", 0) != 0) return false;
  return true;
}

// An inventory that only holds slots.
struct FakeSlots final : eng::Node, game::SaveSlots {
  FakeSlots(const char* role, int count) : eng::Node(role), count_(count) {
    join_role(role);
    for (int i = 0; i < count; ++i) slots_.push_back(eng::Record{{"id", 3}, {"count", 5}});
  }
  int slot_count() const override { return count_; }
  std::vector<eng::Record>& slots() override { return slots_; }
  bool all_empty() const {
    for (const auto& s : slots_)
      if (s.value("id", 0) != 0) return false;
    return true;
  }
  bool all_full() const {
    for (const auto& s : slots_)
      if (s.value("id", 0) != 3) return false;
    return true;
  }

 private:
  int count_;
  std::vector<eng::Record> slots_;
};

}  // namespace vitals_test
