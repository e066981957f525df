// The world's start on the host and on a joiner: saved and new worlds, the day phase, the sky's
// messages, the 30-second autosave, leaving, closing the window and losing the host.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/record.hpp"
#include "engine/platform/files.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/session/world_save.hpp"
#include "game/assembly/world_screen.hpp"
#include "game/hosting/world_fixture.hpp"

namespace {

using namespace hosting_test;
using eng::Vec2i;

// A sky stand-in that records what the world tells it.
class FakeSky final : public eng::Node, public game::DayNightClock {
 public:
  FakeSky() : eng::Node("FakeSky") {}
  void enter_tree() override { join_role("daynight"); }
  void set_cycle_length(double s) override { length = s; }
  void set_cycle_epoch_from_server(double e, double now) override {
    epoch = e;
    server_now = now;
    ++epoch_calls;
  }
  double length = 0, epoch = 0, server_now = 0;
  int epoch_calls = 0;
};

std::unique_ptr<eng::Node> screen_with_sky(eng::Context& ctx) {
  auto s = game::make_world_screen(ctx);
  s->remove_child(s->find("SkyLayer"));  // the stand-in takes the real sky's place
  s->make_child<FakeSky>();
  return s;
}

// Null unless the screen was built by screen_with_sky, so tests assert it before reading its
// fields.
FakeSky* sky(Instance& i) { return dynamic_cast<FakeSky*>(i.screen()->find("FakeSky")); }

// Seconds into the 600-second cycle, kept in [0, 600). std::fmod keeps the sign of its first
// argument, so an epoch 150 s ahead of the clock gives -150, which becomes 450. The instance must
// already have a world, as hs() dereferences it unchecked.
double phase_seconds(Instance& i) {
  double r = std::fmod(i.ctx->clock().monotonic_sec() - hs(i)._dn_epoch_server_sec, 600.0);
  return r < 0 ? r + 600.0 : r;
}

// A failed read yields a default Record, so callers assert is_object() or read with a fallback,
// such as -1, that no valid value equals.
eng::Record meta_of(Instance& i, const std::string& name) {
  auto r = eng::read_json_file(i.ctx->files(), "worlds/" + name + "/world.json", i.ctx->log());
  return r ? *r : eng::Record();
}

// Columns 10 and 12 both lie in chunk 0, as a chunk is 64 cells wide. They are separate cells so
// that the override and the removal can each be checked alone.
constexpr Vec2i EDITED{10, 60}, REMOVED{12, 60};
constexpr Vec2i EDIT_AC{2, 0};

TEST(Startup, ANewWorldIsSavedAtOnceAndASavedWorldComesBackWithItsEdits) {
  Harness h(opts());
  {
    Instance& host = host_world(h, "Alpha", true);
    auto meta = meta_of(host, "Alpha");
    // The test has run no frame since opening the screen, so the file must come from the start
    // itself and not from the autosave.
    ASSERT_TRUE(meta.is_object());
    EXPECT_EQ(eng::rec::get_int(meta, "world_seed", -1), WORLD_SEED);
    const std::string id = eng::rec::get_text(meta, "world_id", "");
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(host.ctx->singleton<game::GameSession>().current_world_id, id);
    // Edits as play would leave them in the record.
    world(host)->terrain._record_override(EDITED, EDIT_AC);
    world(host)->terrain._record_removed(REMOVED);
    // No frame runs between the edits and this call, so it is the leaving that has to write them.
    game::leave_to_lobby(*host.ctx);
    EXPECT_EQ(host.screen()->name(), "Lobby");
  }
  // A fresh instance on the same data folder loads the world.
  Instance& again = h.add_instance("host");
  again.net().create_server(0, 4, "127.0.0.1");
  set_session(again, "Alpha", false);
  // set_session has just put the same seed in the session as the file holds. Without this change
  // the seed check below would pass even if the file were ignored.
  again.ctx->singleton<game::GameSession>().world_seed = 1;  // a saved world takes its seeds from its file
  game::open_world_screen(*again.ctx);
  game::World* w = world(again);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->terrain.state().world_seed, WORLD_SEED);
  EXPECT_EQ(w->terrain.state().appearance_seed, APPEARANCE_SEED);
  // Asserted, not just expected, because at() on the next line needs the key to be there.
  ASSERT_TRUE(w->terrain.state().cell_overrides.contains(EDITED));
  EXPECT_EQ(w->terrain.state().cell_overrides.at(EDITED), EDIT_AC);
  EXPECT_TRUE(w->terrain.state().removed_cells.contains(REMOVED));
  // The record alone is not enough: the tile layer must show the edits too, with -1 as the source
  // of the removed cell.
  EXPECT_EQ(w->ground->cell_atlas(EDITED), EDIT_AC);
  EXPECT_EQ(w->ground->cell_source(REMOVED), -1);
  EXPECT_EQ(hs(again).my_player_number, 1);
}

