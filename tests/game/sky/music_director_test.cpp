// The music director on one machine, as the audio server records it: the start hold, the precedence of space
// over the evil forest over the day's playlist with their cross-fades, the long fade at a change of phase, the
// end of a track, the watchdog and the lobby's switch.
#include "game/sky/music_director.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/assets/assets.hpp"
#include "engine/audio/null_audio.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/testing/harness.hpp"
#include "game/session/game_session.hpp"
#include "game/sky/sky.hpp"
#include "game/sky/music_record.hpp"

namespace {

using eng::testkit::Harness;
using eng::testkit::Instance;
using game::MusicDirector;
using game::Sky;

constexpr double DT = 1.0 / 64;

std::unique_ptr<eng::Node> music_screen(eng::Context& ctx) {
  game::register_sky_art(ctx.assets().catalog());
  game::register_music(ctx.assets().catalog());
  auto screen = std::make_unique<eng::Node>("WorldScreen");
  screen->make_child<eng::ScreenLayer>("SkyLayer", -10, false)->make_child<Sky>();
  return screen;
}

Harness::Opts opts(bool music_on = true) {
  Harness::Opts o;
  o.dt = DT;
  o.boot = [music_on](eng::Context& ctx) { ctx.singleton<game::GameSession>().music = music_on; };
  o.screen = music_screen;
  return o;
}

Sky& sky_of(Instance& i) { return *i.tree().first_in_role_as<Sky>("daynight"); }
MusicDirector& dir(Instance& i) { return sky_of(i).music; }
eng::NullAudio& audio(Instance& i) { return music_test::audio_of(*i.ctx); }
double db(Instance& i) { return dir(i).player()->volume_db; }
std::vector<std::string> plays(Instance& i) { return music_test::music_plays(*i.ctx); }
std::string playing(Instance& i) { return music_test::playing(*i.ctx); }
using music_test::in_list;
void seconds(Harness& h, double s) { h.frames(int(std::lround(s / DT))); }

// Puts the cycle at t seconds and runs one frame.
void at_t(Harness& h, Instance& i, double t) {
  sky_of(i)._epoch_unix_s = i.ctx->clock().unix_seconds() + DT - t;
  h.frame();
}

// Past the start hold with a day track playing at its normal level.
void past_start(Harness& h, Instance& i) {
  seconds(h, 10.1);
  ASSERT_TRUE(in_list(game::DAY_MUSIC, playing(i))) << playing(i);
  ASSERT_DOUBLE_EQ(db(i), -20.0);
}

TEST(MusicDirector, SilentForTheFirstTenSecondsThenADayTrackAtTheNormalLevel) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  seconds(h, 9.9);
  EXPECT_TRUE(plays(i).empty());
  ASSERT_TRUE(dir(i).player());
  EXPECT_EQ(dir(i).player()->name(), "Music");
  EXPECT_EQ(dir(i).player()->bus, "Master");
  EXPECT_DOUBLE_EQ(db(i), -60.0);
  seconds(h, 0.2);
  ASSERT_EQ(plays(i).size(), 1u);
  EXPECT_TRUE(in_list(game::DAY_MUSIC, plays(i)[0]));
  EXPECT_DOUBLE_EQ(db(i), -20.0);
  const auto changes = audio(i).records_of(eng::AudioRecord::Kind::Change);
  ASSERT_FALSE(changes.empty());
  EXPECT_DOUBLE_EQ(changes.back().volume_db, -20.0) << "the server hears the level";
}

