// The world screen's background music on this machine alone: the space track while the space sky shows, the
// evil-forest track in the evil forest, else random tracks of the day's phase, with cross-fades through silence,
// a long fade at each change of phase and a watchdog that restarts music that stopped.
#pragma once
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/audio/audio_player.hpp"
#include "engine/core/rng.hpp"
#include "engine/scene/node_ref.hpp"

namespace eng {
class Tween;
class ProceduralCatalog;
}  // namespace eng

namespace game {

class Sky;

// The tracks by packaged path; the synthesised ones stand in for files that are not packaged.
inline constexpr std::array<std::string_view, 3> DAY_MUSIC{"music/day_1.wav", "music/day_2.wav", "music/day_3.wav"};
inline constexpr std::array<std::string_view, 2> NIGHT_MUSIC{"music/night_1.wav", "music/night_2.wav"};
inline constexpr std::array<std::string_view, 1> EVIL_FOREST_MUSIC{"music/evil_forest.wav"};
inline constexpr std::array<std::string_view, 1> SPACE_MUSIC{"music/space.wav"};
void register_music(eng::ProceduralCatalog& catalog);

inline constexpr double BIOME_XFADE_SEC = 0.75;
inline constexpr double FADE_OUT_SEC = 30.0;
inline constexpr double SWITCH_WARN_SEC = 30.0;
inline constexpr double NEXT_PHASE_DELAY_SEC = 40.0;
inline constexpr double MUSIC_WATCHDOG_PERIOD = 0.5;
inline constexpr double MUSIC_START_HOLD_SEC = 10.0;

class MusicDirector {
 public:
  explicit MusicDirector(Sky& sky) : sky_(sky) {}

  double music_volume_db_normal = -20.0;
  double music_volume_db_silent = -60.0;
  double fade_in_sec = 0.0;

  bool music_enabled = true;
  bool _music_started = false;
  std::string _last_track;
  double _boot_music_hold_until_unix_s = 0;
  double _suppress_volume_until_unix_s = 0;
  double _no_restart_until_unix_s = 0;
  double _last_t = 0;
  bool _fired_day_to_night = false, _fired_night_to_day = false;

  // The sky's start-up, after its pictures and clock: reads the lobby's choice and holds the music 10 s.
  void start();
  // The sky's frame, after the clock computed t: the phase edges and the watchdog.
  void frame(double dt, double t);

  void set_music_enabled(bool flag);
  eng::AudioPlayer* player() const { return player_.get(); }

  void _fade_volume_to(double target, double duration);
  void _suppress_volume_for(double sec);
  void _maybe_restore_volume();
  bool _is_night_phase_now() const;
  std::string _pick_random_track(std::span<const std::string_view> tracks);
  void _play_random_from(std::span<const std::string_view> tracks, bool fade_in = false);
  void _start_music_for_current_phase();
  void _play_space_music();
  void _play_evil_music();
  void _resume_phase_music();
  void _resume_best_background_music();
  void _schedule_phase_transition(bool to_night);
  void _enforce_music_liveness();
  void _on_music_finished();

 private:
  double now() const;
  bool space_visible() const;
  bool in_evil() const;
  bool in_start_hold() const { return now() < _boot_music_hold_until_unix_s; }
  std::span<const std::string_view> playlist_for_now() const;
  eng::AudioPlayer* ensure_player();
  bool current_is(std::string_view track) const;
  void play_track(const std::string& path, double volume_db);
  void _play_biome_track(std::string_view track, bool evil);
  // A one-shot wait that nothing cancels; it needs the music on and started when it fires. `key` names the
  // switch it is on the way to while it is the latest one asked for (see pending_).
  void after(double sec, std::string key, std::function<void()> fn);

  Sky& sky_;
  eng::NodeRef<eng::AudioPlayer> player_;
  std::shared_ptr<eng::Tween> fade_;
  double watchdog_accum_ = 0;
  // The switch whose dip is under way (a track's path, or PHASE_SWITCH): asking for it again, as the watchdog
  // does every half second while the old track still plays, does not start a second dip and wait.
  std::string pending_;
  eng::Rng rng_;
};

}  // namespace game
