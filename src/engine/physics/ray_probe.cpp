// Casting the probe's ray from its global position.
#include "engine/physics/ray_probe.hpp"

#include "engine/core/context.hpp"

namespace eng {

// Casts one ray from the global position and keeps its nearest hit for the accessors. The old hit
// is cleared first, so a disabled probe, or one outside the tree, reports none.
void RayProbe::force_update() {
  hit_.reset();
  if (!enabled || !is_inside_tree()) return;
  Node* parent_node = exclude_parent ? parent() : nullptr;
  Node* const excl[] = {parent_node};
  QueryFilter f{mask, hit_bodies, hit_areas, 1, parent_node ? std::span<Node* const>(excl) : std::span<Node* const>{}};
  f.objects = hit_objects;
  const GlobalTransform t = global_transform();
  hit_ = ctx().physics().ray(t.position, t.position + target * t.scale, f);
}

void RayProbe::fixed_update(double) { force_update(); }

}  // namespace eng
