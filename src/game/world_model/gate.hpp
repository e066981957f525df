// The gate at the world's right edge: a placeholder picture standing on the edge's first column, the wall that
// nothing passes (the tile layer's wall from that column on).
#pragma once
#include "engine/render/entity2d.hpp"

namespace world_model {

class Gate final : public eng::Entity2D {
 public:
  Gate();
  void draw(eng::DrawList& out) override;
};

}  // namespace world_model