TEST(Startup, WithoutMetadataTheSeedsAreDrawnAndTheWorldIsWrittenAtOnce) {
  Harness h(opts());
  Instance& host = host_world(h, "Fresh", false);
  auto meta = meta_of(host, "Fresh");
  ASSERT_TRUE(meta.is_object());
  const auto& t = world(host)->terrain.state();
  EXPECT_TRUE(t.world_inited);
  // A missing key reads as -1, which cannot match, since the drawn seed is checked below to be 0
  // or more.
  EXPECT_EQ(eng::rec::get_int(meta, "world_seed", -1), t.world_seed);
  EXPECT_EQ(eng::rec::get_int(meta, "appearance_seed", -1), t.appearance_seed);
  EXPECT_GE(t.world_seed, 0);
  // set_session offered WORLD_SEED, so a different value shows that the session's seed was not
  // taken over.
  EXPECT_NE(t.world_seed, WORLD_SEED);
  // The wind is the one the appearance seed gives.
  EXPECT_EQ(hs(host)._sky_wind, game::hosting::Hosting::sky_wind_for(t.appearance_seed));
}

TEST(Startup, TheSkyWindComesFromTheAppearanceSeed) {
  for (int64_t seed : {0, 1, 98765, 2147483647}) {
    SCOPED_TRACE(seed);
    const eng::Vec2 w = game::hosting::Hosting::sky_wind_for(seed);
    // The bound is on the magnitude: the wind may blow either way across but is never slower than
    // 6.
    EXPECT_GE(std::abs(w.x), 6.0);
    EXPECT_LE(std::abs(w.x), 12.0);
    EXPECT_GE(w.y, -2.0);
    EXPECT_LE(w.y, 2.0);
    EXPECT_EQ(w, game::hosting::Hosting::sky_wind_for(seed));
  }
  EXPECT_NE(game::hosting::Hosting::sky_wind_for(1), game::hosting::Hosting::sky_wind_for(2));
}

TEST(Startup, TheStoredDayPhaseRestartsTheCycleWhereItWasLeft) {
  struct Row {
    const char* phase;  // JSON text, or empty for none
    double seconds;
  };
  // The phase is a fraction of the 600-second cycle and only its part after the point counts: 0.75
  // gives 450 s, while 1.25 wraps to 0.25 and gives 150 s. With no phase the cycle starts at 0.
  for (const Row& r : {Row{"", 0.0}, Row{"0.75", 450.0}, Row{"1.25", 150.0}, Row{"0.5", 300.0}}) {
    SCOPED_TRACE(r.phase);
    Harness h(opts());
    Instance& host = h.add_host("host");
    // At a clock of zero, an epoch left at its default of 0 would pass the row without a phase.
    h.frames(30);  // the monotonic clock has moved on
    std::string meta = R"({"world_seed": 5, "appearance_seed": 6)";
    if (*r.phase) meta += std::string(R"(, "dn_phase": )") + r.phase;
    meta += "}";
    host.ctx->files().make_dirs("worlds/Beta");
    host.ctx->files().write_text("worlds/Beta/world.json", meta);
    set_session(host, "Beta", false);
    host.tree().change_screen_now(screen_with_sky(*host.ctx));
    // No frame has run since the screen changed, so the phase can be held to a microsecond.
    EXPECT_NEAR(phase_seconds(host), r.seconds, 1e-6);
    EXPECT_EQ(world(host)->terrain.state().world_seed, 5);
    ASSERT_TRUE(sky(host));
    EXPECT_EQ(sky(host)->length, 600.0);
    EXPECT_DOUBLE_EQ(sky(host)->epoch, hs(host)._dn_epoch_server_sec);
  }
}

TEST(Startup, AJoinerGetsTheHostsClockAndSkyState) {
  Harness h(opts());
  Instance& host = h.add_host("host");
  set_session(host, "Alpha", true);
  host.tree().change_screen_now(screen_with_sky(*host.ctx));
  h.frames(20);
  Instance& c1 = h.add_instance("c1");
  c1.net().create_client("127.0.0.1", h.host_port());
  // The world screen waits for the connection, so the joiner has no world until then. That is why
  // the wait below tests world(c1) before hs(c1).
  c1.net().connected_to_server.connect([&] { c1.tree().change_screen_now(screen_with_sky(*c1.ctx)); });
  ASSERT_TRUE(h.run_until([&] { return world(c1) && hs(c1).players.size() == 2; }));
  ASSERT_TRUE(sky(c1));
  EXPECT_EQ(sky(c1)->length, 600.0);
  EXPECT_DOUBLE_EQ(sky(c1)->epoch, hs(host)._dn_epoch_server_sec);
  EXPECT_EQ(hs(c1)._sky_wind, hs(host)._sky_wind);
  EXPECT_NEAR(hs(c1)._sky_epoch_sec, hs(host)._sky_epoch_sec, 0.05);  // one shared clock, delivered next frame
  EXPECT_EQ(c1.ctx->singleton<game::GameSession>().current_world_id,
            host.ctx->singleton<game::GameSession>().current_world_id);
}

