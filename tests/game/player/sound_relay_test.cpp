// The relay of player sounds across a host and two clients: the host relays each sound as the sender's,
// the owner never plays the relayed copy, the others play it where it was sent within 900 px on the default
// bus, a pickup at a random pitch, and a path outside the packaged sounds plays nowhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/audio/null_audio.hpp"
#include "engine/net/net.hpp"
#include "engine/testing/harness.hpp"
#include "game/assembly/input_defaults.hpp"
#include "game/player/character_art.hpp"
#include "game/player/player.hpp"
#include "game/player/player_sounds.hpp"
#include "game/player/sound_relay.hpp"
#include "game/player/vitals.hpp"
#include "game/player/vitals_world.hpp"
#include "game/assembly/world.hpp"
#include "three_peer_worlds.hpp"

namespace {

using eng::AudioRecord;
using eng::PeerId;
using eng::Vec2;
using eng::testkit::Harness;
using eng::testkit::Instance;
using game::Player;
using game::World;

void boot(eng::Context& ctx) {
  game::install_default_input_map(ctx.input());
  game::register_character_art(ctx.assets().catalog());
  game::register_player_sound_assets(ctx.assets().catalog());
}

struct Peers : player_test::ThreePeerWorlds {
  Peers() : ThreePeerWorlds(boot, {}, 300) {
    h.frames(2);
    for (Instance* in : all) audio(*in).clear_records();
  }
  static eng::NullAudio& audio(Instance& in) { return dynamic_cast<eng::NullAudio&>(in.ctx->audio()); }
  // The relayed copies a machine started: one-shots on the default bus (a player's own are on "SFX").
  static std::vector<AudioRecord> relayed(Instance& in) {
    std::vector<AudioRecord> out;
    for (const AudioRecord& r : audio(in).records_of(AudioRecord::Kind::Play))
      if (r.bus == eng::MASTER_BUS) out.push_back(r);
    return out;
  }
  // The one-shot players a machine's world holds now.
  std::vector<eng::AudioPlayer2D*> one_shots(Instance& in) {
    std::vector<eng::AudioPlayer2D*> out;
    for (eng::Node* c : worlds[&in]->children())
      if (c->name().rfind(game::RELAYED_SFX_NAME, 0) == 0)
        if (auto* ap = dynamic_cast<eng::AudioPlayer2D*>(c)) out.push_back(ap);
    return out;
  }
  void clear() {
    for (Instance* in : all) audio(*in).clear_records();
  }
};

TEST(SoundRelay, AClientsHurtSoundIsRelayedAsItsOwnAndPlayedByTheOthersWhereItWasSent) {
  Peers t;
  Player* owner = t.player(t.c1, t.ids[1]);
  ASSERT_TRUE(owner);
  owner->position = {640, -50000};
  game::hitsound(*owner);
  const std::string path = game::sound_player(*owner, "hit")->stream_path;
  ASSERT_FALSE(path.empty());
  t.h.frames(3);  // to the host, then on to the other client
  EXPECT_TRUE(Peers::relayed(t.c1).empty()) << "the owner played its own copy only";
  for (Instance* in : {&t.host, &t.c2}) {
    SCOPED_TRACE(in->tag);
    const auto got = Peers::relayed(*in);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].stream, path);
    EXPECT_TRUE(got[0].positional);
    EXPECT_EQ(got[0].position, (Vec2{640, -50000}));
    EXPECT_DOUBLE_EQ(got[0].volume_db, 0.0);
    EXPECT_DOUBLE_EQ(got[0].pitch, 1.0);
    const auto shots = t.one_shots(*in);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_DOUBLE_EQ(shots[0]->max_distance, 900.0);
    EXPECT_DOUBLE_EQ(shots[0]->attenuation, 1.0);
    const auto params = in->ctx->audio().params(shots[0]->voice());
    ASSERT_TRUE(params);
    EXPECT_DOUBLE_EQ(params->max_distance, 900.0);
  }
  // Each copy removes itself once its sound has finished.
  t.h.frames(180);
  for (Instance* in : {&t.host, &t.c2}) EXPECT_TRUE(t.one_shots(*in).empty()) << in->tag;
}

