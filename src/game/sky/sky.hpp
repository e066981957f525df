// The sky object: the day and night clock, the layered sky pictures, the world's tint and the evil-forest dusk.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/net/rpc_table.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/view_tint.hpp"
#include "engine/scene/node_ref.hpp"
#include "game/sky/day_night_clock.hpp"
#include "game/player/space_fade.hpp"
#include "game/sky/day_cycle.hpp"
#include "game/sky/music_director.hpp"

namespace eng {
class Tween;
class ProceduralCatalog;
}

namespace game {

// The backdrop's side of the light: the object in role "parallax_biome" implements it when it can.
class BrightnessTarget {
 public:
  virtual ~BrightnessTarget() = default;
  virtual void set_brightness_factor(double day_alpha) = 0;
};

enum class DayVariant { NORMAL, EVIL, VORBLE };

// The procedural pictures the sky and the clouds draw.
void register_sky_art(eng::ProceduralCatalog& catalog);
inline constexpr const char* NIGHT_SKY_TEX = "sky/night_sky.png";
inline constexpr const char* DAY_SKY_TEX = "sky/day_sky.png";
inline constexpr const char* EVIL_SKY_TEX = "sky/evil_sky.png";
inline constexpr const char* VORBLE_SKY_TEX = "sky/vorble_sky.png";
inline constexpr const char* SPACE_SKY_TEX = "sky/space_sky.png";
inline constexpr const char* BLACKER_TEX = "sky/blacker.png";

class Sky final : public eng::Entity2D, public DayNightClock, public SpaceProgressSink {
 public:
  Sky();

  // Settings.
  double cycle_length_sec = sky::DEFAULT_CYCLE_SEC;
  double transition_sec = sky::DEFAULT_TRANSITION_SEC;
  double overscan_scale = 1.4;
  int backmost_z_index = -2;
  double drag_padding_px = 600.0;
  double space_max_alpha = 1.0;
  double space_start_progress = 0.0;
  double space_end_progress = 1.0;
  double blacker_evil_alpha = 1.0;
  double blacker_fade_sec = 0.4;
  bool debug_print_space = false;

  // Outside objects, set by the world screen; either may be missing.
  eng::NodeRef<eng::ViewTint> tint;
  eng::NodeRef<eng::Sprite> blacker;

  // The clock.
  bool is_night_now = false;
  double _epoch_unix_s = 0.0;
  double _last_day_alpha = 1.0;
  double cycle_t() const { return t_; }

  void set_cycle_length(double seconds) override;
  void set_cycle_epoch_from_server(double epoch, double server_now) override;
  void cli_set_cycle_epoch(double epoch_unix_s);
  void srv_request_cycle_epoch();

  // The local player's biome and height.
  void set_in_evil_forest(bool flag);
  void set_in_vorble_biome(bool flag);
  void set_space_progress(double p) override;

  // The background music, which follows the biome and space flags kept here.
  MusicDirector music{*this};

  DayVariant day_variant() const { return _day_variant; }
  bool in_evil_forest() const { return _in_evil; }
  bool space_visible() const { return _space_visible; }
  double space_progress() const { return _space_progress; }
  eng::Sprite* sprite(const char* name) const;

  static void bind_rpcs(eng::RpcTable<Sky>& t);
  void enter_tree() override;
  void ready() override;
  void update(double dt) override;

  // Steps that tests drive directly.
  void _set_day_alpha(double a);
  void _scale_to_viewport();

 private:
  void _clock_step();
  void _swap_active_day_sprite();
  void _update_space_alpha();
  void _fade_blacker(double target, double sec);
  bool _accepts_from_sender() const;

  DayVariant _day_variant = DayVariant::NORMAL;
  bool _in_evil = false, _in_vorble = false;
  double _space_progress = 0.0;
  bool _space_visible = false;
  bool on_fixed_layer_ = false;
  int space_calls_ = 0;
  double t_ = 0;
  std::shared_ptr<eng::Tween> blacker_fade_;
};

}  // namespace game
