// Charging and exploding anchors.
#include "game/interaction/anchors.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/interaction/breaking.hpp"
#include "game/interaction/explosives.hpp"
#include "game/interaction/tile_edits.hpp"
#include "game/interaction/world_sound.hpp"
#include "game/player/actor_reach.hpp"
#include "game/player/relay_limits.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/mining_tables.hpp"
#include "game/world_model/terrain.hpp"

namespace game::interaction {

using namespace world_model;

namespace {
// Turns a click on an anchor into a request to the host, which either raises the charge by one or
// detonates the anchor. The charge has no field of its own: it is read from the cell's tile and
// raised by writing the next tile, so the order of the phase tiles is the charge scale. Charging
// also takes a vorblite from the clicker and sends a sound to the peers, while a detonation goes
// through Explosives with a blast sized by the charge.
constexpr std::array<std::string_view, 3> CHARGE_SOUNDS{RESPAWN_ANCHOR_CHARGE_1_OGG, RESPAWN_ANCHOR_CHARGE_2_OGG,
                                                        RESPAWN_ANCHOR_CHARGE_3_OGG};
}  // namespace

AnchorBlast anchor_blast_for_phase(int phase) {
  // Phases count from 1 and the tables from 0. Phase 3 reads index 2: break radius times 1.6,
  // damage radius times 1.5, damage 10, push 1200. Phase 0 is raised to 1 and so reads index 0.
  const size_t i = size_t(std::clamp(phase, 1, ANCHOR_MAX_CHARGE) - 1);
  return {int(std::lround(CRYSTAL_BREAK_RADIUS_CELLS * ANCHOR_BREAK_RADIUS_MUL[i])),
          CRYSTAL_DAMAGE_RADIUS_PX * ANCHOR_DAMAGE_RADIUS_MUL[i], ANCHOR_DAMAGE_AMOUNT[i], ANCHOR_KNOCKBACK[i]};
}

int _anchor_charge_from_tile(AtlasCoords ac) {
  for (size_t i = 0; i < T_VORBLITE_ANCHOR_PHASES.size(); ++i)
    if (T_VORBLITE_ANCHOR_PHASES[i] == ac) return int(i);
  // A tile that is no anchor also reads as 0, the same as an uncharged anchor, so callers must
  // test _is_anchor_cell first.
  return 0;
}

AtlasCoords _anchor_ac_for_charge(int charge) {
  if (charge < 0 || charge > ANCHOR_MAX_CHARGE) charge = 0;
  return T_VORBLITE_ANCHOR_PHASES[size_t(charge)];
}

void Anchors::register_rpcs(eng::RpcPart<Anchors>& t) {
  using eng::RpcMode, eng::Transfer;
  const eng::RpcSpec local_u{RpcMode::AnyPeer, true, Transfer::Unreliable};
  t.bind_call<eng::Vec2i, int, int>(
      "srv_request_anchor_click", {RpcMode::AnyPeer, false, Transfer::Reliable, CLICK_REQUESTS_PER_SEC},
      [](Anchors& a, eng::Vec2i c, int item, int count) { a.srv_request_anchor_click(c, item, count); });
  t.bind_call<>("cli_consume_selected_vorblite_if_any", local_u,
                [](Anchors& a) { a.cli_consume_selected_vorblite_if_any(); });
  t.bind_call<std::string, eng::Vec2, double>(
      "cli_play_world_sfx", local_u,
      [](Anchors& a, const std::string& path, eng::Vec2 pos, double db) { a.cli_play_world_sfx(path, pos, db); }, 0.0);
}

bool Anchors::_is_anchor_cell(Cell c) const {
  const eng::TileLayer* g = terrain_.ground();
  // The source is tested before the atlas coordinates, because those identify a tile only within
  // their own source.
  if (!g || g->cell_source(c) != SRC) return false;
  const AtlasCoords ac = g->cell_atlas(c);
  return std::find(T_VORBLITE_ANCHOR_PHASES.begin(), T_VORBLITE_ANCHOR_PHASES.end(), ac) !=
         T_VORBLITE_ANCHOR_PHASES.end();
}

std::string_view Anchors::_pick_random_anchor_charge_sfx() {
  // The range includes both ends, hence the size less one: with three sounds the draw is 0, 1 or
  // 2.
  return CHARGE_SOUNDS[size_t(world_.ctx().rng().randi_range(0, int64_t(CHARGE_SOUNDS.size()) - 1))];
}

bool Anchors::_anchor_click(Cell c) {
  if (!_is_anchor_cell(c)) return false;
  // Without the hook the slot counts as empty, which still sends a request: an empty hand sets off
  // a charged anchor.
  const auto [item, count] = hooks.selected_slot ? hooks.selected_slot() : std::pair<int, int>{0, 0};
  // On the host the call runs here at once, as its own request.
  world_.ctx().net().call_host(world_, "srv_request_anchor_click", c, item, count);
  return true;
}

void Anchors::srv_request_anchor_click(Cell c, int item, int) {
  eng::Net& net = world_.ctx().net();
  if (!net.is_server()) return;
  const eng::PeerId s = net.rpc_sender();
  // Sender 0 means the host made the call itself, so the actor becomes the host's own peer id.
  const eng::PeerId actor = s == 0 ? eng::SERVER_PEER : s;
  const double reach = game::cells_reach_px(BREAK_REACH_CELLS);
  if (!game::actor_in_reach(explosives_.hooks.live_player, actor, breaking_._cell_world_center(c), reach) ||
      !_is_anchor_cell(c))
    return;
  // The ground can be used without a null test here, since _is_anchor_cell is false when there is
  // none.
  const int charge = _anchor_charge_from_tile(terrain_.ground()->cell_atlas(c));
  const eng::Vec2 centre = breaking_._cell_world_center(c);
  // At charge 4 even vorblite detonates the anchor. At charge 1 to 3 another item does, and at 0
  // another item falls through to the return below.
  if (charge >= ANCHOR_MAX_CHARGE || (item != ITEM_VORBLITE && charge > 0)) {
    _server_explode_anchor(c, centre, charge);
    return;
  }
  if (item != ITEM_VORBLITE) return;
  net.rpc_to(actor, world_, "cli_consume_selected_vorblite_if_any");
  // The charge is at most 3 here, so the sum stays within the phase tiles: a vorblite on charge 3
  // gives 4, and the next click explodes.
  breaking_.edits().broadcast_set_cell(c, _anchor_ac_for_charge(charge + 1));
  net.rpc(world_, "cli_play_world_sfx", std::string(_pick_random_anchor_charge_sfx()), centre, ANCHOR_CHARGE_SOUND_DB);
}

void Anchors::_server_explode_anchor(Cell c, eng::Vec2 centre, int phase) {
  if (!world_.ctx().net().is_server()) return;
  const AnchorBlast b = anchor_blast_for_phase(phase);
  explosives_._server_detonate_blast(c, {}, b.break_reach_cells);  // breaks the anchor's own cell first
  explosives_._server_apply_explosion_damage(centre, b.damage_radius_px, b.damage, b.push);
}

void Anchors::cli_consume_selected_vorblite_if_any() {
  if (hooks.consume_selected_vorblite) hooks.consume_selected_vorblite();
}

void Anchors::cli_play_world_sfx(const std::string& path, eng::Vec2 pos, double vol_db) {
  if (std::find(CHARGE_SOUNDS.begin(), CHARGE_SOUNDS.end(), path) == CHARGE_SOUNDS.end()) return;
  // This must come before the clamp, which would let a NaN through unchanged.
  if (!std::isfinite(vol_db)) return;
  play_sound_at(world_, assets_, path, pos, std::clamp(vol_db, -80.0, ANCHOR_CHARGE_SOUND_DB));
}

}  // namespace game::interaction
