// The spyglass: while it is the selected hotbar item, this machine's own camera zooms out; purely local.
#pragma once
#include <functional>
#include <memory>

#include "engine/net/net_types.hpp"

namespace eng {
class Entity2D;
class Tween;
}  // namespace eng
namespace world_model {
class WorldAssets;
}

namespace game::interaction {

inline constexpr double SPYGLASS_ZOOM = 0.5;
inline constexpr double NORMAL_ZOOM = 1.0;
inline constexpr double SPYGLASS_ZOOM_SEC = 0.18;
inline constexpr double SPYGLASS_ZOOM_EPSILON = 0.01;
inline constexpr double SPYGLASS_SOUND_DB = 10.0;

class Spyglass {
 public:
  Spyglass(eng::Entity2D& world, world_model::WorldAssets& assets) : world_(world), assets_(assets) {}
  // This peer's own player object in `players`, null when it has none.
  std::function<eng::Entity2D*()> own_player;

  // The hotbar's deferred call whenever the selected slot may have started or stopped holding the spyglass:
  // the zoom animates to 0.5 (on) or 1.0 (off); the raising or lowering sound plays only when the zoom was
  // more than 0.01 away from that target. Never sent over the network.
  void cli_toggle_spyglass(bool on);

 private:
  eng::Entity2D& world_;
  world_model::WorldAssets& assets_;
  std::shared_ptr<eng::Tween> zoom_tween_;
};

}  // namespace game::interaction
