// Costs of synthesising the placeholder sounds and music, and of routing pointer events to widgets.
#include <benchmark/benchmark.h>

#include "game/world_model/sound_recipes.hpp"
#include "engine/core/context.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_dispatch.hpp"

namespace {

void BM_SynthAllEffects(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& s : game::named_sounds())
      if (!s.name.starts_with("music_")) benchmark::DoNotOptimize(s.make());
}
BENCHMARK(BM_SynthAllEffects)->Unit(benchmark::kMillisecond);

void BM_SynthMusicTrack(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(game::make_music(1, game::MusicMood::Day));
}
BENCHMARK(BM_SynthMusicTrack)->Unit(benchmark::kMillisecond);

// A motion event over a screen of many plain nodes and a few dozen buttons.
void BM_GuiDispatchMotion(benchmark::State& state) {
  eng::Context ctx;
  auto* screen = ctx.tree().change_screen_now(std::make_unique<eng::Node>("S"));
  for (int i = 0; i < state.range(0); ++i) screen->make_child<eng::Node>("N");
  for (int i = 0; i < 40; ++i) {
    auto* b = screen->make_child<eng::Button>("B");
    b->set_rect({double(i % 8) * 100, double(i / 8) * 40, 90, 30});
  }
  eng::InputEvent ev;
  ev.kind = eng::InputEvent::Kind::MouseMotion;
  ev.position = {455, 95};
  for (auto _ : state) {
    ev.accepted = false;
    eng::gui_dispatch(ctx.tree(), ev);
    benchmark::DoNotOptimize(ev.accepted);
  }
}
BENCHMARK(BM_GuiDispatchMotion)->Arg(100)->Arg(5000);

}  // namespace
