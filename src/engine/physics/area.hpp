// An area: a region on collision layers that queries find (hurtboxes sit on bit 7 with mask 0).
#pragma once
#include "engine/physics/collision_object.hpp"

namespace eng {

class Area : public CollisionObject {
 public:
  explicit Area(std::string name = "Area") : CollisionObject(std::move(name), Kind::Area) {}
  bool monitorable = true;
  bool monitoring = false;
};

}  // namespace eng
