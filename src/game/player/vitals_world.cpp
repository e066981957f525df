// The world's side of the vital statistics: the HUD layer and death screen, the modal lock, the white gas of
// a death, and the host's handling of the statistics report and the respawn request.
#include "game/player/vitals_world.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/net/net.hpp"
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

// A puff of white gas: forty 2 × 2 squares thrown upward at once, fading out; gone 0.2 s after they are.
class WhiteGas final : public eng::Entity2D {
 public:
  static constexpr int COUNT = 40;
  static constexpr double LIFETIME = 1.2, LINGER = 0.2;
  static constexpr double SPREAD_DEG = 120, GRAVITY_UP = 50, SPEED_MIN = 250, SPEED_MAX = 500;
  static constexpr double SCALE_MIN = 3, SCALE_MAX = 5;

  WhiteGas() : eng::Entity2D("WhiteGas") {
    z_index = 4;
    z_relative = false;
  }
  void ready() override {
    eng::Rng& rng = ctx().rng();
    for (int i = 0; i < COUNT; ++i) {
      const double a = (rng.randf_range(-SPREAD_DEG / 2, SPREAD_DEG / 2)) * std::numbers::pi / 180.0;
      const double v = rng.randf_range(SPEED_MIN, SPEED_MAX);
      bits_.push_back({{}, {std::sin(a) * v, -std::cos(a) * v}, rng.randf_range(SCALE_MIN, SCALE_MAX)});
    }
  }
  void update(double dt) override {
    age_ += dt;
    for (Bit& b : bits_) {
      b.vel.y -= GRAVITY_UP * dt;
      b.pos += b.vel * dt;
    }
    if (age_ >= LIFETIME + LINGER && !is_queued_for_free()) free_later();
  }
  void draw(eng::DrawList& dl) override {
    if (age_ >= LIFETIME) return;
    const double t = age_ / LIFETIME;
    const double alpha = t < 0.5 ? 0.9 - 0.3 * (t / 0.5) : 0.6 * (1 - (t - 0.5) / 0.5);
    for (const Bit& b : bits_) {
      const double s = 2 * b.scale;
      dl.rect({b.pos - eng::Vec2{s / 2, s / 2}, {s, s}}, eng::Color{1, 1, 1, float(alpha)});
    }
  }
  double age() const { return age_; }

 private:
  struct Bit {
    eng::Vec2 pos, vel;
    double scale;
  };
  std::vector<Bit> bits_;
  double age_ = 0;
};

}  // namespace

void attach_vitals_hud(PlayerWorld& w, eng::ScreenLayer& hud) {
  build_stats_hud(hud);
  w.vitals_state().hud = hud.ref();
  auto* screen = hud.add(std::make_unique<DeathScreen>());
  w.vitals_state().death_ui = screen->ref();
  build_zou_overlay(w, hud);
  if (w.world_node().is_inside_tree())
    if (Player* me = local_player(w.world_node().ctx()); me && me->is_owned_here()) hud_start(*me);
}

DeathScreen* death_screen_of(PlayerWorld& w) { return dynamic_cast<DeathScreen*>(w.vitals_state().death_ui.get()); }

Player* local_player(eng::Context& ctx) {
  std::vector<Player*> all;
  for (eng::Node* n : ctx.tree().nodes_in_role("player"))
    if (auto* p = dynamic_cast<Player*>(n); p && !p->is_queued_for_free()) {
      if (p->is_owned_here()) return p;
      all.push_back(p);
    }
  return all.size() == 1 ? all.front() : nullptr;
}

Player* player_by_peer(PlayerWorld& w, eng::PeerId pid) {
  auto* p = dynamic_cast<Player*>(w.listed_player(pid));
  if (!p) p = dynamic_cast<Player*>(w.world_node().find(Player::name_for(pid)));
  return p && !p->is_queued_for_free() ? p : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// The modal lock and the death screen

void set_local_input_locked(PlayerWorld& w, bool locked) {
  eng::Entity2D& node = w.world_node();
  node.defer([&node, locked] {
    for (eng::Node* n : node.tree().nodes_in_role("player"))
      if (auto* p = dynamic_cast<Player*>(n); p && p->is_owned_here()) return p->set_input_locked(locked);
  });
}

void ui_lock(PlayerWorld& w, bool on) {
  w.vitals_state()._ui_modal_open = on;
  set_local_input_locked(w, on);
  if (on && w.world_node().is_inside_tree()) w.world_node().ctx().input().set_mouse_visible(true);
}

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
  if (!net.is_server() || !game::position_in_reach(pos)) return;
  net.rpc(w.world_node(), "cli_spawn_white_gas", pos);
}

void cli_spawn_white_gas(PlayerWorld& w, eng::Vec2 pos) {
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
  auto* gas = w.world_node().add(std::make_unique<WhiteGas>());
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
