// The scenery backdrop between the sky and the world: far and near layers following the camera at their own
// fractions, each holding mountains, redwoods and vorble scenery, of which the local player's biome shows one kind.
#pragma once
#include <memory>

#include "engine/render/parallax.hpp"
#include "engine/render/sprite.hpp"
#include "game/sky/biome_backdrop.hpp"
#include "game/sky/sky.hpp"

namespace eng {
class Tween;
class ProceduralCatalog;
}  // namespace eng

namespace game {

// The backdrop's pictures: silhouettes on transparent ground that repeat seamlessly sideways.
void register_backdrop_art(eng::ProceduralCatalog& catalog);
inline constexpr const char* FAR_MOUNTAIN_TEX = "backdrop/far_mountains.png";
inline constexpr const char* NEAR_MOUNTAIN_TEX = "backdrop/near_mountains.png";
inline constexpr const char* FAR_REDWOOD_TEX = "backdrop/far_redwoods.png";
inline constexpr const char* NEAR_REDWOOD_TEX = "backdrop/near_redwoods.png";
inline constexpr const char* FAR_VORBLE_TEX = "backdrop/far_vorble.png";
inline constexpr const char* NEAR_VORBLE_TEX = "backdrop/near_vorble.png";

inline constexpr int BACKDROP_LAYER = -5;  // between the sky's layer and the world's
inline constexpr double BACKDROP_Z = -100;
inline constexpr double BIOME_FADE_SEC = 0.35;
// The fraction of the camera's sideways motion each layer follows.
inline constexpr double FAR_MOTION = 0.12;
inline constexpr double NEAR_MOTION = 0.3;

class ParallaxBackground final : public eng::ParallaxBackdrop, public BrightnessTarget, public BiomeBackdrop {
 public:
  ParallaxBackground();

  double overscan = 1.25;
  double pin_from_bottom_px = 0;

  void set_redwoods_enabled(bool on) override { set_redwoods_enabled(on, false); }
  void set_vorble_enabled(bool on) override { set_vorble_enabled(on, false); }
  void set_redwoods_enabled(bool on, bool instant);
  void set_vorble_enabled(bool on, bool instant);
  void set_brightness_factor(double a) override;

  bool redwoods_enabled() const { return _redwoods_enabled; }
  bool vorble_enabled() const { return _vorble_enabled; }
  eng::ParallaxLayer* layer(const char* name) const;
  eng::Sprite* sprite(const char* layer_name, const char* sprite_name) const;

  void enter_tree() override;
  void ready() override;

  // Steps that tests drive directly.
  void _setup_layers();
  void _apply_biome_layers(bool instant);

 private:
  bool _redwoods_enabled = false, _vorble_enabled = false;
  std::shared_ptr<eng::Tween> biome_fade_;
};

}  // namespace game
