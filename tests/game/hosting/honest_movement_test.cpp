// An honest joiner's own movement under loss and delay never meets the host's bound: it runs, jumps (again
// and again where the console allows it), falls from high up faster than a jump's fall, swims, is thrown by a
// blast, respawns and lands where its pearl fell, and the host takes every state without putting it back.
#include <gtest/gtest.h>

#include "engine/core/rng.hpp"
#include "engine/input/input.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/input_defaults.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/interaction/anchors.hpp"
#include "game/items/hotbar.hpp"
#include "game/player/player.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/tiles.hpp"

namespace {

using namespace hosting_test;
using eng::Vec2;
using world_model::Cell;

constexpr double CELL = world_model::CELL_SIZE_PX;

struct LossyPair {
  Harness h{[] {
    Harness::Opts o = opts();
    o.real_enet = false;
    return o;
  }()};
  Instance& host = host_world(h);
  Instance& client = join(h, "c");
  eng::Rng loss{2024};
  eng::PeerId cid = 0;

  LossyPair() {
    game::install_default_input_map(client.ctx->input());
    EXPECT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(client, 2); }));
    cid = client.net().unique_id();
    h.frames(400);  // past the join window
    // A fifth of the states and unreliable calls lost; everything 150 ms late, states up to 33 ms more.
    auto lossy = [](const eng::MemoryPacket& p) { return p.channel != eng::Channel::Reliable; };
    h.memory()->add_rule({[&, lossy](const eng::MemoryPacket& p) { return lossy(p) && loss.randf() < 0.2; },
                          eng::MemoryRule::Action::Drop, 0, -1});
    h.memory()->add_rule({[](const eng::MemoryPacket&) { return true; }, eng::MemoryRule::Action::Delay, 9, -1});
    h.memory()->add_rule({[&, lossy](const eng::MemoryPacket& p) { return lossy(p) && loss.randf() < 0.5; },
                          eng::MemoryRule::Action::Delay, 11, -1});
  }
  game::Player& me() { return *dynamic_cast<game::Player*>(hs(client).players.get(cid)); }
  game::Player& on_host() { return *dynamic_cast<game::Player*>(hs(host).players.get(cid)); }
  game::World& hw() { return *world(host); }
  int put_backs() { return hs(host).put_backs; }
  // Holds the actions for `frames` frames, tapping jump every `jump_every` frames (0: never).
  void play(std::initializer_list<const char*> held, int frames, int jump_every = 0) {
    eng::Input& in = client.ctx->input();
    for (const char* a : held) in.action_press(a);
    for (int f = 1; f <= frames; ++f) {
      const bool jump = jump_every > 0 && f % jump_every == 0;
      if (jump) in.action_press("jump");
      h.frame();
      if (jump) in.action_release("jump");
      // The trip is about movement, not about surviving it.
      me().health = game::Player::MAX_HEALTH;
      me().absorption = 20;
    }
    for (const char* a : held) in.action_release(a);
  }
  // The host's approved move, as the console's teleport makes it.
  void teleport(Vec2 to) {
    hw().hosting._server_dev_tp_coords(cid, to);
    h.frames(30);
  }
};

TEST(HonestMovement, RunningJumpingFallingSwimmingBlownAndPearlTeleportedUnderLossAndDelayIsNeverPutBack) {
  LossyPair t;
  // Running right and back, jumping all the while.
  const Vec2 start = t.me().global_position();
  t.play({"right", "ui_run"}, 180, 20);
  EXPECT_GT(t.me().global_position().x, start.x + 6 * CELL) << "it ran";
  t.play({"left", "ui_run"}, 120, 15);
  EXPECT_EQ(t.put_backs(), 0) << "running and jumping";

  // Infinite jumping, as the console sets it: up and up.
  t.me().cli_set_infinite_jumping(true);
  const double ground_y = t.me().global_position().y;
  t.play({"right"}, 90, 6);
  EXPECT_LT(t.me().global_position().y, ground_y - 3 * CELL) << "it climbed the air";
  t.me().cli_set_infinite_jumping(false);
  t.play({}, 150);
  EXPECT_EQ(t.put_backs(), 0) << "infinite jumps and the fall after them";

  // Dropped from forty cells up, the fall outruns a jump's fall cap long before it lands.
  t.me().MAXIMUM_BLOCK_FALL = 999;
  const Vec2 here = t.me().global_position();
  t.teleport(here - Vec2{0, 40 * CELL});
  t.play({}, 240);
  EXPECT_GT(t.me().global_position().y, here.y - 2 * CELL) << "it landed";
  EXPECT_EQ(t.put_backs(), 0) << "the long fall";

  // A pool around the player: swimming up, across and out.
  const Cell feet = t.hw().ground->world_to_cell(t.me().global_position());
  for (int x = feet.x - 4; x <= feet.x + 4; ++x)
    for (int y = feet.y - 3; y <= feet.y + 3; ++y) t.hw().edits.broadcast_set_cell({x, y}, world_model::T_WATER);
  t.h.frames(20);
  t.play({"right"}, 90, 8);
  t.play({"left"}, 90, 8);
  t.play({"right", "ui_run"}, 120, 10);
  EXPECT_EQ(t.put_backs(), 0) << "swimming";

  // Fully charged anchors go off beside it, each knocking it aside.
  t.client.net().set_trace(true);
  for (int n = 0; n < 3; ++n) {
    const Vec2 now = t.me().global_position();
    const Cell beside = t.hw().ground->world_to_cell(now - Vec2{CELL, 0});
    t.hw().anchors._server_explode_anchor(beside, t.hw().ground->cell_to_world(beside),
                                          game::interaction::ANCHOR_MAX_CHARGE);
    t.play({"right"}, 60, 20);
  }
  int knocked = 0;
  for (const auto& e : t.client.net().trace()) knocked += e.op == "cli_receive_damage";
  EXPECT_GE(knocked, 1);
  EXPECT_EQ(t.put_backs(), 0) << "the blasts";

  // A respawn, then a pearl thrown far to the right.
  t.hw().hosting._server_respawn_player(t.cid, true);
  t.play({}, 120);
  auto& hb = *t.client.tree().first_in_role_as<game::items::Hotbar>("hotbar");
  hb._set_selected(2);
  hb.slots()[2] = eng::Record{{"id", world_model::ITEM_VORBLITE_PEARL}, {"count", 1}};
  const Vec2 before_throw = t.me().global_position();
  world(t.client)->pearl._request_throw_pearl(before_throw + Vec2{600, -200});
  t.play({}, 20);
  EXPECT_EQ(t.hw().pearl.in_flight(), 1u);
  for (int f = 0; f < 600 && t.hw().pearl.in_flight() > 0; ++f) t.play({}, 1);
  t.play({}, 60);
  EXPECT_GT(t.me().global_position().x, before_throw.x + 3 * CELL) << "the pearl moved it";
  EXPECT_EQ(t.put_backs(), 0) << "the respawn and the pearl";

  // And the host holds where the player is.
  t.h.memory()->clear_rules();
  t.play({}, 30);
  EXPECT_LT((t.on_host().global_position() - t.me().global_position()).length(), 2.0);
}

}  // namespace
