// The world's stalking-enemy manager: at most one enemy alive on the host, made at a standing spot when the
// players require an evil-forest chunk and the cool-down has passed; the spawn and despawn messages that give
// every other peer its copy; the spot search and forest tests the enemy itself asks.
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/scene/timer.hpp"
#include "game/creatures/creatures.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/player/player.hpp"
#include "game/world_model/terrain.hpp"

namespace game::creatures {

namespace {
constexpr const char* EVIL_NODE_NAME = "EvilDovvin";
constexpr const char* EVIL_MGR_TIMER_NAME = "EvilMgrTimer";

// The generated surface row of column `x` of the chunk whose map is `rows` (starting at column `x0`).
int surface_row(const std::vector<int>& rows, int x0, int x) {
  const int i = x - x0;
  return i >= 0 && i < int(rows.size()) ? rows[size_t(i)] : world_model::BASE_SURFACE_Y;
}
}  // namespace

Creatures::~Creatures() {
  // The world is closing: its enemy must not call back into a half-destroyed world.
  if (EvilDovvin* e = evil_dovvin_node()) e->world = nullptr;
}

EvilDovvin* Creatures::evil_dovvin_node() { return dynamic_cast<EvilDovvin*>(w_.find(EVIL_NODE_NAME)); }

double Creatures::server_now() const { return ctx().clock().monotonic_sec(); }

void Creatures::_ensure_evil_mgr_timer() {
  if (w_.find(EVIL_MGR_TIMER_NAME)) return;
  auto* t = w_.make_child<eng::Timer>(EVIL_MGR_TIMER_NAME, EVIL_MGR_INTERVAL_SEC, false, true);
  t->timeout.connect([this] { _reconcile_evil_dovvin(); }, w_.lifetime());
}

std::unique_ptr<eng::Node> Creatures::instance_evil_dovvin(eng::Vec2 feet_wp) {
  auto e = std::make_unique<EvilDovvin>();
  e->set_name(EVIL_NODE_NAME);
  e->world = this;
  // Made standing at the spot, so that its start-up's forest test looks there.
  e->position = feet_wp - eng::Vec2{0, e->clearance_h_px / 2};
  return e;
}

void Creatures::_reconcile_evil_dovvin() {
  if (!is_host()) return;
  if (evil._evil_dovvin_ref.get() || server_now() < evil._evil_dovvin_respawn_at || !any_evil_chunk_loaded()) return;
  const auto spot = random_surface_spot_in_loaded_evil_near_x(0.0);
  if (!spot) return;
  if (evil_dovvin_node()) return;  // a copy still leaving this frame
  auto made = instance_evil_dovvin(*spot);
  auto* e = static_cast<EvilDovvin*>(made.get());
  w_.add_child(std::move(made));
  if (e->left()) return;  // its start-up found no spot; it has told us
  evil._evil_dovvin_ref = e->ref_as<EvilDovvin>();
  evil._evil_dovvin_respawn_at = 0;
  const eng::Vec2 feet = *spot;
  w_.defer([ref = evil._evil_dovvin_ref, feet] {
    if (EvilDovvin* d = ref.get(); d && !d->left()) d->spawn_at_feet(feet);
  });
  ctx().net().rpc(w_, "rpc_spawn_evil_dovvin", feet);
}

bool Creatures::_evil_chunk_counts_loaded(ChunkCoord cc) {
  return terrain_._is_chunk_loaded(cc) || _loaded_count_peers(cc) > 0;
}

bool Creatures::is_evil_at(eng::Vec2 world_pos) {
  return terrain_.is_evil_chunk(terrain_._chunk_of_world_pos(world_pos));
}

bool Creatures::is_chunk_loaded_at(eng::Vec2 world_pos) {
  return terrain_._is_chunk_loaded(terrain_._chunk_of_world_pos(world_pos));
}

bool Creatures::any_evil_chunk_loaded() {
  for (ChunkCoord cc : needed_chunks())
    if (terrain_.is_evil_chunk(cc)) return true;
  return false;
}

std::optional<eng::Vec2> Creatures::random_surface_spot_in_loaded_evil_near_x(double pref_x) {
  std::vector<double> anchors;
  for (eng::Node* n : ctx().tree().nodes_in_role("player")) {
    auto* p = dynamic_cast<eng::Entity2D*>(n);
    if (!p || p->is_queued_for_free()) continue;
    const ChunkCoord cc = terrain_._chunk_of_world_pos(p->global_position());
    if (terrain_.is_evil_chunk(cc) && _evil_chunk_counts_loaded(cc)) anchors.push_back(p->global_position().x);
  }
  if (anchors.empty()) anchors.push_back(pref_x);
  for (double ax : anchors) {
    const ChunkCoord b = terrain_._chunk_of_world_pos({ax, 0});
    for (int step = 0; step <= EVIL_SPOT_SEARCH_CHUNKS; ++step)
      for (int side : {-1, 1}) {
        if (step == 0 && side == 1) continue;
        const ChunkCoord cc{b.x + side * step, 0};
        if (!terrain_.is_evil_chunk(cc) || !_evil_chunk_counts_loaded(cc)) continue;
        const int x0 = cc.x * world_model::CHUNK_SIZE;
        const int x = x0 + world_model::CHUNK_SIZE / 2;
        const int row = surface_row(terrain_._surface_y_map_for_chunk(cc), x0, x);
        return world_model::cell_center({x, row - 1});
      }
  }
  return std::nullopt;
}

void Creatures::_server_try_spawn_evil_dovvin_if_ready(ChunkCoord /*trigger_cc*/) {
  if (!is_host()) return;
  // Only a living host enemy is worth a copy: a copy of none would stand still on the peers as a ghost.
  if (!evil._evil_dovvin_ref.get()) return;
  const ChunkCoord home = terrain_._evil_dovvin_home_chunk();
  if (!any_evil_chunk_loaded()) return;
  std::optional<ChunkCoord> at;
  if (_evil_chunk_counts_loaded(home)) at = home;
  for (int r = 0; !at && r <= EVIL_HOME_SEARCH_CHUNKS; ++r)
    for (int side : {-1, 1}) {
      const ChunkCoord cc{home.x + side * r, 0};
      if (terrain_.is_evil_chunk(cc) && _evil_chunk_counts_loaded(cc)) {
        at = cc;
        break;
      }
    }
  if (!at) return;
  const int x0 = at->x * world_model::CHUNK_SIZE;
  const std::vector<int> rows = terrain_._surface_y_map_for_chunk(*at);
  int x = x0 + world_model::CHUNK_SIZE / 2;
  int y0 = surface_row(rows, x0, x);
  if (!terrain_._can_stand_here({x, y0 - 1})) {
    bool found = false;
    for (int d = 1; d <= EVIL_HOME_SEARCH_COLUMNS && !found; ++d)
      for (int cx : {x - d, x + d}) {
        const int cy = surface_row(rows, x0, cx);
        if (terrain_._can_stand_here({cx, cy - 1})) {
          x = cx;
          y0 = cy;
          found = true;
          break;
        }
      }
  }
  ctx().net().rpc(w_, "rpc_spawn_evil_dovvin", world_model::cell_center({x, y0 - 1}));
}

void Creatures::rpc_spawn_evil_dovvin(eng::Vec2 feet_wp) {
  eng::Net& net = ctx().net();
  if (net.is_server() || net.rpc_sender() != eng::SERVER_PEER) return;
  if (!std::isfinite(feet_wp.x) || !std::isfinite(feet_wp.y) || evil_dovvin_node()) return;
  terrain_.rpc_spawn_evil_dovvin(feet_wp);
  if (EvilDovvin* e = evil_dovvin_node(); e && !e->left()) e->spawn_at_feet(feet_wp);
}

void Creatures::rpc_despawn_evil_dovvin() {
  eng::Net& net = ctx().net();
  if (net.is_server() || net.rpc_sender() != eng::SERVER_PEER) return;
  if (EvilDovvin* e = evil_dovvin_node()) e->leave_world();
}

void Creatures::_on_evil_dovvin_despawned() {
  // A client's copy leaving changes nothing beyond that client.
  if (!is_host()) return;
  evil._evil_dovvin_ref = {};
  evil._evil_dovvin_respawn_at = server_now() + EVIL_RESPAWN_COOLDOWN;
  ctx().net().rpc(w_, "rpc_despawn_evil_dovvin");
}

}  // namespace game::creatures
