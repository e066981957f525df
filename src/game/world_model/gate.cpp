// The gate's placeholder drawing: a wall filling its column from high in the sky to far below the world, with
// two posts and a beam in front of it around its position, the cell's centre.
#include "game/world_model/gate.hpp"

#include "game/world_model/tiles.hpp"

namespace world_model {

namespace {
constexpr double POST_W = 16, HEIGHT = 3 * CELL_SIZE_PX, HALF_W = CELL_SIZE_PX * 0.75;
constexpr eng::Color WOOD = eng::Color::rgb8(122, 84, 48);
constexpr eng::Color BEAM = eng::Color::rgb8(92, 60, 32);
constexpr eng::Color WALL = eng::Color::rgb8(70, 66, 72);
constexpr double WALL_REACH = 4096 * CELL_SIZE_PX;  // above and below the gate's cell
}  // namespace

Gate::Gate() : eng::Entity2D("Gate") {}

void Gate::draw(eng::DrawList& out) {
  const double base = CELL_SIZE_PX * 0.5;  // the bottom of the cell it stands in
  out.rect({-CELL_SIZE_PX * 0.5, -WALL_REACH, CELL_SIZE_PX, 2 * WALL_REACH}, WALL);
  out.rect({-HALF_W, base - HEIGHT, POST_W, HEIGHT}, WOOD);
  out.rect({HALF_W - POST_W, base - HEIGHT, POST_W, HEIGHT}, WOOD);
  out.rect({-HALF_W - 8, base - HEIGHT, 2 * HALF_W + 16, 18}, BEAM);
}

}  // namespace world_model
