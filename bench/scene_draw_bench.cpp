// Cost of one headless frame that draws many entities through the camera.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/context.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/entity2d.hpp"

namespace {

struct Block : eng::Entity2D {
  explicit Block(std::string n) : Entity2D(std::move(n)) {}
  void draw(eng::DrawList& d) override { d.rect({0, 0, 74, 74}, {0.5f, 0.4f, 0.3f, 1}); }
};

void BM_DrawTreeFrame(benchmark::State& state) {
  eng::ContextOptions o;
  o.clock = std::make_shared<eng::FakeClock>();
  eng::Context ctx(o);
  auto* screen = ctx.tree().change_screen_now(std::make_unique<eng::Node>("S"));
  for (int i = 0; i < state.range(0); ++i) {
    auto* b = screen->make_child<Block>("B" + std::to_string(i));
    // Blocks sit edge to edge, 100 to a row, since the spacing equals the 74 unit side that draw()
    // fills; i = 250 lands at {3700, 148}.
    b->position = {double(i % 100) * 74, double(i / 100) * 74};
    // Neighbours get different z values, so creation order and z order disagree.
    b->z_index = i % 3;
  }
  screen->make_child<eng::Camera>()->set_enabled(true);
  for (auto _ : state) ctx.frame(1.0 / 60);
  // Counts blocks rather than frames, which makes the rates for 1000 and 5000 blocks comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawTreeFrame)->Arg(1000)->Arg(5000);

}  // namespace