// A walk from plain land into the evil forest, up into space and back: each boundary dips through silence in
// 0.75 s and brings the next track up over 0.75 s, with space over the forest over the playlist.
TEST(MusicDirector, AWalkThroughTheForestIntoSpaceAndBackSwitchesAtEachBoundaryWithItsFades) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  past_start(h, i);
  Sky& s = sky_of(i);
  const std::string day = playing(i);

  struct Step {
    const char* what;
    std::function<void()> move;
    std::string_view then_plays;
    bool rises_over_xfade;  // false: the playlist's track comes up over the 0.2-s lift
  };
  const Step walk[] = {
      {"into the evil forest", [&] { s.set_in_evil_forest(true); }, game::EVIL_FOREST_MUSIC[0], true},
      {"up into space", [&] { s.set_space_progress(0.05); }, game::SPACE_MUSIC[0], true},
      {"higher in space", [&] { s.set_space_progress(0.9); }, game::SPACE_MUSIC[0], true},
      {"back down into the forest", [&] { s.set_space_progress(0.0); }, game::EVIL_FOREST_MUSIC[0], true},
      {"out to plain land", [&] { s.set_in_evil_forest(false); }, "day", false},
  };
  std::string before = day;
  for (const Step& st : walk) {
    SCOPED_TRACE(st.what);
    const size_t started = plays(i).size();
    st.move();
    if (st.then_plays == before) {  // no boundary: the track plays on untouched
      seconds(h, 1.6);
      EXPECT_EQ(plays(i).size(), started);
      EXPECT_EQ(playing(i), before);
      EXPECT_DOUBLE_EQ(db(i), -20.0);
      continue;
    }
    seconds(h, 0.375);
    EXPECT_EQ(playing(i), before) << "the old track fades on";
    EXPECT_LT(db(i), -30.0);
    EXPECT_GT(db(i), -50.0);
    seconds(h, 0.42);
    ASSERT_EQ(plays(i).size(), started + 1) << "one new track after the dip";
    const std::string now = plays(i).back();
    if (st.then_plays == "day") {
      EXPECT_TRUE(in_list(game::DAY_MUSIC, now)) << now;
    } else {
      EXPECT_EQ(now, st.then_plays);
    }
    const auto started_at = audio(i).records_of(eng::AudioRecord::Kind::Play).back();
    EXPECT_DOUBLE_EQ(started_at.volume_db, -60.0) << "a new track starts silent";
    if (st.rises_over_xfade) {  // (the watchdog's lift may bring it up sooner)
      seconds(h, 0.3);
      EXPECT_GT(db(i), -60.0);
      seconds(h, 0.5);
    } else {
      seconds(h, 0.25);
    }
    EXPECT_DOUBLE_EQ(db(i), -20.0);
    EXPECT_EQ(playing(i), now);
    before = now;
  }
}

TEST(MusicDirector, SpaceEnteredFromTheForestAndTheForestLeftForSpaceKeepSpaceFirst) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  past_start(h, i);
  Sky& s = sky_of(i);
  s.set_space_progress(0.5);
  seconds(h, 1.6);
  EXPECT_EQ(playing(i), game::SPACE_MUSIC[0]);
  // Entering the forest while the space sky shows asks for nothing; leaving it keeps the space track.
  const size_t n = plays(i).size();
  s.set_in_evil_forest(true);
  seconds(h, 1.6);
  s.set_in_evil_forest(false);
  seconds(h, 1.6);
  EXPECT_EQ(plays(i).size(), n);
  EXPECT_EQ(playing(i), game::SPACE_MUSIC[0]);
  EXPECT_DOUBLE_EQ(db(i), -20.0);
}

TEST(MusicDirector, TheDuskEdgeFadesOutOverThirtySecondsAndANightTrackStartsFortySecondsOn) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  past_start(h, i);
  at_t(h, i, 269.5);
  const size_t n = plays(i).size();
  seconds(h, 0.55);  // over the edge at 270 s
  EXPECT_TRUE(dir(i)._fired_day_to_night);
  seconds(h, 15);
  EXPECT_LT(db(i), -30.0);
  EXPECT_GT(db(i), -50.0);
  seconds(h, 15);  // t = 300
  EXPECT_LE(db(i), -59.9);
  EXPECT_EQ(plays(i).size(), n) << "the old track runs on silently";
  seconds(h, 9.8);
  EXPECT_EQ(plays(i).size(), n);
  seconds(h, 0.4);  // t = 310
  ASSERT_EQ(plays(i).size(), n + 1);
  EXPECT_TRUE(in_list(game::NIGHT_MUSIC, plays(i).back())) << plays(i).back();
  seconds(h, 0.3);
  EXPECT_DOUBLE_EQ(db(i), -20.0);

  // Time running back resets the edges; an edge crossed in the forest is skipped for that cycle.
  at_t(h, i, 5);
  EXPECT_FALSE(dir(i)._fired_day_to_night);
  sky_of(i).set_in_evil_forest(true);
  seconds(h, 2);
  at_t(h, i, 400);
  EXPECT_FALSE(dir(i)._fired_day_to_night);
  EXPECT_EQ(playing(i), game::EVIL_FOREST_MUSIC[0]);
}