TEST(Startup, TheHostSavesEveryThirtySecondsAndShowsTheIndicatorForTwo) {
  // Quarter-second steps reach the 30-second save in about 120 frames.
  Harness h(opts(0.25));
  Instance& host = host_world(h, "Alpha", true);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(c1, 2); }));
  EXPECT_TRUE(world(host)->find("AutosaveTimer"));
  EXPECT_FALSE(world(c1)->find("AutosaveTimer"));
  // An edit in chunk 0 gives the autosave a chunk file to write, whose appearance marks the moment
  // of saving.
  world(host)->terrain._record_override(EDITED, EDIT_AC);
  const std::string chunk = game::WorldSave::_chunk_path("Alpha", 0);
  auto* indicator = dynamic_cast<game::SavingIndicator*>(host.screen()->find("HUD/SavingIndicator"));
  ASSERT_TRUE(indicator);
  while (host.ctx->clock().monotonic_sec() < 29.0) h.frame();
  EXPECT_FALSE(host.ctx->files().exists(chunk));
  EXPECT_FALSE(indicator->visible);
  while (host.ctx->clock().monotonic_sec() < 30.5) h.frame();
  EXPECT_TRUE(host.ctx->files().exists(chunk));
  EXPECT_TRUE(indicator->visible);
  // Nine steps of 0.25 s are 2.25 s, just past the indicator's two seconds.
  h.frames(9);
  EXPECT_FALSE(indicator->visible);
  EXPECT_FALSE(c1.ctx->files().exists("worlds"));
}

TEST(Startup, LeavingAndClosingOnTheHostWriteTheDayPhaseAndTheJoinerLosesTheHost) {
  Harness h(opts(0.5));
  Instance& host = host_world(h, "Alpha", true);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(c1, 2); }));
  while (phase_seconds(host) < 150.0) h.frame();
  // The notification does not end the session: the host writes its file and stays in the world,
  // which it leaves further down.
  host.tree().notify_all(eng::Notification::WindowCloseRequest);
  c1.tree().notify_all(eng::Notification::WindowCloseRequest);
  auto text = host.ctx->files().read_text("worlds/Alpha/world.json");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\n\t\"dn_phase\""), std::string::npos);
  auto meta = meta_of(host, "Alpha");
  // 150 s of 600 is 0.25. The tolerance of 0.002 is 1.2 s, room for the half-second steps by which
  // the loop can overshoot.
  EXPECT_NEAR(eng::rec::get_real(meta, "dn_phase", -1), 0.25, 0.002);
  EXPECT_EQ(eng::rec::get_real(meta, "dn_cycle_sec", -1), 600.0);
  EXPECT_FALSE(c1.ctx->files().exists("worlds"));

  game::leave_to_lobby(*host.ctx);
  EXPECT_EQ(host.screen()->name(), "Lobby");
  EXPECT_FALSE(host.net().has_peer());
  ASSERT_TRUE(h.run_until([&] { return c1.screen()->name() == "Lobby"; }, 200));
}

TEST(Startup, TheWorldWithTheEmptyNameKeepsItsDayPhaseAcrossLeavingAndHostingAgain) {
  Harness h(opts(0.5));
  {
    // The Host button's first world: the one kept in the worlds folder itself.
    Instance& host = host_world(h, "", false);
    ASSERT_TRUE(host.ctx->files().exists("worlds/world.json"));
    while (phase_seconds(host) < 150.0) h.frame();
    game::leave_to_lobby(*host.ctx);
    ASSERT_EQ(host.screen()->name(), "Lobby");
    auto meta = eng::read_json_file(host.ctx->files(), "worlds/world.json", host.ctx->log());
    ASSERT_TRUE(meta);
    EXPECT_NEAR(eng::rec::get_real(*meta, "dn_phase", -1), 0.25, 0.002);
  }
  Instance& again = h.add_instance("host");
  again.net().create_server(0, 4, "127.0.0.1");
  set_session(again, "", false);
  h.frames(20);  // the new instance's clock has moved on: only the saved phase can bring the cycle back
  game::open_world_screen(*again.ctx);
  ASSERT_TRUE(world(again));
  // A lost phase would read near 0 here. One second of tolerance covers two steps of the clock.
  EXPECT_NEAR(phase_seconds(again), 150.0, 1.0);
}

}  // namespace
