// A headless world with a strip of ground cells and one player, with helpers to hold actions and run frames.
#pragma once
#include <memory>
#include <string>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/input_defaults.hpp"
#include "game/player/character_art.hpp"
#include "game/player/player.hpp"
#include "game/assembly/world.hpp"
#include "game/world_model/tiles.hpp"
#include "support/test_support.hpp"

namespace player_test {

inline constexpr double CELL = 74.0;
inline constexpr double DT = 1.0 / 60.0;
inline constexpr double FEET_BELOW_ORIGIN = 26.0;  // every collider's bottom edge

struct Scene {
  testsupport::TempDir dir{"vorble-player"};
  std::shared_ptr<eng::FakeClock> clock = std::make_shared<eng::FakeClock>();
  eng::Context ctx{testsupport::headless_options(clock, dir.path())};
  eng::Node* screen = ctx.tree().change_screen_now(std::make_unique<eng::Node>("Screen"));
  game::World* world = screen->add(std::make_unique<game::World>());

  Scene() {
    game::install_default_input_map(ctx.input());
    game::register_character_art(ctx.assets().catalog());
    ctx.viewport().set_drawing_enabled(false);
  }

  // Solid cells over columns x0 … x1 and rows y0 … y1.
  void ground(int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) world->ground->set_cell({x, y}, world_model::SRC, world_model::T_STONE);
  }
  // The y of a body standing on row `row`'s top face.
  static double standing_y(int row) { return row * CELL - FEET_BELOW_ORIGIN - eng::CONTACT_GAP_PX; }

  game::Player* spawn(eng::Vec2 pos, int kind = 0, eng::PeerId pid = 1) {
    return game::make_player(*world, pid, kind, pos);
  }
  // For unit tests of one installer: a player under the world without the hooks the world gives.
  game::Player* spawn_unwired(eng::Vec2 pos, int kind = 0, eng::PeerId pid = 1) {
    auto made = std::make_unique<game::Player>(pid);
    game::Player* p = world->add(std::move(made));
    p->position = pos;
    p->apply_kind(kind);
    return p;
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) ctx.frame(DT);
  }
  void press(const std::string& action) { ctx.input().action_press(action); }
  void release(const std::string& action) { ctx.input().action_release(action); }
};

}  // namespace player_test
