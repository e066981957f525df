// The gate at the world's right edge: a placeholder picture standing on the edge's first column.
#pragma once
#include "engine/render/entity2d.hpp"

namespace world_model {

class Gate final : public eng::Entity2D {
 public:
  Gate();
  void draw(eng::DrawList& out) override;
};

}  // namespace world_model