TEST(MusicDirector, TheDawnEdgeBringsADayTrackTenSecondsIntoTheNextCycle) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  seconds(h, 10.1);
  at_t(h, i, 400);  // a night: the jump crosses the dusk edge, which starts its fade
  seconds(h, 41);
  ASSERT_TRUE(in_list(game::NIGHT_MUSIC, playing(i))) << playing(i);
  at_t(h, i, 569.5);
  const size_t n = plays(i).size();
  seconds(h, 1);
  EXPECT_TRUE(dir(i)._fired_night_to_day);
  seconds(h, 39.6);  // t = 10.1 of the next cycle
  ASSERT_EQ(plays(i).size(), n + 1);
  EXPECT_TRUE(in_list(game::DAY_MUSIC, plays(i).back())) << plays(i).back();
}

TEST(MusicDirector, AnEndedTrackIsFollowedAtOnceByAnotherOfThePlaylist) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  past_start(h, i);
  const std::string first = playing(i);
  ASSERT_TRUE(h.run_until([&] { return plays(i).size() == 2; }, int(50 / DT)));
  EXPECT_NE(plays(i)[1], first);
  EXPECT_TRUE(in_list(game::DAY_MUSIC, plays(i)[1]));
  EXPECT_EQ(audio(i).records_of(eng::AudioRecord::Kind::End).size(), 1u);
  EXPECT_DOUBLE_EQ(db(i), -20.0) << "without a gap or a fade";
}

TEST(MusicDirector, TheWatchdogRestartsMusicThatStopped) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  past_start(h, i);
  dir(i).player()->stop();
  const size_t n = plays(i).size();
  seconds(h, 0.5 + 0.75 + 0.1);
  ASSERT_EQ(plays(i).size(), n + 1);
  EXPECT_FALSE(playing(i).empty());
  seconds(h, 0.3);
  EXPECT_DOUBLE_EQ(db(i), -20.0);
}

TEST(MusicDirector, ARandomPickNeverRepeatsTheLastTrackUnlessTheListHasOne) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  h.frame();
  MusicDirector& d = dir(i);
  std::map<std::string, int> seen;
  for (int k = 0; k < 1000; ++k) {
    const std::string last = d._last_track;
    const std::string t = d._pick_random_track(game::DAY_MUSIC);
    ASSERT_NE(t, last);
    d._last_track = t;
    ++seen[t];
  }
  EXPECT_EQ(seen.size(), 3u);
  d._last_track = std::string(game::SPACE_MUSIC[0]);
  EXPECT_EQ(d._pick_random_track(game::SPACE_MUSIC), game::SPACE_MUSIC[0]);
  EXPECT_EQ(d._pick_random_track({}), "");
}

TEST(MusicDirector, MusicOffInTheLobbyMeansNoMusicAtAll) {
  Harness h(opts(false));
  Instance& i = h.add_instance("solo");
  seconds(h, 11);
  Sky& s = sky_of(i);
  s.set_in_evil_forest(true);
  seconds(h, 2);
  s.set_space_progress(0.5);
  seconds(h, 2);
  s.set_in_evil_forest(false);
  s.set_space_progress(0);
  at_t(h, i, 269);
  seconds(h, 45);
  EXPECT_TRUE(plays(i).empty());
  EXPECT_FALSE(dir(i)._music_started);

  // Switched on during play, music that never started stays silent; after a start, off stops it at once.
  dir(i).set_music_enabled(true);
  seconds(h, 2);
  EXPECT_TRUE(plays(i).empty());
}

TEST(MusicDirector, SwitchedOffDuringPlayStopsAndOnAgainResumes) {
  Harness h(opts());
  Instance& i = h.add_instance("solo");
  past_start(h, i);
  dir(i).set_music_enabled(false);
  EXPECT_TRUE(playing(i).empty());
  EXPECT_EQ(dir(i).player()->stream, nullptr);
  const size_t n = plays(i).size();
  seconds(h, 3);
  EXPECT_EQ(plays(i).size(), n);
  dir(i).set_music_enabled(true);
  seconds(h, 1.2);
  EXPECT_EQ(plays(i).size(), n + 1);
  EXPECT_DOUBLE_EQ(db(i), -20.0);
}

}  // namespace
