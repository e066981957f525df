// The music director: which track plays, its fades, the phase changes and the watchdog.
#include "game/sky/music_director.hpp"

#include <algorithm>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/scene/tween.hpp"
#include "game/session/game_session.hpp"
#include "game/sky/sky.hpp"
#include "game/world_model/sound_recipes.hpp"

namespace game {

namespace {

constexpr const char* PLAYER_NAME = "Music";
constexpr double FADED_MARGIN_DB = 1.0;   // a volume within this of the silent level counts as faded out
constexpr double LIFT_SEC = 0.2;
constexpr double PHASE_SUPPRESS_EXTRA_SEC = 0.1;
constexpr const char* PHASE_SWITCH = "phase";

// The paths come from the track arrays in the header, so a renamed track carries over by itself,
// but a track added there gets a synthesised sound only once it has a row here.
struct TrackRecipe {
  std::string_view path;
  uint32_t seed;
  MusicMood mood;
};
constexpr TrackRecipe RECIPES[] = {
    {DAY_MUSIC[0], 101, MusicMood::Day},     {DAY_MUSIC[1], 102, MusicMood::Day},
    {DAY_MUSIC[2], 103, MusicMood::Day},     {NIGHT_MUSIC[0], 201, MusicMood::Night},
    {NIGHT_MUSIC[1], 202, MusicMood::Night}, {EVIL_FOREST_MUSIC[0], 301, MusicMood::Evil},
    {SPACE_MUSIC[0], 401, MusicMood::Space},
};

}  // namespace

void register_music(eng::ProceduralCatalog& catalog) {
  for (const TrackRecipe& r : RECIPES)
    catalog.add_sound(std::string(r.path), [r](std::string_view) { return make_music(r.seed, r.mood); });
}

double MusicDirector::now() const { return sky_.ctx().clock().unix_seconds(); }
bool MusicDirector::space_visible() const { return sky_.space_visible(); }
bool MusicDirector::in_evil() const { return sky_.in_evil_forest(); }

// 1.
void MusicDirector::start() {
  music_enabled = sky_.ctx().singleton<GameSession>().music;
  rng_.randomize(sky_.ctx());
  ensure_player();
  _boot_music_hold_until_unix_s = now() + MUSIC_START_HOLD_SEC;
  auto timer = sky_.tree().create_timer(MUSIC_START_HOLD_SEC, false);
  // Connected directly and not through after(), which drops its work until _music_started is true;
  // the function called here is one of those that set that flag.
  timer->timeout.connect([this] { _start_music_for_current_phase(); }, sky_.lifetime());
}

// Adopts a child already named PLAYER_NAME or makes one, then caches it. The settings and the
// finished connection are made only on that slow path, so repeated calls do not connect the
// handler twice. Callers must expect null when the name is held by another type of node.
eng::AudioPlayer* MusicDirector::ensure_player() {
  if (eng::AudioPlayer* p = player_.get()) return p;
  auto* p = dynamic_cast<eng::AudioPlayer*>(sky_.find(PLAYER_NAME));
  if (!p) {
    if (sky_.find(PLAYER_NAME)) return nullptr;  // the name is taken by something that cannot play
    p = sky_.make_child<eng::AudioPlayer>(PLAYER_NAME);
  }
  p->autoplay = false;
  p->loop = false;
  p->bus = eng::MASTER_BUS;
  p->volume_db = music_volume_db_silent;
  p->finished.connect([this] { _on_music_finished(); }, sky_.lifetime());
  player_ = p->ref_as<eng::AudioPlayer>();
  return p;
}

void MusicDirector::after(double sec, std::string key, std::function<void()> fn) {
  auto timer = sky_.tree().create_timer(sec, false);
  timer->timeout.connect(
      [this, key = std::move(key), fn = std::move(fn)] {
        // The key is released before the test below, so a wait whose work is dropped cannot leave
        // pending_ blocking the next request for the same switch. If a later request has replaced
        // pending_, the keys differ and the newer one stays.
        if (pending_ == key) pending_.clear();
        if (music_enabled && _music_started) fn();
      },
      sky_.lifetime());
}

// 2.
void MusicDirector::_fade_volume_to(double target, double duration) {
  eng::AudioPlayer* p = player_.get();
  if (!p) return;
  // Only one fade may write the volume, so the earlier one is stopped first. The steps hold a
  // NodeRef and not the raw pointer, because the tween may still run after the player is gone.
  if (fade_) fade_->kill();
  eng::NodeRef<eng::AudioPlayer> ref = player_;
  fade_ = eng::create_tween(sky_);
  fade_->to([ref] { return ref ? ref.get()->volume_db : 0.0; },
            [ref](double v) {
              if (ref) ref.get()->volume_db = v;
            },
            target, std::max(duration, 0.0));
}

void MusicDirector::_suppress_volume_for(double sec) {
  // The later deadline wins: a 0.75 s biome dip asked for during the 70.1 s hold of a phase change
  // does not shorten that hold. Only _maybe_restore_volume and the watchdog obey it; explicit
  // fades go ahead.
  _suppress_volume_until_unix_s = std::max(_suppress_volume_until_unix_s, now() + std::max(sec, 0.0));
}

void MusicDirector::_maybe_restore_volume() {
  eng::AudioPlayer* p = player_.get();
  if (!music_enabled || !p || !_music_started) return;
  const double t = now();
  if (t < _suppress_volume_until_unix_s || t < _boot_music_hold_until_unix_s) return;
  // With the silent level at -60 dB the lift happens at -59 dB or below. A fade that is still
  // above that is left to finish by itself.
  if (p->volume_db <= music_volume_db_silent + FADED_MARGIN_DB) _fade_volume_to(music_volume_db_normal, LIFT_SEC);
}

bool MusicDirector::_is_night_phase_now() const {
  // Without a running cycle the day list is used. Otherwise the list changes where the day alpha
  // crosses one half, and exactly 0.5 still counts as day.
  if (sky_.cycle_length_sec <= 0) return false;
  return sky_._last_day_alpha < 0.5;
}

std::span<const std::string_view> MusicDirector::playlist_for_now() const {
  if (_is_night_phase_now()) return NIGHT_MUSIC;
  return DAY_MUSIC;
}

std::string MusicDirector::_pick_random_track(std::span<const std::string_view> tracks) {
  if (tracks.empty()) return {};
  std::vector<std::string_view> candidates;
  // Leaves out the track played last, so after music/day_2.wav the draw is between the first and
  // third day tracks. A list of one has to repeat itself.
  for (std::string_view t : tracks)
    if (tracks.size() == 1 || t != _last_track) candidates.push_back(t);
  // Reached when a longer list holds nothing but the last track; the full list is then used so
  // that the index range below is not empty.
  if (candidates.empty()) candidates.assign(tracks.begin(), tracks.end());
  return std::string(candidates[size_t(rng_.randi_range(0, int64_t(candidates.size()) - 1))]);
}

bool MusicDirector::current_is(std::string_view track) const {
  eng::AudioPlayer* p = player_.get();
  return p && p->stream && p->stream_path == track;
}

void MusicDirector::play_track(const std::string& path, double volume_db) {
  eng::AudioPlayer* p = ensure_player();
  if (!p) return;
  // Biome tracks are recorded here too. After a visit to space the last track is the space one, so
  // the day track heard before it may be drawn again.
  _last_track = path;
  p->stream = sky_.ctx().assets().sound(path);
  p->stream_path = path;
  p->volume_db = volume_db;
  p->play(0);
}

// 3.
void MusicDirector::_play_random_from(std::span<const std::string_view> tracks, bool fade_in) {
  // While a biome owns the music, random tracks are refused here, which lets callers ask without
  // checking the place first.
  if (!_music_started || !music_enabled || space_visible() || in_evil()) return;
  if (!ensure_player()) {
    sky_.ctx().log().warning("Music player missing; cannot play.");
    return;
  }
  const std::string track = _pick_random_track(tracks);
  if (track.empty()) return;
  if (fade_in) {
    play_track(track, music_volume_db_silent);
    _fade_volume_to(music_volume_db_normal, fade_in_sec);
  } else {
    play_track(track, music_volume_db_normal);
  }
}

// 4.
void MusicDirector::_start_music_for_current_phase() {
  if (!music_enabled) return;
  // Set before the calls below, since both the volume lift and the random pick refuse to act until
  // it is true.
  _music_started = true;
  _maybe_restore_volume();
  if (space_visible())
    _play_space_music();
  else if (in_evil())
    _play_evil_music();
  else
    _play_random_from(playlist_for_now(), true);
}

// 5 and 6: the dip, then the biome's track from its start.
void MusicDirector::_play_biome_track(std::string_view track, bool evil) {
  if (!music_enabled) return;
  _music_started = true;
  eng::AudioPlayer* p = ensure_player();
  // Nothing to do when the track is already sounding or its dip is under way. A track that is
  // loaded but has stopped passes this test and is started again after the dip.
  if (!p || (current_is(track) && p->is_playing()) || pending_ == track) return;
  _fade_volume_to(music_volume_db_silent, BIOME_XFADE_SEC);
  _suppress_volume_for(BIOME_XFADE_SEC);
  pending_ = std::string(track);
  // The wait keeps only a view of the path, which holds because both callers pass constants of
  // static lifetime. The old track plays on during the 0.75 s dip, and the new one takes another
  // 0.75 s to rise.
  after(BIOME_XFADE_SEC, pending_, [this, track, evil] {
    // The place may have changed during the wait, so it is read again: space outranks the forest,
    // and a biome left in the meantime hands over to whatever fits now.
    if (evil && space_visible()) return _play_space_music();
    if (evil ? !in_evil() : !space_visible()) return _resume_best_background_music();
    // A second wait that finds its track already playing brings it up without starting it again.
    eng::AudioPlayer* now_playing = player_.get();
    if (!now_playing || !current_is(track) || !now_playing->is_playing())
      play_track(std::string(track), music_volume_db_silent);
    _fade_volume_to(music_volume_db_normal, BIOME_XFADE_SEC);
  });
  // Ends the pause set by a phase change, so that a day or night track finishing after the forest
  // is left can be followed at once.
  if (evil) _no_restart_until_unix_s = 0;
}

void MusicDirector::_play_space_music() { _play_biome_track(SPACE_MUSIC[0], false); }
void MusicDirector::_play_evil_music() { _play_biome_track(EVIL_FOREST_MUSIC[0], true); }

// 7.
void MusicDirector::_resume_phase_music() {
  if (!music_enabled) return;
  _music_started = true;
  // The watchdog runs every 0.5 s and the dip lasts 0.75 s, so a stopped player makes it ask again
  // before the wait is over; without this test the dip would start afresh.
  if (pending_ == PHASE_SWITCH) return;
  _fade_volume_to(music_volume_db_silent, BIOME_XFADE_SEC);
  _suppress_volume_for(BIOME_XFADE_SEC);
  pending_ = PHASE_SWITCH;
  after(BIOME_XFADE_SEC, pending_, [this] {
    if (space_visible()) return _play_space_music();
    if (in_evil()) return _play_evil_music();
    _play_random_from(playlist_for_now(), true);
    _maybe_restore_volume();
  });
}

// 8.
void MusicDirector::_resume_best_background_music() {
  if (space_visible())
    _play_space_music();
  else if (in_evil())
    _play_evil_music();
  else
    _resume_phase_music();
}

// 9 and 10, every frame.
void MusicDirector::frame(double dt, double t) {
  const double length = sky_.cycle_length_sec;
  // Time running backwards means a new cycle, or an epoch that moved, and arms both edges again.
  // _last_t still holds the old, larger value here, so the wrap itself does not count as crossing
  // dusk.
  if (t < _last_t) _fired_day_to_night = _fired_night_to_day = false;
  const double dusk = std::max(length / 2 - SWITCH_WARN_SEC, 0.0);
  const double dawn = std::max(length - SWITCH_WARN_SEC, 0.0);
  // In a 600 s cycle dusk is 270 and dawn 570, so a step from 269.9 to 270.1 fires the change to
  // night. An edge refused because of a biome is not retried, since _last_t moves past it.
  if (_last_t < dusk && dusk <= t && !_fired_day_to_night) _schedule_phase_transition(true);
  if (_last_t < dawn && dawn <= t && !_fired_night_to_day) _schedule_phase_transition(false);
  _last_t = t;

  watchdog_accum_ += dt;
  if (watchdog_accum_ >= MUSIC_WATCHDOG_PERIOD) {
    watchdog_accum_ = 0;
    _enforce_music_liveness();
  }
}

void MusicDirector::_schedule_phase_transition(bool to_night) {
  if (in_evil() || space_visible() || in_start_hold() || !_music_started || !music_enabled) return;
  _no_restart_until_unix_s = now() + NEXT_PHASE_DELAY_SEC;
  _fade_volume_to(music_volume_db_silent, FADE_OUT_SEC);
  // Keeps the watchdog from lifting the volume for 30 + 40 + 0.1 = 70.1 s; otherwise it would undo
  // the fade as soon as the player fell silent.
  _suppress_volume_for(FADE_OUT_SEC + NEXT_PHASE_DELAY_SEC + PHASE_SUPPRESS_EXTRA_SEC);
  (to_night ? _fired_day_to_night : _fired_night_to_day) = true;
  // The wait outlasts the 30 s fade by 10 s of silence, and the list is read when it ends, 10 s
  // past the half or full cycle. pending_ is not set here, so a biome switch asked for meanwhile
  // goes ahead.
  after(NEXT_PHASE_DELAY_SEC, "", [this] {
    if (space_visible()) return _play_space_music();
    if (in_evil()) return _play_evil_music();
    _play_random_from(playlist_for_now(), true);
    _no_restart_until_unix_s = 0;
  });
}

void MusicDirector::_enforce_music_liveness() {
  if (!music_enabled || in_start_hold() || !_music_started) return;
  eng::AudioPlayer* p = ensure_player();
  if (!p) return;
  // A stopped player goes through the full choice of music. One that plays is checked for the
  // right track only in a biome; day against night is left to the phase change.
  if (!p->is_playing()) return _resume_best_background_music();
  const bool lift_allowed = now() >= _suppress_volume_until_unix_s;
  if (space_visible()) {
    if (!current_is(SPACE_MUSIC[0])) return _play_space_music();
  } else if (in_evil()) {
    if (!current_is(EVIL_FOREST_MUSIC[0])) return _play_evil_music();
  }
  if (lift_allowed) _maybe_restore_volume();
}

// 11.
void MusicDirector::_on_music_finished() {
  if (!music_enabled) return;
  if (space_visible()) {
    _maybe_restore_volume();
    return _play_space_music();
  }
  if (in_evil()) {
    _maybe_restore_volume();
    return _play_evil_music();
  }
  // Looping is off, so this handler chains one track to the next. During the 40 s after a phase
  // edge it stays quiet and leaves the next start to the wait already running.
  if (now() < _no_restart_until_unix_s) return;
  _play_random_from(playlist_for_now(), false);
}

// 12.
void MusicDirector::set_music_enabled(bool flag) {
  // Stored first because the volume lift below tests it. Switching off leaves _music_started as it
  // was, so switching on again later resumes the music for the present place.
  music_enabled = flag;
  _maybe_restore_volume();
  if (!flag) {
    if (fade_) fade_->kill();
    fade_.reset();
    if (eng::AudioPlayer* p = player_.get()) {
      p->stop();
      p->stream.reset();
      p->stream_path.clear();
    }
    _no_restart_until_unix_s = 0;
    pending_.clear();
  } else if (_music_started) {
    _resume_best_background_music();
  }
}

}  // namespace game
