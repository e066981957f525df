// Costs of drawing a large tile layer through a 1280×720 view, and of bodies sliding over it.
#include <benchmark/benchmark.h>

#include "engine/core/context.hpp"
#include "engine/physics/kinematic_body.hpp"
#include "engine/physics/physics_queries.hpp"
#include "engine/tiles/tile_layer.hpp"

namespace {

// Times three uses of one 400 by 250 grid of tiles: drawing the part inside a fixed view, sliding
// a body along a cleared row, and casting a ray down through filled cells. Each benchmark builds
// its own layer with fill() before the timed loop, so the set-up stays out of the figures. The
// extra counters are read once the loop has ended.
constexpr int COLS = 400, ROWS = 250;  // 100,000 cells

std::shared_ptr<eng::TileSet> bench_tiles() {
  auto ts = std::make_shared<eng::TileSet>(eng::Vec2i{74, 74});
  ts->add_atlas(std::make_shared<eng::Texture>(eng::Image(8 * 74, 8 * 74)));
  return ts;
}

void fill(eng::TileLayer& layer) {
  // Cell columns run from -200 to 199, but the atlas column comes from the unshifted x: in C++ the
  // remainder of a negative number can be negative, which is no atlas column.
  for (int y = 0; y < ROWS; ++y)
    for (int x = 0; x < COLS; ++x) layer.set_cell({x - COLS / 2, y}, 0, {x % 8, y % 8});
}

void BM_TileLayerDrawVisible(benchmark::State& state) {
  eng::TileLayer layer("Terrain", bench_tiles());
  fill(layer);
  const eng::Rect2 view{1000.5, 3000.25, 1280, 720};
  layer.view_provider = [&] { return std::optional<eng::Rect2>(view); };
  eng::DrawList dl;
  for (auto _ : state) {
    dl.clear();
    layer.draw(dl);
    benchmark::DoNotOptimize(dl.commands().data());
  }
  state.counters["cells"] = double(layer.used_cell_count());
  state.counters["commands"] = double(dl.commands().size());
}
BENCHMARK(BM_TileLayerDrawVisible);

void BM_MoveAndSlide(benchmark::State& state) {
  eng::Context ctx;
  auto* root = ctx.tree().change_screen_now(std::make_unique<eng::Entity2D>("World"));
  auto* layer = root->make_child<eng::TileLayer>("Terrain", bench_tiles());
  fill(*layer);
  for (int x = -COLS / 2; x < COLS / 2; ++x) layer->erase_cell({x, 0});  // an open row to walk along
  auto* body = root->make_child<eng::KinematicBody>("Body");
  body->make_child<eng::CollisionShape>("Shape", eng::RectShape{{20, 40}});
  body->floor_snap_length = 6;
  body->safe_margin = 0.3;
  const double g = ctx.physics().default_gravity(), dt = ctx.fixed_step();
  double dir = 1;
  body->position = {0, 30};
  for (auto _ : state) {
    body->velocity.x = 500 * dir;
    body->velocity.y += g * dt;
    body->move_and_slide();
    // The grid reaches 200 * 74 = 14,800 to each side, so turning at 10,000 keeps the body over
    // tiles however many iterations run.
    if (std::abs(body->position.x) > 10000) dir = -dir;
    benchmark::DoNotOptimize(body->position);
  }
  state.counters["on_floor"] = body->is_on_floor() ? 1 : 0;
}
BENCHMARK(BM_MoveAndSlide);

void BM_RayThroughSolidGround(benchmark::State& state) {
  eng::Context ctx;
  auto* root = ctx.tree().change_screen_now(std::make_unique<eng::Entity2D>("World"));
  auto* layer = root->make_child<eng::TileLayer>("Terrain", bench_tiles());
  fill(*layer);
  for (auto _ : state) {
    // With 74-unit cells counted from the origin, this goes down the middle of column 0 from row 1
    // (100 / 74) to row 13 (1000 / 74).
    auto hit = ctx.physics().ray({37, 100}, {37, 1000}, eng::QueryFilter{});
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_RayThroughSolidGround);

}  // namespace
