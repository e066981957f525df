// The audio model through the recording backend: decibels, buses, distance and pan, pitch, endings;
// and the node players on top of it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/null_audio.hpp"
#include "engine/audio/openal_audio.hpp"
#include "engine/core/context.hpp"
#include "support/test_support.hpp"

namespace {

using namespace eng;

// The sample count is cut down to a whole number, so a stream may run a fraction of a sample short
// of `sec`.
std::shared_ptr<const AudioStream> stream_of(double sec) {
  auto s = std::make_shared<AudioStream>();
  s->pcm.assign(size_t(sec * s->sample_rate), 1000);
  return s;
}

struct AudioTest : ::testing::Test {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  Context ctx{testsupport::headless_options(clock)};
  // Looked up on each call, so it follows a server swapped in by set_audio(). The reference cast
  // throws std::bad_cast if the context runs another backend.
  NullAudio& audio() { return dynamic_cast<NullAudio&>(ctx.audio()); }
  // Time moves by `dt` per frame, so frames(4) plays 0.4 s of sound at normal pitch.
  void frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) ctx.frame(dt);
  }
};

// Decibels add up along the route from voice to bus to Master, and the gain is 10^(dB/20): a voice
// at 0 on SFX at -20 under Master at -20 totals -40 dB, which is 0.01. A mute on the route forces
// 0.
TEST_F(AudioTest, HeadlessContextsRecordAndGainFollowsDecibelsAndBuses) {
  EXPECT_STREQ(ctx.audio().backend_name(), "null");
  struct Case { const char* bus; double voice_db, sfx_db, master_db; bool mute_sfx, mute_master; double gain; };
  const Case cases[] = {
      {"Master", 0, 0, 0, false, false, 1.0},
      {"SFX", 8, 0, 0, false, false, std::pow(10.0, 0.4)},
      {"SFX", -6, 0, 0, false, false, std::pow(10.0, -0.3)},
      {"SFX", 0, -20, 0, false, false, 0.1},
      {"SFX", 0, -20, -20, false, false, 0.01},        // SFX feeds Master
      {"Master", 0, -20, -6, false, false, std::pow(10.0, -0.3)},  // the SFX bus does not touch Master voices
      {"SFX", 0, 0, 0, true, false, 0.0},
      {"Master", 0, 0, 0, true, false, 1.0},
      {"SFX", 0, 0, 0, false, true, 0.0},
      {"Nowhere", 0, 0, -20, false, false, 0.1},       // unknown buses route to Master
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bus << " " << c.voice_db << " dB");
    // Both buses are set in full for every row, since levels and mutes would otherwise carry over
    // from the row before.
    audio().set_bus_volume_db("SFX", c.sfx_db);
    audio().set_bus_volume_db("Master", c.master_db);
    audio().set_bus_mute("SFX", c.mute_sfx);
    audio().set_bus_mute("Master", c.mute_master);
    VoiceParams p;
    p.bus = c.bus;
    p.volume_db = c.voice_db;
    VoiceId id = audio().play(stream_of(1), p, "sounds/x.ogg");
    ASSERT_NE(id, 0u);
    EXPECT_NEAR(audio().mix(id)->gain, c.gain, 1e-9);
    // `r` refers into the record list, and stop() adds a record of its own, so the checks on it
    // come first.
    const AudioRecord& r = audio().records().back();
    EXPECT_EQ(r.kind, AudioRecord::Kind::Play);
    EXPECT_EQ(r.stream, "sounds/x.ogg");
    EXPECT_DOUBLE_EQ(r.volume_db, c.voice_db);
    EXPECT_NEAR(r.gain, c.gain, 1e-9);
    audio().stop(id);
  }
  EXPECT_TRUE(ctx.log().contains("unknown bus"));
}

