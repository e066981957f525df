// Costs of the player's owner step (eight players walking and jumping over ground), and of drawing the twenty
// characters' placeholder animation sets.
#include <benchmark/benchmark.h>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/input_defaults.hpp"
#include "game/player/character_art.hpp"
#include "game/player/player.hpp"
#include "game/assembly/world.hpp"
#include "game/world_model/tiles.hpp"

namespace {

void BM_PlayerOwnerSteps(benchmark::State& state) {
  eng::ContextOptions opts;
  opts.entropy_seed = 1;
  eng::Context ctx(opts);
  ctx.viewport().set_drawing_enabled(false);
  game::install_default_input_map(ctx.input());
  auto* screen = ctx.tree().change_screen_now(std::make_unique<eng::Node>("Screen"));
  auto* world = screen->add(std::make_unique<game::World>());
  for (int x = -200; x <= 200; ++x)
    for (int y = 10; y < 14; ++y) world->ground->set_cell({x, y}, world_model::SRC, world_model::T_STONE);
  // Every player is owned here, so each runs the whole step.
  for (int i = 0; i < 8; ++i) game::make_player(*world, 1, i, {-2000.0 + 500 * i, 10 * 74 - 26.01});
  ctx.input().action_press("right");
  int n = 0;
  for (auto _ : state) {
    if (++n % 40 == 0) ctx.input().action_press("jump");
    if (n % 40 == 1) ctx.input().action_release("jump");
    ctx.frame(1.0 / 60);
  }
  state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_PlayerOwnerSteps);

void BM_CharacterAnimationSet(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    auto set = game::make_character_animation_set(game::CharacterKind(k));
    benchmark::DoNotOptimize(set.get());
    k = (k + 1) % game::CHARACTER_COUNT;
  }
}
BENCHMARK(BM_CharacterAnimationSet);

}  // namespace
