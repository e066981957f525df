// The world's side of the vital statistics: the HUD layer and death screen, the modal lock, the white gas of
// a death, and the host's handling of the statistics report and the respawn request.
#include "game/player/vitals_world.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/net/net.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/screen_layer.hpp"
#include "game/player/damage.hpp"
#include "game/player/death_screen.hpp"
#include "game/player/player.hpp"
#include "game/player/relay_limits.hpp"
#include "game/player/stats_hud.hpp"
#include "game/player/vitals.hpp"
#include "game/player/player_world.hpp"
#include "game/player/zou_world.hpp"
#include "game/session/world_reach.hpp"

namespace game {

namespace {

// A puff of white gas: forty squares thrown upward at once, fading out; gone 0.2 s after they are.
std::unique_ptr<eng::ParticleBurst> white_gas(uint64_t seed) {
  // The y axis points down, so the negative direction and the negative gravity both push the
  // squares upward. The node has to outlive the 1.2 s of its squares, so free_after must rise
  // whenever lifetime does.
  eng::BurstSettings s;
  s.amount = 40;
  s.lifetime = 1.2;
  s.free_after = 1.4;
  s.direction = {0, -1};
  s.spread_deg = 120;
  s.gravity = {0, -50};
  s.speed_min = 250;
  s.speed_max = 500;
  s.spin_min = -8;
  s.spin_max = 8;
  s.scale_min = 3;
  s.scale_max = 5;
  s.ramp = {{1, 1, 1, 0.9f}, {1, 1, 1, 0.6f}, {1, 1, 1, 0.0f}};
  auto gas = std::make_unique<eng::ParticleBurst>(s, seed);
  gas->set_name("WhiteGas");
  gas->z_index = 4;
  // Makes the 4 an absolute layer instead of an offset from the parent's.
  gas->z_relative = false;
  return gas;
}

}  // namespace

// The statistics rows and the layer reference are in place before hud_start runs, because the
// player may already exist when the HUD is attached. Outside the tree there is no context to
// search for a player, so that start is skipped.
void attach_vitals_hud(PlayerWorld& w, eng::ScreenLayer& hud) {
  build_stats_hud(hud);
  w.vitals_state().hud = hud.ref();
  auto* screen = hud.add(std::make_unique<DeathScreen>());
  w.vitals_state().death_ui = screen->ref();
  build_zou_overlay(w, hud);
  // local_player may answer with a lone player that another peer owns, so ownership is tested
  // again before the HUD starts.
  if (w.world_node().is_inside_tree())
    if (Player* me = local_player(w.world_node().ctx()); me && me->is_owned_here()) hud_start(*me);
}

DeathScreen* death_screen_of(PlayerWorld& w) { return dynamic_cast<DeathScreen*>(w.vitals_state().death_ui.get()); }

// Returns at the first owned player; the others are collected for the fallback. With none owned,
// one foreign player is returned but two give null, so a caller that needs ownership must test it.
Player* local_player(eng::Context& ctx) {
  std::vector<Player*> all;
  for (eng::Node* n : ctx.tree().nodes_in_role("player"))
    if (auto* p = dynamic_cast<Player*>(n); p && !p->is_queued_for_free()) {
      if (p->is_owned_here()) return p;
      all.push_back(p);
    }
  return all.size() == 1 ? all.front() : nullptr;
}

// The world's list is asked first, and the node name is the fallback when the list yields no
// Player. One that is queued for freeing counts as absent, and a listed player in that state is
// not looked up again by name.
Player* player_by_peer(PlayerWorld& w, eng::PeerId pid) {
  auto* p = dynamic_cast<Player*>(w.listed_player(pid));
  if (!p) p = dynamic_cast<Player*>(w.world_node().find(Player::name_for(pid)));
  return p && !p->is_queued_for_free() ? p : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// The modal lock and the death screen

void set_local_input_locked(PlayerWorld& w, bool locked) {
  eng::Entity2D& node = w.world_node();
  // The search runs when the deferred call does, so it sees the players of that moment. It has no
  // fallback to a lone foreign player as local_player has: without an owned player nothing is
  // locked.
  node.defer([&node, locked] {
    for (eng::Node* n : node.tree().nodes_in_role("player"))
      if (auto* p = dynamic_cast<Player*>(n); p && p->is_owned_here()) return p->set_input_locked(locked);
  });
}

// The flag changes at once, the player's input only with the deferred call. Unlocking leaves the
// mouse visibility as it is.
void ui_lock(PlayerWorld& w, bool on) {
  w.vitals_state()._ui_modal_open = on;
  set_local_input_locked(w, on);
  if (on && w.world_node().is_inside_tree()) w.world_node().ctx().input().set_mouse_visible(true);
}

// The lock does not depend on the screen: when no death screen is attached, the input is still
// locked.
void show_death_screen(PlayerWorld& w) {
  ui_lock(w, true);
  if (DeathScreen* d = death_screen_of(w)) d->show_death();
}

void request_respawn(PlayerWorld& w, bool keep_inventory) {
  eng::Net& net = w.world_node().ctx().net();
  if (net.is_server())
    w.srv_request_respawn(keep_inventory);
  else
    net.call_host(w.world_node(), "srv_request_respawn", keep_inventory);
}

void on_world_respawn_pressed(PlayerWorld& w) { request_respawn(w, false); }

// ---------------------------------------------------------------------------------------------------------
// The host's side

void send_respawn_to_owner(eng::Entity2D& body, eng::Vec2 pos, bool keep_inventory) {
  auto* p = dynamic_cast<Player*>(&body);
  if (!p) return;
  // Both branches must pass the same values in the same order, so that the host's own player
  // respawns just as a remote one does.
  eng::Net& net = p->ctx().net();
  if (p->owner_peer() == net.unique_id())
    cli_respawn_at(*p, pos, 10, 10, keep_inventory);
  else
    net.rpc_to(p->owner_peer(), *p, "cli_respawn_at", pos, 10, 10, keep_inventory);
}

void apply_reported_stats(eng::Entity2D& body, const eng::Record& stats) {
  if (auto* p = dynamic_cast<Player*>(&body)) health_hunger_sat_exh_apply(*p, stats);
}

void srv_spawn_white_gas(PlayerWorld& w, eng::Vec2 pos) {
  eng::Net& net = w.world_node().ctx().net();
  // The position is checked once on the host, before the call is multiplied to the peers.
  if (!net.is_server() || !game::position_in_reach(pos)) return;
  net.rpc(w.world_node(), "cli_spawn_white_gas", pos);
}

void cli_spawn_white_gas(PlayerWorld& w, eng::Vec2 pos) {
  // A NaN or infinite coordinate is dropped before a node is made for it.
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
  auto* gas = w.world_node().add(white_gas(w.world_node().ctx().rng().next_u64()));
  // Starts the puff 8 units above the given point: (100, 200) becomes (100, 192).
  gas->position = pos - eng::Vec2{0, 8};
}

void bind_vitals_world_rpcs(eng::RpcPart<PlayerWorld>& t) {
  using eng::RpcMode;
  using eng::Transfer;
  using eng::Vec2;
  // A player's death makes one puff: a peer asking for more is flooding every machine with objects.
  t.bind_call<Vec2>("srv_spawn_white_gas", {RpcMode::AnyPeer, false, Transfer::Reliable, RELAYED_DEATH_FX_PER_SEC},
                    [](PlayerWorld& w, Vec2 pos) { srv_spawn_white_gas(w, pos); });
  t.bind_call<Vec2>("cli_spawn_white_gas", {RpcMode::AnyPeer, true, Transfer::Reliable},
                    [](PlayerWorld& w, Vec2 pos) { cli_spawn_white_gas(w, pos); });
}

}  // namespace game
