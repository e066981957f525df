// A death and a respawn across a host and two clients over loopback: every peer sees the body fall and the
// gas, the host relays only the owner's requests, and the respawn lands at the player's spawn point.
#include <gtest/gtest.h>

#include <map>
#include <numbers>

#include "engine/assets/assets.hpp"
#include "engine/input/input.hpp"
#include "engine/net/memory_transport.hpp"
#include "engine/net/wire.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/button.hpp"
#include "game/assembly/input_defaults.hpp"
#include "game/session/game_session.hpp"
#include "game/session/player_save.hpp"
#include "game/player/character_art.hpp"
#include "game/player/death_screen.hpp"
#include "game/player/peer_identity.hpp"
#include "game/player/player.hpp"
#include "game/player/stats_hud.hpp"
#include "game/player/vitals.hpp"
#include "game/player/vitals_world.hpp"
#include "game/assembly/world.hpp"
#include "three_peer_worlds.hpp"

namespace {

using eng::PeerId;
using eng::testkit::Harness;
using eng::testkit::Instance;
using game::Player;
using game::World;

void boot(eng::Context& ctx) {
  game::install_default_input_map(ctx.input());
  game::register_character_art(ctx.assets().catalog());
  game::register_hud_art(ctx.assets().catalog());
}

struct Peers : player_test::ThreePeerWorlds {
  // `before_players` runs on each machine before its player objects are made.
  explicit Peers(const std::function<void(Instance&)>& before_players = {}, bool real_enet = true)
      : ThreePeerWorlds(
            boot,
            [&](Instance& in, World& w) {
              if (before_players) before_players(in);
              auto* hud = in.screen()->make_child<eng::ScreenLayer>("HUD", 10, false);
              game::attach_vitals_hud(w, *hud);
            },
            0, real_enet) {
    // The numbers the host gives in the join burst: the host 1, the joiners 2 and 3.
    worlds[&host]->hosting.st().player_numbers = {{ids[0], 1}, {ids[1], 2}, {ids[2], 3}};
    h.frames(2);
  }
  int gas_count(Instance& on) {
    int n = 0;
    for (eng::Node* c : worlds[&on]->children()) n += c->name().rfind("WhiteGas", 0) == 0;
    return n;
  }
};

TEST(DeathAcrossPeers, ADeathIsSeenEverywhereAndTheRespawnLandsAtTheSpawnPoint) {
  Peers t;
  const PeerId victim = t.ids[1];

  // A request for a player object the sender does not own changes nothing anywhere.
  Player* not_mine = t.player(t.c2, victim);
  t.host.net().set_trace(true);
  t.c2.net().call_host(*not_mine, "srv_relay_death_fx", eng::Vec2{0, 0}, false);
  t.c2.net().call_host(*not_mine, "srv_relay_respawn_state", eng::Vec2{5, 5});
  t.h.frames(10);
  int arrived = 0;
  for (const eng::RpcTraceEntry& e : t.host.net().trace())
    arrived += e.dir == eng::RpcTraceEntry::Dir::In && e.peer == t.ids[2] && e.op.rfind("srv_relay_", 0) == 0;
  EXPECT_EQ(arrived, 2) << "the requests reached the host, which refused them";
  for (Instance* in : t.all) {
    EXPECT_FALSE(t.player(*in, victim)->is_dead()) << in->tag;
    EXPECT_NE(t.player(*in, victim)->position, eng::Vec2(5, 5)) << in->tag;
  }

  // The owner's death reaches every copy through the host.
  t.player(t.c1, victim)->_apply_damage(999);
  ASSERT_TRUE(t.h.run_until([&] {
    for (Instance* in : t.all)
      if (!t.player(*in, victim)->is_dead()) return false;
    return true;
  }, 30));
  t.h.frames(20);
  for (Instance* in : t.all) {
    SCOPED_TRACE(in->tag);
    Player* copy = t.player(*in, victim);
    EXPECT_EQ(copy->collision_layer, 0u);
    EXPECT_FALSE(copy->hurtbox()->monitorable);
    EXPECT_NEAR(copy->sprite->rotation, -std::numbers::pi / 2, 1e-9);  // facing right: tips over backwards
    EXPECT_EQ(copy->sprite->animation(), "dead");
    const bool own = in == &t.c1;
    EXPECT_EQ(game::death_screen_of(*t.worlds[in])->shown(), own);
    EXPECT_EQ(t.worlds[in]->vitals_state()._ui_modal_open, own);
    for (PeerId other : {t.ids[0], t.ids[2]}) EXPECT_FALSE(t.player(*in, other)->is_dead());
  }

  // About a second later each copy fades and every peer shows one puff of gas.
  ASSERT_TRUE(t.h.run_until([&] {
    for (Instance* in : t.all)
      if (t.gas_count(*in) == 0) return false;
    return true;
  }, 120));
  for (Instance* in : t.all) {
    SCOPED_TRACE(in->tag);
    EXPECT_EQ(t.gas_count(*in), 1);
    EXPECT_LT(t.player(*in, victim)->sprite->modulate.a, 1.0f);
  }
  EXPECT_EQ(game::vitals_of(*t.player(t.c1, victim)).gas_requests, 1);
  for (Instance* in : {&t.host, &t.c2}) EXPECT_EQ(game::vitals_of(*t.player(*in, victim)).gas_requests, 0);

  // "RESPAWN" on the dying player's machine: number 2 respawns at spawn point 1, and every copy stands there.
  game::death_screen_of(*t.worlds[&t.c1])->respawn_btn->pressed.emit();
  ASSERT_TRUE(t.h.run_until([&] {
    for (Instance* in : t.all)
      if (t.player(*in, victim)->is_dead()) return false;
    return true;
  }, 30));
  t.h.frames(2);
  for (Instance* in : t.all) {
    SCOPED_TRACE(in->tag);
    Player* copy = t.player(*in, victim);
    EXPECT_NEAR(copy->position.x, 260, 1e-9);
    EXPECT_NEAR(copy->position.y, 2800, 5);
    EXPECT_EQ(copy->sprite->rotation, 0.0);
    EXPECT_FLOAT_EQ(copy->sprite->modulate.a, 1.0f);
    EXPECT_NE(copy->collision_layer, 0u);
    EXPECT_TRUE(copy->hurtbox()->monitorable);
  }
  Player* revived = t.player(t.c1, victim);
  EXPECT_EQ(revived->health, 10);
  EXPECT_FALSE(t.worlds[&t.c1]->vitals_state()._ui_modal_open);
  EXPECT_FALSE(revived->is_input_locked());
}

TEST(DeathAcrossPeers, ALostRespawnRequestLeavesTheScreenAndItsButtonUpUntilTheRespawnArrives) {
  Peers t({}, false);
  const PeerId victim = t.ids[1];
  Player* mine = t.player(t.c1, victim);
  mine->_apply_damage(999);
  ASSERT_TRUE(t.h.run_until([&] { return t.player(t.host, victim)->is_dead(); }, 30));
  game::DeathScreen* d = game::death_screen_of(*t.worlds[&t.c1]);
  ASSERT_TRUE(d->shown());

  // The first request never reaches the host: the player stays dead, and so does the way back.
  t.h.memory()->add_rule({[](const eng::MemoryPacket& p) {
    return eng::wire::rpc_op_of(*p.data) == std::optional<std::string>("srv_request_respawn");
  }});
  d->respawn_btn->pressed.emit();
  t.h.frames(30);
  EXPECT_EQ(t.h.memory()->dropped(), 1);
  EXPECT_TRUE(mine->is_dead());
  EXPECT_TRUE(d->shown());
  EXPECT_FALSE(d->respawn_btn->disabled);
  EXPECT_TRUE(t.worlds[&t.c1]->vitals_state()._ui_modal_open);
  EXPECT_TRUE(mine->is_input_locked());

  // Pressed again, the request gets through; the host's answer takes the screen and the lock away.
  d->respawn_btn->pressed.emit();
  ASSERT_TRUE(t.h.run_until([&] { return !mine->is_dead(); }, 30));
  EXPECT_FALSE(d->shown());
  EXPECT_FALSE(t.worlds[&t.c1]->vitals_state()._ui_modal_open);
  t.h.frames(2);
  EXPECT_FALSE(mine->is_input_locked());
  EXPECT_NEAR(mine->position.x, 260, 1e-9);
}

TEST(DeathAcrossPeers, TheHostsOwnPlayerDiesAndRespawnsWithoutRelays) {
  Peers t;
  Player* mine = t.player(t.host, t.ids[0]);
  mine->_apply_damage(999);
  ASSERT_TRUE(t.h.run_until([&] { return t.player(t.c2, t.ids[0])->is_dead() && t.player(t.c1, t.ids[0])->is_dead(); }, 30));
  game::death_screen_of(*t.worlds[&t.host])->respawn_btn->pressed.emit();
  ASSERT_TRUE(t.h.run_until([&] { return !t.player(t.c2, t.ids[0])->is_dead(); }, 30));
  t.h.frames(2);
  EXPECT_FALSE(mine->is_dead());
  EXPECT_NEAR(mine->position.x, 200, 1e-9);
  EXPECT_NEAR(t.player(t.c1, t.ids[0])->position.x, 200, 1e-9);
}

TEST(DeathAcrossPeers, AClientsSavedStatisticsAreReportedOnceToTheHostsCopyOnly) {
  Peers t([](Instance& in) {
    if (in.tag != "c1") return;
    in.ctx->singleton<game::GameSession>().current_world_id = "w1";
    in.ctx->singleton<game::PlayerSave>().set_stats("w1", 3, 4, 1.5, 0.5, 2, 1.0);
  });
  const PeerId c1 = t.ids[1];
  t.h.frames(5);
  Player* owner = t.player(t.c1, c1);
  EXPECT_EQ(owner->health, 3);
  EXPECT_EQ(owner->oxygen, 2);
  EXPECT_EQ(owner->absorption, 1);
  Player* host_copy = t.player(t.host, c1);
  EXPECT_EQ(host_copy->health, 3);
  EXPECT_EQ(host_copy->hunger, 4);
  EXPECT_DOUBLE_EQ(host_copy->saturation, 1.5);
  EXPECT_EQ(host_copy->oxygen, 5) << "oxygen and absorption are not reported";
  EXPECT_EQ(t.player(t.c2, c1)->health, 10);
  ASSERT_EQ(t.worlds[&t.host]->hosting.st()._desired_stats_by_peer.count(c1), 1u);
  EXPECT_EQ(t.worlds[&t.host]->hosting.st()._desired_stats_by_peer.size(), 1u) << "the host records nothing for itself";
}

}  // namespace
