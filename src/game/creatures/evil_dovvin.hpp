// The stalking enemy of the evil forest. It does not walk: every 0.5 … 2 s it blinks along the ground toward the
// nearest living player who stands in the forest, at most 160 … 520 px a blink, and a player it touches takes 999
// damage. It cannot be hurt. It keeps itself inside the forest and the chunks the players require, moving to a
// fresh spot or leaving when it cannot. The host's copy runs all of this; every other copy follows the host's
// state and plays its sounds.
#pragma once
#include <optional>

#include "engine/core/rng.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/physics/kinematic_body.hpp"

namespace eng {
class AudioPlayer2D;
class Sprite;
}  // namespace eng

namespace game::creatures {

inline constexpr int SFX_TELEPORT = 0;
inline constexpr int SFX_SCREAM = 1;
inline constexpr double SCREAM_COOLDOWN = 1.0;
inline constexpr int EVIL_TOUCH_DAMAGE = 999;
inline constexpr double EVIL_PLACEMENT_GUARD_SEC = 0.8;
inline constexpr double EVIL_RELOCATION_GUARD_SEC = 0.5;
inline constexpr const char* EVIL_DOVVIN_TEXTURE_PATH = "creatures/evil_dovvin.png";
inline constexpr const char* EVIL_TELEPORT_SOUND_PATH = "sounds/creatures/teleport.wav";
inline constexpr const char* EVIL_SCREAM_SOUND_PATH = "sounds/creatures/scream.wav";

// What the enemy asks of the world (the creatures facet answers). Without a world every position counts as in
// the forest and loaded, the forest as required, and no spot exists.
class EvilWorld {
 public:
  virtual ~EvilWorld() = default;
  virtual bool is_evil_at(eng::Vec2 world_pos) = 0;
  virtual bool is_chunk_loaded_at(eng::Vec2 world_pos) = 0;
  virtual bool any_evil_chunk_loaded() = 0;
  virtual std::optional<eng::Vec2> random_surface_spot_in_loaded_evil_near_x(double pref_x) = 0;
  virtual void _on_evil_dovvin_despawned() = 0;
};

class EvilDovvin : public eng::KinematicBody {
 public:
  EvilDovvin();
  ~EvilDovvin() override;

  // Settings (px unless said).
  double tile_px = 74.0;
  double max_step_blocks = 5.0;
  double max_drop_blocks = 2.0;
  double reroll_delay_every_sec = 60.0;
  double delay_min_sec = 0.5, delay_max_sec = 2.0;
  double clearance_w_px = 48.0, clearance_h_px = 64.0;
  uint32_t ground_mask = 1u;
  uint32_t obstacle_mask = 1u;
  double touch_radius_px = 76.0;
  double min_soil_thickness_tiles = 2.0;
  double thickness_window_tiles = 4.0;
  double stand_gap_px = 2.0;
  double land_band_px = 148.0;
  double land_step_px = 2.0;
  double biome_check_interval = 0.5;
  double off_ground_relocate_delay = 0.2;
  double support_band_px = 28.0;
  int support_samples = 5;
  double support_ratio_ok = 0.6;
  double blink_min_px = 160.0, blink_max_px = 520.0;
  double blink_step_px = 37.0;
  int max_crests_per_blink = 3;
  double stuck_scan_tiles = 4.0;
  double crest_scan_px = 148.0;
  double crest_step_px = 18.5;
  double crest_up_allow_px = 92.5;

  EvilWorld* world = nullptr;
  eng::Rng rng;

  static void bind_rpcs(eng::RpcTable<EvilDovvin>& t);

  void enter_tree() override;
  void exit_tree() override;
  void ready() override;
  void fixed_update(double dt) override;

  void spawn_at_feet(eng::Vec2 feet);
  void cli_play_sfx(int kind);
  void cli_set_state(eng::Vec2 pos, double face);

  // The host's fixed step and its parts.
  void _physics_step(double dt);
  void _teleport_to_sim();
  void _touch_attack();
  bool _is_clear_feet(eng::Vec2 feet) const;
  double _ground_y_at_x_surface(double x, double hint_y) const;
  eng::Vec2 _sweep_land_at_x(double x, double hint_y) const;
  eng::Vec2 _push_out_of_solid(eng::Vec2 feet) const;
  eng::Vec2 _furthest_reachable_crest(eng::Vec2 feet, int dir) const;
  eng::Vec2 _blink_target_along_ground(eng::Vec2 from, double target_x, double limit) const;
  eng::Vec2 _nearest_valid_feet_toward(eng::Vec2 feet, double x) const;
  eng::Entity2D* _nearest_player() const;
  // Stops the steps and sounds and removes the copy at the end of the frame.
  void leave_world();

  eng::Vec2 feet() const { return global_position() + feet_offset_; }
  eng::Vec2 feet_offset() const { return feet_offset_; }
  int facing() const { return facing_; }
  double blink_delay() const { return blink_delay_; }
  bool host_copy() const { return host_copy_; }
  bool left() const { return left_; }
  eng::AudioPlayer2D* teleport_player() const { return teleport_; }
  eng::AudioPlayer2D* scream_player() const { return scream_; }

 private:
  double now() const;
  double thickness_below(double x, double y) const;
  bool has_support(double x, double y) const;
  eng::Vec2 safe_stand(eng::Vec2 p) const { return _sweep_land_at_x(p.x, p.y + 8); }
  std::optional<eng::Vec2> spot_for(double x) const;
  bool in_forest(eng::Vec2 p) const { return !world || world->is_evil_at(p); }
  bool loaded(eng::Vec2 p) const { return !world || world->is_chunk_loaded_at(p); }
  void send_state();
  void play_local(int kind);
  void set_facing(int f);

  eng::Vec2 feet_offset_;
  int facing_ = 1;
  double blink_delay_ = 1.0;
  double since_blink_ = 0, since_delay_draw_ = 0;
  double guard_until_ = 0;
  double off_floor_ = 0, since_biome_check_ = 0, scream_cd_ = 0;
  bool host_copy_ = false;
  bool left_ = false;
  bool notified_ = false;
  eng::Sprite* sprite_ = nullptr;
  eng::AudioPlayer2D* teleport_ = nullptr;
  eng::AudioPlayer2D* scream_ = nullptr;
};

}  // namespace game::creatures
