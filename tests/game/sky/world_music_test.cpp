// The music of a real world screen, as the game builds and wires it: a walk from plain land into the evil forest
// and up past the summit into space switches the music at each boundary through silence, as the audio server
// records it; each machine plays for its own player; the lobby's music switch turned off means no music in the world.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/null_audio.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/player.hpp"
#include "game/sky/music_director.hpp"
#include "game/sky/parallax_background.hpp"
#include "game/sky/sky.hpp"
#include "game/world_model/biome_layout.hpp"
#include "game/sky/music_record.hpp"
#include "game/sky/world_walk.hpp"

namespace {

using namespace hosting_test;
using world_model::CHUNK_SIZE;
using world_model::TILE_SIZE_PX;

constexpr double DT = 1.0 / 30;

game::Sky& sky_of(Instance& i) { return *i.tree().first_in_role_as<game::Sky>("daynight"); }
eng::NullAudio& audio(Instance& i) { return music_test::audio_of(*i.ctx); }
std::vector<std::string> music_plays(Instance& i) { return music_test::music_plays(*i.ctx); }
std::string playing(Instance& i) { return music_test::playing(*i.ctx); }
using music_test::in_list;
using world_walk::local;
using world_walk::stand_at;
void seconds(Harness& h, double s) { world_walk::seconds(h, s, DT); }
void hold_at(Harness& h, Instance& i, int x, int row, double s) { world_walk::hold_at(h, i, x, row, s, DT); }

TEST(WorldMusic, AWalkIntoTheEvilForestAndUpPastTheSummitIntoSpaceSwitchesTrackAtEachBoundary) {
  Harness h(opts(DT));
  Instance& host = host_world(h);
  ASSERT_TRUE(h.run_until([&] { return local(host) != nullptr; }));
  auto* backdrop_ptr = host.tree().first_in_role_as<game::ParallaxBackground>("parallax_biome");
  ASSERT_TRUE(backdrop_ptr);
  game::ParallaxBackground& backdrop = *backdrop_ptr;
  game::World& w = *world(host);
  game::Sky& sky = sky_of(host);

  // Plain land at the start: a day track after the start hold.
  ASSERT_EQ(w.terrain._biome_for_chunk({0, 0}), world_model::BIOME_NORMAL);
  seconds(h, 10.5);
  ASSERT_EQ(music_plays(host).size(), 1u);
  EXPECT_TRUE(in_list(game::DAY_MUSIC, playing(host))) << playing(host);

  // Into the evil forest.
  world_walk::keep_the_stalking_enemy_away(w);
  int evil_cx = 0;
  while (!w.terrain.is_evil_chunk({evil_cx, 0}) && evil_cx > -400) --evil_cx;
  ASSERT_TRUE(w.terrain.is_evil_chunk({evil_cx, 0}));
  const int ex = evil_cx * CHUNK_SIZE + 32;
  stand_at(h, host, ex, w.terrain._get_surface_y_at(ex));
  seconds(h, 2);
  // The world's own frame told the sky and the backdrop where the player stands.
  EXPECT_TRUE(sky.in_evil_forest());
  EXPECT_TRUE(backdrop.redwoods_enabled());
  EXPECT_EQ(playing(host), game::EVIL_FOREST_MUSIC[0]);
  EXPECT_EQ(music_plays(host).size(), 2u);

  // Up the mountain: the summit is built once its chunk is generated; a block placed above the apex lifts the
  // player past it, and the player's own step fades the sky to space.
  const int m = w.terrain._vorblemountain_left_threshold();
  bool apex_known = false;
  for (int cx = m; cx < m + 8 && !apex_known; ++cx) {
    const int x = cx * CHUNK_SIZE + 32;
    stand_at(h, host, x, w.terrain._get_surface_y_at(x));
    apex_known = h.run_until([&] { return w.summit._summit_apex_y != 0; }, 30);
  }
  ASSERT_TRUE(apex_known) << "the summit was built";
  const int ax = int(w.summit._summit_apex_x), ay = int(w.summit._summit_apex_y);
  stand_at(h, host, ax, ay);
  hold_at(h, host, ax, ay, 1.0);
  EXPECT_FALSE(sky.space_visible()) << "at the apex itself " << sky.space_progress();
  EXPECT_FALSE(sky.in_evil_forest());
  EXPECT_EQ(sky.day_variant(), game::DayVariant::VORBLE) << "the mountain is a vorble biome";
  EXPECT_TRUE(backdrop.vorble_enabled());
  EXPECT_FALSE(backdrop.redwoods_enabled());
  EXPECT_TRUE(in_list(game::DAY_MUSIC, playing(host))) << "out of the forest the day's playlist came back";
  hold_at(h, host, ax, ay - 8, 2.5);  // eight rows above it, as on a tower built there
  EXPECT_TRUE(sky.space_visible()) << sky.space_progress();
  EXPECT_EQ(playing(host), game::SPACE_MUSIC[0]);

  // Down onto the ground again, outside the forest: the day's playlist returns.
  stand_at(h, host, 32, w.terrain._get_surface_y_at(32));
  seconds(h, 2.5);
  EXPECT_FALSE(sky.space_visible());
  EXPECT_FALSE(backdrop.vorble_enabled());
  EXPECT_TRUE(in_list(game::DAY_MUSIC, playing(host))) << playing(host);

  // Every switch went through silence: the old track faded to the silent level before the next one started there,
  // and each track rose to the normal level, as the audio server heard it.
  struct Heard {
    std::string stream;
    eng::VoiceId id;
    double last_db, loudest_db;
  };
  std::vector<Heard> heard;
  for (const auto& r : audio(host).records()) {
    if (!r.stream.starts_with("music/")) continue;
    if (r.kind == eng::AudioRecord::Kind::Play) {
      EXPECT_DOUBLE_EQ(r.volume_db, -60.0) << r.stream;
      if (!heard.empty()) EXPECT_LE(heard.back().last_db, -59.0) << "before " << r.stream;
      heard.push_back({r.stream, r.id, r.volume_db, r.volume_db});
    } else if (r.kind == eng::AudioRecord::Kind::Change && !heard.empty() && r.id == heard.back().id) {
      heard.back().last_db = r.volume_db;
      heard.back().loudest_db = std::max(heard.back().loudest_db, r.volume_db);
    }
  }
  std::vector<std::string> order;
  for (const Heard& x : heard) {
    EXPECT_NEAR(x.loudest_db, -20.0, 1e-9) << x.stream;
    order.push_back(x.stream);
  }
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order[1], game::EVIL_FOREST_MUSIC[0]);
  EXPECT_TRUE(in_list(game::DAY_MUSIC, order[2]));
  EXPECT_EQ(order[3], game::SPACE_MUSIC[0]);
  EXPECT_DOUBLE_EQ(sky.music.player()->volume_db, -20.0);
}

