// The gate's placeholder drawing: two posts and a beam around its position, the cell's centre.
#include "game/world_model/gate.hpp"

#include "game/world_model/tiles.hpp"

namespace world_model {

namespace {
constexpr double POST_W = 16, HEIGHT = 3 * CELL_SIZE_PX, HALF_W = CELL_SIZE_PX * 0.75;
constexpr eng::Color WOOD = eng::Color::rgb8(122, 84, 48);
constexpr eng::Color BEAM = eng::Color::rgb8(92, 60, 32);
}  // namespace

Gate::Gate() : eng::Entity2D("Gate") {}

void Gate::draw(eng::DrawList& out) {
  const double base = CELL_SIZE_PX * 0.5;  // the bottom of the cell it stands in
  out.rect({-HALF_W, base - HEIGHT, POST_W, HEIGHT}, WOOD);
  out.rect({HALF_W - POST_W, base - HEIGHT, POST_W, HEIGHT}, WOOD);
  out.rect({-HALF_W - 8, base - HEIGHT, 2 * HALF_W + 16, 18}, BEAM);
}

}  // namespace world_model