// Gain is (1 - distance / max_distance) raised to the attenuation: 450 of 900 px gives 0.5, or
// 0.25 with attenuation 2. Pan is dx / 640 held within -1 to 1, so 899 px to the right gives 1
// while the gain is still 1/900. Vertical distance lowers the gain but leaves the pan at 0.
TEST_F(AudioTest, PositionalGainFallsToZeroAtMaxDistanceAndPansWithDx) {
  audio().set_listener({1000, 500}, 640);
  struct Case { Vec2 at; double atten; double gain; double pan; };
  const Case cases[] = {
      {{1000, 500}, 1, 1.0, 0},
      {{1450, 500}, 1, 0.5, 450.0 / 640},
      {{1000, 50}, 1, 0.5, 0},
      {{1450, 500}, 2, 0.25, 450.0 / 640},
      {{1899, 500}, 1, 1.0 / 900, 1},
      {{1900, 500}, 1, 0, 1},   // exactly at max distance: silent
      {{100, 500}, 1, 0, -1},
      {{4000, 500}, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    VoiceParams p;
    p.positional = true;
    p.position = c.at;
    p.max_distance = 900;
    p.attenuation = c.atten;
    VoiceId id = audio().play(stream_of(1), p);
    EXPECT_NEAR(audio().mix(id)->gain, c.gain, 1e-9);
    EXPECT_NEAR(audio().mix(id)->pan, c.pan, 1e-9);
    audio().stop(id);
  }
  // Moving the listener re-mixes a playing voice.
  VoiceParams p;
  p.positional = true;
  p.position = {1000, 500};
  p.max_distance = 900;
  VoiceId id = audio().play(stream_of(1), p);
  // Dropping the Play record and earlier ones leaves just what the listener's move causes.
  audio().clear_records();
  // The listener is now 900 px below the voice, exactly the maximum distance. The voice falls
  // silent but stays alive, so mix() can still be asked about it.
  audio().set_listener({1000, 1400}, 640);
  ASSERT_EQ(audio().records_of(AudioRecord::Kind::Change).size(), 1u);
  EXPECT_EQ(audio().mix(id)->gain, 0);
}

TEST_F(AudioTest, PitchIsPassedThroughAndScalesPlaybackTime) {
  VoiceParams p;
  p.pitch = 2.0;
  VoiceId id = audio().play(stream_of(1.0), p);
  EXPECT_DOUBLE_EQ(audio().records().back().pitch, 2.0);
  // Four frames of 0.1 s at pitch 2 reach 0.8 s of the 1 s stream; the fifth reaches its end.
  frames(4);
  EXPECT_NEAR(audio().position(id), 0.8, 1e-9);
  EXPECT_TRUE(audio().is_playing(id));
  frames(1);
  EXPECT_FALSE(audio().is_playing(id));
  p.pitch = 0.9;
  // The inner play() runs first, so the last record is the one made by set_params().
  audio().set_params(audio().play(stream_of(1.0), VoiceParams{}), p);
  EXPECT_DOUBLE_EQ(audio().records().back().pitch, 0.9);
}

TEST_F(AudioTest, FinishedFiresExactlyOnceForANonLoopingVoiceAndNeverOnStopOrLoop) {
  std::vector<VoiceId> done;
  audio().finished.connect([&](VoiceId id) { done.push_back(id); });
  VoiceId once = audio().play(stream_of(0.35), {});
  VoiceParams looping;
  looping.loop = true;
  VoiceId loop = audio().play(stream_of(0.2), looping);
  VoiceId stopped = audio().play(stream_of(0.3), {});
  // One frame puts the 0.3 s voice at 0.1 s, so it is stopped well before its natural end.
  frames(1);
  audio().stop(stopped);
  // At 1.1 s in total the 0.35 s voice is long over and the 0.2 s loop has wrapped several times,
  // without either a second signal or an End record for the loop.
  frames(10);
  EXPECT_EQ(done, std::vector<VoiceId>{once});
  EXPECT_TRUE(audio().is_playing(loop));
  EXPECT_EQ(audio().records_of(AudioRecord::Kind::End).size(), 1u);
  EXPECT_EQ(audio().records_of(AudioRecord::Kind::Stop).size(), 1u);
  // A null stream and one with no samples both start no voice and return 0, the id that means
  // failure.
  EXPECT_EQ(audio().play(nullptr, {}), 0u);
  EXPECT_EQ(audio().play(std::make_shared<AudioStream>(), {}), 0u);
}

TEST_F(AudioTest, PlayersFinishOnceAndThePositionalOneFollowsItsNode) {
  // The tree owns the screen and its children; the raw pointers here are good only until their
  // nodes are freed.
  auto* screen = ctx.tree().change_screen_now(std::make_unique<Node>("S"));
  auto* plain = screen->make_child<AudioPlayer>("Music");
  plain->stream = stream_of(0.25);
  plain->stream_path = "music/day1.ogg";
  int finished = 0;
  plain->finished.connect([&] { ++finished; });
  plain->play();
  EXPECT_TRUE(plain->is_playing());
  // Half a second is twice the stream's length, which leaves time for a repeated signal to show
  // up.
  frames(5);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(plain->is_playing());

  audio().set_listener({0, 0}, 640);
  auto* holder = screen->make_child<Entity2D>("Holder");
  auto* pos = holder->make_child<AudioPlayer2D>("Step");
  pos->stream = stream_of(5);
  pos->stream_path = "sounds/step.ogg";
  pos->bus = "SFX";
  pos->volume_db = 8;
  pos->pitch = 1.4;
  pos->max_distance = 900;
  pos->position = {100, 0};
  pos->play();
  // A copy, not a reference, because later frames append to the record list and may move its
  // storage.
  AudioRecord r = audio().records().back();
  EXPECT_EQ(r.bus, "SFX");
  EXPECT_EQ(r.stream, "sounds/step.ogg");
  EXPECT_DOUBLE_EQ(r.pitch, 1.4);
  EXPECT_EQ(r.position, Vec2(100, 0));
  // 8 dB gives 10^0.4, and 100 px out of 900 leaves 800/900 of that.
  EXPECT_NEAR(r.gain, std::pow(10.0, 0.4) * (800.0 / 900), 1e-9);
  holder->position = {850, 0};  // the player follows its parent: 950 px away
  frames(1);
  r = audio().records().back();
  EXPECT_EQ(r.kind, AudioRecord::Kind::Change);
  EXPECT_EQ(r.position, Vec2(950, 0));
  EXPECT_EQ(r.gain, 0) << "inaudible beyond max distance";
  size_t before = audio().records().size();
  frames(1);
  EXPECT_EQ(audio().records().size(), before) << "nothing changed, nothing sent";
  // The free waits for the next frame, and freeing the holder takes its child player along.
  holder->free_later();
  frames(1);
  EXPECT_EQ(audio().records().back().kind, AudioRecord::Kind::Stop) << "a freed player stops its voice";
}

// The player's voice belonged to the server that was replaced. The player must notice that it is
// gone, treat stop() as harmless, and take a new voice from the current server on the next play().
TEST_F(AudioTest, ReplacingTheServerLeavesPlayersSafeAndTheyPlayOnTheNewOne) {
  auto* screen = ctx.tree().change_screen_now(std::make_unique<Node>("S"));
  auto* p = screen->make_child<AudioPlayer>("P");
  p->stream = stream_of(0.3);
  p->play();
  ctx.set_audio(std::make_unique<NullAudio>(ctx.log()));
  EXPECT_FALSE(p->is_playing());
  p->stop();
  frames(1);
  int finished = 0;
  p->finished.connect([&] { ++finished; });
  p->play();
  // One voice, the one just started: the sound from before the swap was not carried over.
  EXPECT_EQ(audio().voice_count(), 1u);
  frames(4);
  EXPECT_EQ(finished, 1);
}

// Asking for no device gives the recorder silently; asking for one that cannot be opened gives the
// same recorder plus a single warning. The outcome depends on the machine, so both are accepted.
TEST(AudioFactory, FallsBackToRecordingWithOneWarningWhenNoDeviceOpens) {
  Log log;
  log.set_echo(false);
  auto quiet = make_audio_server(log, false);
  EXPECT_STREQ(quiet->backend_name(), "null");
  EXPECT_TRUE(log.lines().empty());
  auto server = make_audio_server(log, true);
  ASSERT_TRUE(server);
  // Wrapped in std::string to compare the text; two char pointers would compare addresses.
  if (std::string(server->backend_name()) == "null") {
    EXPECT_EQ(log.lines().size(), 1u);
  } else {
    // A device exists here: the real backend runs the same voice model.
    VoiceId id = server->play(stream_of(0.1), {});
    EXPECT_TRUE(server->is_playing(id));
    // A step of 0.2 s passes the end of the 0.1 s stream, so update() alone must retire the voice.
    server->update(0.2);
    EXPECT_FALSE(server->is_playing(id));
  }
}

}  // namespace