TEST(SoundRelay, EachKindCarriesItsVolumeAndOnlyThePickupChangesPitch) {
  Peers t;
  Player* host_p = t.player(t.host, t.ids[0]);
  Player* c2_p = t.player(t.c2, t.ids[2]);
  struct Case {
    const char* what;
    std::function<void()> send;
    double vol_db;
    Instance* owner;
  };
  const std::vector<Case> cases = {
      {"host step", [&] { game::_broadcast_step_sfx(*host_p, game::SurfaceKind::Stone, host_p->position); }, -6.0,
       &t.host},
      {"host jump", [&] { game::_broadcast_jump_sfx(*host_p, game::SurfaceKind::Wood, host_p->position); }, -3.0,
       &t.host},
      {"client eat", [&] { game::play_eat_sound(*c2_p); }, -4.0, &t.c2},
      {"client save", [&] { game::play_save_sound(*c2_p); }, 4.0, &t.c2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.clear();
    c.send();
    t.h.frames(3);
    for (Instance* in : t.all) {
      SCOPED_TRACE(in->tag);
      const auto got = Peers::relayed(*in);
      if (in == c.owner) {
        EXPECT_TRUE(got.empty());
        continue;
      }
      ASSERT_EQ(got.size(), 1u);
      EXPECT_DOUBLE_EQ(got[0].volume_db, c.vol_db);
      EXPECT_DOUBLE_EQ(got[0].pitch, 1.0);
    }
  }
}

TEST(SoundRelay, APickupPlaysForEveryoneButTheTakerAtAPitchBetween0_8And2_8) {
  Peers t;
  const PeerId taker = t.ids[1];
  const std::string path = game::pickup_sound_path(t.player(t.host, taker));
  EXPECT_EQ(path, game::PICKUP_FALLBACK_SOUND);
  EXPECT_EQ(game::pickup_sound_path(nullptr), game::PICKUP_FALLBACK_SOUND);
  std::vector<double> pitches;
  for (int i = 0; i < 40; ++i) {
    game::_server_broadcast_player_sfx(*t.worlds[&t.host], taker, game::SFX_KIND_PICKUP, path, {10, 20}, -2.0);
    t.h.frames(1);
  }
  EXPECT_TRUE(Peers::relayed(t.c1).empty()) << "the taker";
  for (Instance* in : {&t.host, &t.c2}) {
    SCOPED_TRACE(in->tag);
    const auto got = Peers::relayed(*in);
    ASSERT_EQ(got.size(), 40u);
    for (const AudioRecord& r : got) {
      EXPECT_GE(r.pitch, 0.8);
      EXPECT_LE(r.pitch, 2.8);
      EXPECT_DOUBLE_EQ(r.volume_db, -2.0);
      pitches.push_back(r.pitch);
    }
  }
  EXPECT_NE(*std::min_element(pitches.begin(), pitches.end()), *std::max_element(pitches.begin(), pitches.end()))
      << "the pitch is drawn, not fixed";
}

TEST(SoundRelay, APathOutsideThePackagedSoundsPlaysNothingAnywhere) {
  Peers t;
  World& c1w = *t.worlds[&t.c1];
  const std::vector<std::string> bad = {"../sounds/Pop.ogg.mp3", "/etc/passwd", "res://sounds/Pop.ogg.mp3",
                                        "file:sounds/Pop.ogg.mp3", "sounds\\Pop.ogg.mp3", "sounds/Missing.ogg",
                                        "dovvin/idle/idle0001.png", ""};
  for (const std::string& path : bad) {
    SCOPED_TRACE(path);
    t.clear();
    t.c1.net().call_host(c1w, "srv_request_player_sfx", game::SFX_KIND_HIT, path, Vec2{0, 0}, 0.0);
    t.h.frames(3);
    for (Instance* in : t.all) {
      EXPECT_TRUE(Peers::relayed(*in).empty()) << in->tag;
      EXPECT_TRUE(t.one_shots(*in).empty()) << in->tag;
    }
  }
  // The same request with a packaged path does arrive: the silence above is the receivers' refusal.
  t.clear();
  t.c1.net().call_host(c1w, "srv_request_player_sfx", game::SFX_KIND_HIT, std::string("sounds/./Pop.ogg.mp3"),
                       Vec2{0, 0}, 0.0);
  t.h.frames(3);
  EXPECT_EQ(Peers::relayed(t.host).size(), 1u);
  EXPECT_EQ(Peers::relayed(t.c2).size(), 1u);
  EXPECT_TRUE(Peers::relayed(t.c1).empty());
}

TEST(SoundRelay, TheHostRelaysARequestAsTheSendersWhateverItClaims) {
  Peers t;
  // A client cannot send the play message itself: only the host may.
  t.c1.net().rpc(*t.worlds[&t.c1], "cli_play_player_sfx", int64_t(t.ids[2]), game::SFX_KIND_STEP,
                 std::string(game::PICKUP_FALLBACK_SOUND), Vec2{0, 0}, 0.0);
  t.h.frames(3);
  for (Instance* in : {&t.host, &t.c2}) EXPECT_TRUE(Peers::relayed(*in).empty()) << in->tag;
  t.clear();  // the client's own call ran on its own machine only
  // Its request is relayed with its own id, so its own machine skips it.
  t.c1.net().call_host(*t.worlds[&t.c1], "srv_request_player_sfx", game::SFX_KIND_STEP,
                       std::string(game::PICKUP_FALLBACK_SOUND), Vec2{0, 0}, -6.0);
  t.h.frames(3);
  EXPECT_TRUE(Peers::relayed(t.c1).empty());
  EXPECT_EQ(Peers::relayed(t.c2).size(), 1u);
}

TEST(SoundRelay, ADeathStopsTheDeadPlayersLoopsEverywhereAndNoPeerStopsAnothersLoops) {
  Peers t;
  const PeerId victim = t.ids[1], other = t.ids[2];
  auto wind_on = [&](PeerId pid) {
    for (Instance* in : t.all) game::_set_falling_audio(*t.player(*in, pid), true);
  };
  auto wind_playing = [&](Instance& in, PeerId pid) {
    return game::sound_player(*t.player(in, pid), "falling")->is_playing();
  };
  // Both players dead, so nothing but the relay under test turns their wind on or off.
  for (Instance* in : t.all)
    for (PeerId pid : {victim, other}) t.player(*in, pid)->set_condition(game::Condition::DEAD);
  wind_on(other);
  // c1 asks the host to stop c2's player's loops: ignored.
  t.c1.net().call_host(*t.worlds[&t.c1], "srv_relay_stop_player_loopers", int64_t(other));
  t.h.frames(3);
  for (Instance* in : t.all) EXPECT_TRUE(wind_playing(*in, other)) << in->tag;

  wind_on(victim);
  game::stop_player_loopers_everywhere(*t.player(t.c1, victim));
  t.h.frames(3);
  for (Instance* in : t.all) {
    EXPECT_FALSE(wind_playing(*in, victim)) << in->tag;
    EXPECT_TRUE(wind_playing(*in, other)) << in->tag;
  }
}

}  // namespace
