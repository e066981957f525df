// The spyglass's zoom animation and its two sounds.
#include "game/interaction/spyglass.hpp"

#include <cmath>

#include "engine/render/camera.hpp"
#include "engine/scene/tween.hpp"
#include "game/interaction/world_sound.hpp"
#include "game/player/player.hpp"
#include "game/world_model/mining_tables.hpp"

namespace game::interaction {

// Eases this machine's own camera to the spyglass or normal zoom; without a player whose camera is
// in the tree it returns early, leaving a running animation untouched.
void Spyglass::cli_toggle_spyglass(bool on) {
  auto* p = dynamic_cast<Player*>(own_player ? own_player() : nullptr);
  if (!p || !p->cam || !p->cam->is_inside_tree()) return;
  eng::Camera* cam = p->cam;
  const double target = on ? SPYGLASS_ZOOM : NORMAL_ZOOM;
  // Decides only the sound: repeating a state already reached stays silent, while turning back
  // midway sounds once the zoom is further than the epsilon from its new target. Comparing x is
  // enough because the animation drives both axes to one value.
  const bool differs = std::abs(cam->zoom.x - target) > SPYGLASS_ZOOM_EPSILON;
  // A new animation starts from the zoom reached so far.
  if (zoom_tween_) zoom_tween_->kill();
  zoom_tween_ = eng::create_tween(*cam);
  zoom_tween_->to_vec([cam] { return cam->zoom; }, [cam](eng::Vec2 z) { cam->zoom = z; }, {target, target},
                      SPYGLASS_ZOOM_SEC, eng::Trans::Sine, eng::Ease::Out);
  if (differs)
    play_sound_at(world_, assets_, on ? world_model::SPYGLASS_USE_OGG : world_model::SPYGLASS_STOP_OGG,
                  p->global_position(), SPYGLASS_SOUND_DB);
}

}  // namespace game::interaction
