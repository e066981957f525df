// Click attacks and player melee over loopback: the host's own attack step, a joiner's request, the damage
// rule by claimed sword, knockback, the host's pace and its refusals (reach, self, dead players).
#include "game/interaction/melee.hpp"

#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/physics/area.hpp"
#include "engine/physics/collision_shape.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/player.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/mining_tables.hpp"

namespace {

using namespace hosting_test;
using namespace world_model;
using game::Player;

Player* own_player(Instance& i) { return dynamic_cast<Player*>(hs(i).local_player.get()); }
Player* copy_of(Instance& i, eng::PeerId pid) { return dynamic_cast<Player*>(hs(i).players.get(pid)); }

// The centre of a player's hurtbox as this peer holds it.
eng::Vec2 hurtbox_centre(Player& p) {
  for (eng::Node* n : p.hurtbox()->children())
    if (auto* s = dynamic_cast<eng::CollisionShape*>(n); s && !s->disabled) return s->world_shape().centre;
  return p.global_position();
}

void hold_mouse_at(Instance& i, eng::Vec2 world_pos, bool pressed) {
  eng::InputEvent ev;
  ev.kind = eng::InputEvent::Kind::MouseButton;
  ev.button = eng::MouseButton::Left;
  ev.pressed = pressed;
  ev.position = i.ctx->viewport().world_to_screen(world_pos);
  i.ctx->input().inject(ev);
}

int sent(Instance& i, const std::string& op) {
  int n = 0;
  for (const auto& e : i.net().trace())
    if (e.dir == eng::RpcTraceEntry::Dir::Out && e.op == op) ++n;
  return n;
}

struct Duel {
  Harness h{opts()};
  Instance& host = host_world(h);
  Instance& client = join(h, "c");
  eng::PeerId cid = 0;
  Cell stand;

  Duel() {
    EXPECT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(client, 2); }));
    cid = client.net().unique_id();
    client.net().set_trace(true);
    const int y0 = world(host)->terrain._surface_y_map_for_chunk({0, 0})[3];
    stand = {3, y0 - 1};
    place(0);
    h.frames(60);
  }
  // The host's player at `stand`, the joiner's `dx` cells to its right, each placed by its own machine.
  void place(int dx) {
    own_player(host)->position = world(host)->ground->cell_to_world(stand);
    own_player(client)->position = world(client)->ground->cell_to_world({stand.x + dx, stand.y});
    own_player(host)->velocity = {};
    own_player(client)->velocity = {};
  }
  void hold_for(Instance& attacker, eng::PeerId victim, int dx, int frames) {
    for (int f = 0; f < frames; ++f) {
      place(dx);
      hold_mouse_at(attacker, hurtbox_centre(*copy_of(attacker, victim)), true);
      h.frame();
    }
    hold_mouse_at(attacker, {}, false);
    h.frame();
  }
};

TEST(Melee, TheDamageRuleAddsTheClaimedSwordsBonus) {
  eng::Node node("w");
  game::interaction::Melee m(node);
  const std::pair<int, int> cases[] = {{ITEM_NONE, 1},        {ITEM_WOODEN_SWORD, 2}, {ITEM_STONE_SWORD, 3},
                                       {ITEM_IRON_SWORD, 4},   {ITEM_VORBLITE_SWORD, 5}, {ITEM_WOODEN_PICKAXE, 1}};
  for (const auto& [item, damage] : cases) {
    SCOPED_TRACE(item);
    m.set_equipped(7, item);
    EXPECT_EQ(m._attack_damage_for(7), damage);
    EXPECT_EQ(world_model::_is_sword(item), damage > 1);
  }
  EXPECT_EQ(m._attack_damage_for(99), 1);  // no claim yet
}

TEST(Melee, TheHostHoldingTheButtonOverAJoinerInReachHitsEveryCooldown) {
  Duel d;
  d.h.frames(10);
  // Two cells away: in 2 s of holding, attacks at 0, 0.45, 0.9, 1.35 and 1.8 s.
  d.host.net().clear_trace();
  d.hold_for(d.host, d.cid, 2, 120);
  EXPECT_EQ(sent(d.host, "cli_receive_damage"), 5);
  EXPECT_EQ(sent(d.host, "cli_add_exhaustion"), 0);  // the host's own tiring runs here, not over the wire
  d.h.frames(5);
  EXPECT_EQ(own_player(d.client)->health, 10 - 5);
  // Three cells away nothing is hit; the button goes on to mining.
  d.host.net().clear_trace();
  d.hold_for(d.host, d.cid, 3, 60);
  EXPECT_EQ(sent(d.host, "cli_receive_damage"), 0);
}

TEST(Melee, TheHostJudgesAJoinersRequestsByReachPaceAndLife) {
  Duel d;
  game::World& hw = *world(d.host);
  game::World& cw = *world(d.client);
  Player& victim = *own_player(d.host);
  auto request = [&](int item, int dx) {
    d.place(dx);
    d.h.frames(20);  // the host sees the joiner where it stands, and has for longer than a request's lag
    d.client.net().call_host(cw, "srv_request_click_hit", int(game::hosting::SERVER_ID), item);
    d.h.frames(2);
  };
  // A stone sword deals 3 half-hearts and wears the sword. (Half-fed, the victim heals nothing meanwhile.)
  victim.hunger = 5;
  victim.saturation = 0;
  d.h.frames(40);
  d.host.net().clear_trace();
  request(ITEM_STONE_SWORD, 2);
  EXPECT_EQ(victim.health, 7);
  EXPECT_EQ(sent(d.host, "cli_damage_selected_tool"), 1);
  EXPECT_EQ(sent(d.host, "cli_add_exhaustion"), 1);
  // A second hit 8 frames later is within the host's 0.45 s: refused.
  request(ITEM_NONE, 2);
  EXPECT_EQ(victim.health, 7);
  // After the pace a bare hand deals 1 and wears nothing.
  d.h.frames(30);
  d.host.net().clear_trace();
  request(ITEM_NONE, 2);
  EXPECT_EQ(victim.health, 6);
  EXPECT_EQ(sent(d.host, "cli_damage_selected_tool"), 0);
  // Three cells away: refused.
  d.h.frames(30);
  request(ITEM_NONE, 3);
  EXPECT_EQ(victim.health, 6);
  // While the victim is dead, or the attacker is, nothing lands.
  d.h.frames(30);
  victim.set_condition(game::Condition::DEAD);
  request(ITEM_NONE, 1);
  victim.set_condition(game::Condition::ALIVE);
  EXPECT_EQ(victim.health, 6);
  d.h.frames(30);
  copy_of(d.host, d.cid)->set_condition(game::Condition::DEAD);
  request(ITEM_NONE, 1);
  EXPECT_EQ(victim.health, 6);
  copy_of(d.host, d.cid)->set_condition(game::Condition::ALIVE);
  // A request naming the attacker itself is no hit.
  d.h.frames(30);
  d.client.net().call_host(cw, "srv_request_click_hit", int(d.cid), int(ITEM_NONE));
  d.h.frames(4);
  EXPECT_EQ(own_player(d.client)->health, 10);
  EXPECT_EQ(hw.melee._attack_damage_for(d.cid), 1);
}

}  // namespace
