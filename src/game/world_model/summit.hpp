// The set-piece on Vorble Mountain's summit: the pole with its ledges, the striped sphere and the
// victory block that the host builds once per world, and the apex every peer learns from it.
#pragma once
#include <cstdint>
#include <optional>

#include "engine/core/record.hpp"
#include "engine/net/rpc_table.hpp"
#include "game/world_model/terrain.hpp"

namespace eng {
class Node;
}

namespace world_model {

inline constexpr int SUMMIT_POLE_HEIGHT = 160;
inline constexpr int SPHERE_RADIUS = 7;
inline constexpr int STEP_GAP_BLOCKS = 2;
inline constexpr int LEDGE_RADIUS = 2;
inline constexpr int APEX_REFINE_RADIUS = 24;
inline constexpr bool FILL_SPHERE_INTERIOR = true;
inline constexpr int STRIPE_EQU_SPACING = 2;
inline constexpr int STRIPE_VOL_HALF_THICK = 0;
inline constexpr int POLE_CHECK_HEIGHT = 12;
inline constexpr const char* META_SUMMIT_KEY = "vorble_summit_v1";

// The summit record of the world metadata; a missing "placed" reads as not placed.
struct SummitRecord {
  std::optional<int64_t> x, y;
  bool placed = false;
};

class Summit {
 public:
  // `world`: the node the apex message travels on; `terrain`: what the pass builds into.
  Summit(eng::Node& world, Terrain& terrain) : world_(world), terrain_(terrain) {}

  // The apex on this peer; a row of 0 means none yet.
  int64_t _summit_apex_x = 0, _summit_apex_y = 0;

  static void register_rpcs(eng::RpcPart<Summit>& t);

  // The fifth mountain pass; acts on the host only.
  void _apply_vorblemountain_summit_for_chunk(ChunkCoord cc);
  int _ideal_apex_world_x();
  Cell _refine_apex_in_this_chunk(ChunkCoord cc, int guess);
  // On the layer or in the record: while the chunk is built its recorded cells are not on the
  // layer yet (the record goes over the finished chunk).
  bool _pole_exists_near(Cell c, int height = POLE_CHECK_HEIGHT) const;
  void _build_pole_with_alternating_ledges(Cell apex);
  // One of the pole's cells above the apex this peer knows (none while no apex is known).
  bool is_pole_cell(Cell c) const;
  void _build_sphere_solid_with_3_volume_stripes(Cell centre, int r);
  // Fills the disc cells in the chunk's columns. Within generation every one (the record goes
  // over the finished chunk); over a finished chunk (`keep_recorded`) the recorded ones keep
  // their edit.
  void _ensure_sphere_volume_for_chunk(ChunkCoord cc, Cell centre, int r, bool keep_recorded = false);

  // Cell writes. The recording ones leave a cell in removed_cells alone (a dug-out cell stays
  // open); the unrecorded fill writes as in a world without edits, under the record.
  void _place_override(Cell c, AtlasCoords ac, int alt = 0);
  void _place_item_override(Cell c, int item, int alt = 0);
  void _fill_item_no_override(Cell c, int item, int alt = 0);

  static bool _in_sphere(int dx, int dy, int r) { return dx * dx + dy * dy <= r * r; }
  static bool _is_surface_cell(Cell centre, int x, int y, int r);
  static bool _is_in_stripe_volume(int centre_y, int y);

  SummitRecord _load_summit_from_meta();
  void _save_summit_to_meta(int64_t x, int64_t y);

  // The host's message to every peer (and to one joiner); runs locally too.
  void cli_set_summit_apex(int64_t ax, int64_t ay);
  void _broadcast_summit_apex();
  // The apex to one joiner, when known.
  void send_apex_to(eng::PeerId pid);
  void _maybe_init_summit_apex_and_broadcast();
  // {"base_y", "full_y"}: the pixel rows of the apex row's and the sphere centre's top edges.
  eng::Record get_vorble_space_fade_profile();

 private:
  void take_apex(int64_t x, int64_t y);
  Cell sphere_centre() const;
  template <class F>
  static void for_disc(Cell centre, int r, F&& f);

  eng::Node& world_;
  Terrain& terrain_;
};

}  // namespace world_model
