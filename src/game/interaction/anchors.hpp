// Chargeable vorblite anchors: a block of charge 0 … 4, the charge being its tile (and its item once mined);
// a click with vorblite charges it, a click with anything else on a charged one blows it up by its charge.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "engine/net/net_types.hpp"
#include "engine/net/rpc_table.hpp"
#include "game/world_model/tiles.hpp"

namespace eng {
class Entity2D;
}
namespace world_model {
class Terrain;
class WorldAssets;
}  // namespace world_model

namespace game::interaction {

class Breaking;
class Explosives;

inline constexpr int ANCHOR_MAX_CHARGE = 4;
inline constexpr double ANCHOR_CHARGE_SOUND_DB = 10.0;
// By phase 1 … 4.
inline constexpr std::array<double, 4> ANCHOR_BREAK_RADIUS_MUL{1.0, 1.25, 1.6, 2.0};
inline constexpr std::array<double, 4> ANCHOR_DAMAGE_RADIUS_MUL{1.0, 1.2, 1.5, 1.9};
inline constexpr std::array<int, 4> ANCHOR_DAMAGE_AMOUNT{6, 8, 10, 12};
inline constexpr std::array<double, 4> ANCHOR_KNOCKBACK{900, 1050, 1200, 1400};

// What an anchor's explosion of a phase does.
struct AnchorBlast {
  int break_reach_cells;
  double damage_radius_px;
  int damage;
  double push;
};
AnchorBlast anchor_blast_for_phase(int phase);  // the phase kept within 1 … 4

int _anchor_charge_from_tile(world_model::AtlasCoords ac);
world_model::AtlasCoords _anchor_ac_for_charge(int charge);

struct AnchorHooks {
  // This machine's selected hotbar slot: its item and count (0, 0 when empty); one vorblite out of it.
  std::function<std::pair<int, int>()> selected_slot;
  std::function<void()> consume_selected_vorblite;
};

class Anchors {
 public:
  Anchors(eng::Entity2D& world, world_model::Terrain& terrain, Breaking& breaking, Explosives& explosives,
          world_model::WorldAssets& assets)
      : world_(world), terrain_(terrain), breaking_(breaking), explosives_(explosives), assets_(assets) {}
  AnchorHooks hooks;

  static void register_rpcs(eng::RpcPart<Anchors>& t);

  bool _is_anchor_cell(world_model::Cell c) const;
  // The click handler's first rule: true when the cell holds an anchor (the press is then taken).
  bool _anchor_click(world_model::Cell c);
  std::string_view _pick_random_anchor_charge_sfx();

  // Host.
  void srv_request_anchor_click(world_model::Cell c, int item, int count);
  void _server_explode_anchor(world_model::Cell c, eng::Vec2 centre, int phase);

  // Every peer.
  void cli_consume_selected_vorblite_if_any();
  // Plays only the anchors' own sounds: a path from the wire names nothing else.
  void cli_play_world_sfx(const std::string& path, eng::Vec2 pos, double vol_db);

 private:
  eng::Entity2D& world_;
  world_model::Terrain& terrain_;
  Breaking& breaking_;
  Explosives& explosives_;
  world_model::WorldAssets& assets_;
};

}  // namespace game::interaction