// Each machine chooses its own music from where its own player stands; nothing of it travels.
TEST(WorldMusic, EachMachinePlaysForItsOwnPlayer) {
  Harness h(opts(DT));
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c1, 2); }));
  seconds(h, 10.5);
  EXPECT_TRUE(in_list(game::DAY_MUSIC, playing(host))) << playing(host);
  const std::string joiners = playing(c1);
  EXPECT_TRUE(in_list(game::DAY_MUSIC, joiners)) << joiners;

  game::World& w = *world(host);
  world_walk::keep_the_stalking_enemy_away(w);
  int cx = 0;
  while (!w.terrain.is_evil_chunk({cx, 0}) && cx > -400) --cx;
  const int x = cx * CHUNK_SIZE + 32;
  stand_at(h, host, x, w.terrain._get_surface_y_at(x));
  seconds(h, 2);
  EXPECT_EQ(playing(host), game::EVIL_FOREST_MUSIC[0]);
  EXPECT_FALSE(sky_of(c1).in_evil_forest());
  EXPECT_EQ(playing(c1), joiners) << "the joiner's player stayed in plain land";
  EXPECT_EQ(music_plays(c1).size(), 1u);
}

TEST(WorldMusic, MusicSwitchedOffInTheLobbyMeansNoMusicInTheWorld) {
  Harness h(opts(DT));
  Instance& host = h.add_host("host");
  host.ctx->singleton<game::GameSession>().music = false;
  set_session(host, "Quiet", true);
  game::open_world_screen(*host.ctx);
  ASSERT_TRUE(h.run_until([&] { return local(host) != nullptr; }));
  seconds(h, 12);
  EXPECT_TRUE(music_plays(host).empty());
  EXPECT_FALSE(sky_of(host).music.music_enabled);
}

}  // namespace
