// What the player's space fade asks of other objects: the world's fade profile and the sky's progress input.
// The world and the sky implement these; a node that does not simply has no fade.
#pragma once
#include "engine/core/record.hpp"

namespace game {

// The world object: a record holding "base_y" and "full_y" (px), or anything else when there is no profile.
class SpaceFadeProfileSource {
 public:
  virtual ~SpaceFadeProfileSource() = default;
  virtual eng::Record get_vorble_space_fade_profile() = 0;
};

// The sky: 0 on the ground, 1 in space.
class SpaceProgressSink {
 public:
  virtual ~SpaceProgressSink() = default;
  virtual void set_space_progress(double p) = 0;
};

}  // namespace game
