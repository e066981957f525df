// The summit set-piece: the host's one-time build on the mountain's middle chunk, its record in
// the world metadata, and the apex that every peer is told.
#include "game/world_model/summit.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/session/game_session.hpp"
#include "game/session/world_save.hpp"
#include "game/world_model/items.hpp"

namespace world_model {

namespace {

// Builds a pole with ledges, a striped sphere and a victory block over the mountain's middle, once
// per world, and tells the peers where it stands. Control enters through the per-chunk pass: a
// host with a saved record reuses its apex, a host without one builds and saves, and a client only
// fills the sphere. Fills, pole test and fade profile share the apex pair, whose row 0 means
// unknown. Pole, ledges, shell and victory block enter the edit record; the sphere's interior is
// refilled from the apex.
constexpr int POLE_CELLS = SUMMIT_POLE_HEIGHT - SPHERE_RADIUS - 1;  // up to the row under the sphere

}  // namespace

void Summit::register_rpcs(eng::RpcPart<Summit>& t) {
  const eng::RpcSpec local_r{eng::RpcMode::AnyPeer, true, eng::Transfer::Reliable};
  t.bind_call<int64_t, int64_t>("cli_set_summit_apex", local_r,
                                [](Summit& s, int64_t x, int64_t y) { s.cli_set_summit_apex(x, y); });
}

// --- The pass ---

int Summit::_ideal_apex_world_x() {
  const int m = terrain_._vorblemountain_left_threshold();
  // The floor picks the left of two middle chunks when the width is even: a band of chunks 10 to
  // 13 averages 11.5 and gives chunk 11.
  const int c = int(std::floor((double(m) + double(m + VORBLE_MTN_WIDTH_CHUNKS - 1)) / 2.0));
  return c * CHUNK_SIZE + CHUNK_SIZE / 2;
}

// Finds the highest surface column near the guess. The window is clipped to this chunk because the
// row map covers no other columns, so the guess must lie in or close to the chunk.
Cell Summit::_refine_apex_in_this_chunk(ChunkCoord cc, int guess) {
  const int x0 = cc.x * CHUNK_SIZE;
  const std::vector<int> map = terrain_._surface_y_map_for_chunk(cc);
  const int from = std::max(x0, guess - APEX_REFINE_RADIUS), to = std::min(x0 + CHUNK_SIZE - 1, guess + APEX_REFINE_RADIUS);
  Cell best{from, map[size_t(from - x0)]};
  // Rows grow downward, so a smaller row is higher; the strict comparison keeps the leftmost
  // column of a tie.
  for (int x = from + 1; x <= to; ++x)
    if (map[size_t(x - x0)] < best.y) best = {x, map[size_t(x - x0)]};
  return best;
}

// Keeps the pass from building a second pole when the metadata has no placed record but the pole's
// tiles exist. Looks only straight up from the given cell, starting one row above it.
bool Summit::_pole_exists_near(Cell c, int height) const {
  const auto& recorded = terrain_.state().cell_overrides;
  for (int i = 1; i <= height; ++i) {
    const Cell above{c.x, c.y - i};
    if (terrain_.ground()->cell_source(above) == SRC && terrain_.ground()->cell_atlas(above) == T_POLE) return true;
    if (auto it = recorded.find(above); it != recorded.end() && it->second == T_POLE) return true;
  }
  return false;
}

void Summit::_apply_vorblemountain_summit_for_chunk(ChunkCoord cc) {
  if (!terrain_._is_vorblemountain_chunk(cc)) return;
  if (!world_.ctx().net().is_server()) {
    // Only the shell is recorded; every other peer fills the interior from the apex it was told.
    if (_summit_apex_y != 0) _ensure_sphere_volume_for_chunk(cc, sphere_centre(), SPHERE_RADIUS);
    return;
  }
  const SummitRecord rec = _load_summit_from_meta();
  if (rec.placed) {
    // A coordinate missing from the record leaves the one already held on this peer.
    take_apex(rec.x.value_or(_summit_apex_x), rec.y.value_or(_summit_apex_y));
    _broadcast_summit_apex();
    // The interior is not in the edit record, so each regenerated chunk needs this fill again.
    _ensure_sphere_volume_for_chunk(cc, sphere_centre(), SPHERE_RADIUS);
    return;
  }
  const int ideal = _ideal_apex_world_x();
  // The first build waits for the chunk that holds the ideal column; other mountain chunks leave
  // without building or saving.
  if (chunk_index_for_cell_x(ideal) != cc.x) return;
  const Cell apex = _refine_apex_in_this_chunk(cc, ideal);
  if (!_pole_exists_near(apex)) {
    _build_pole_with_alternating_ledges(apex);
    _build_sphere_solid_with_3_volume_stripes({apex.x, apex.y - SUMMIT_POLE_HEIGHT}, SPHERE_RADIUS);
    // Comes after the sphere because it replaces the shell's topmost cell, 167 rows above the
    // apex.
    _place_item_override({apex.x, apex.y - SUMMIT_POLE_HEIGHT - SPHERE_RADIUS}, ITEM_VICTORY);
  }
  take_apex(apex.x, apex.y);
  _save_summit_to_meta(apex.x, apex.y);
  _broadcast_summit_apex();
}

// --- The pieces ---

void Summit::_build_pole_with_alternating_ledges(Cell apex) {
  int k = 0;
  // The pole has 160 - 7 - 1 = 152 cells, ending directly under the sphere's lowest row, 153 above
  // the apex.
  for (int i = 1; i <= POLE_CELLS; ++i) {
    const int y = apex.y - i;
    _place_override({apex.x, y}, T_POLE, ALT_POLE);
    if (i % STEP_GAP_BLOCKS != 0) continue;
    // Sides alternate from the left: the ledge at height 2 sits two columns left of the pole, the
    // one at height 4 two columns right.
    const int side = k % 2 == 0 ? -1 : 1;
    _place_override({apex.x + side * LEDGE_RADIUS, y}, T_PLATFORM);
    const Cell between{apex.x + side, y};
    if (terrain_.ground()->cell_source(between) != -1) terrain_.ground()->erase_cell(between);
    ++k;
  }
}

bool Summit::is_pole_cell(Cell c) const {
  // The apex row itself is ground and does not count: for an apex at row 10 the pole covers rows
  // -142 to 9.
  return _summit_apex_y != 0 && c.x == _summit_apex_x && c.y < _summit_apex_y && c.y >= _summit_apex_y - POLE_CELLS;
}

template <class F>
void Summit::for_disc(Cell centre, int r, F&& f) {
  for (int dy = -r; dy <= r; ++dy) {
    // Rounding the half-width down visits the same cells as _in_sphere: with radius 7, the row 6
    // from the centre has sqrt(13), so 3 cells to each side.
    const int w = int(std::sqrt(double(r * r - dy * dy)));
    for (int dx = -w; dx <= w; ++dx) f(Cell{centre.x + dx, centre.y + dy});
  }
}

bool Summit::_is_surface_cell(Cell centre, int x, int y, int r) {
  const int dx = x - centre.x, dy = y - centre.y;
  if (!_in_sphere(dx, dy, r)) return false;
  // Only the four direct neighbours count. With radius 7, offset (4, 5) is surface because (5, 5)
  // gives 50 > 49, while (4, 4) is interior.
  return !_in_sphere(dx - 1, dy, r) || !_in_sphere(dx + 1, dy, r) || !_in_sphere(dx, dy - 1, r) ||
         !_in_sphere(dx, dy + 1, r);
}

bool Summit::_is_in_stripe_volume(int centre_y, int y) {
  // With spacing 2 and half-thickness 0 the stripes are three single rows: the centre row and
  // those two above and below it.
  for (int band : {-STRIPE_EQU_SPACING, 0, STRIPE_EQU_SPACING})
    if (std::abs(y - (centre_y + band)) <= STRIPE_VOL_HALF_THICK) return true;
  return false;
}

void Summit::_build_sphere_solid_with_3_volume_stripes(Cell centre, int r) {
  // Order matters: the plain fill covers the whole disc, stripes overwrite their rows, and the
  // shell is then written again with recording.
  if (FILL_SPHERE_INTERIOR) for_disc(centre, r, [&](Cell c) { _fill_item_no_override(c, ITEM_SPHERE); });
  for_disc(centre, r, [&](Cell c) {
    if (_is_in_stripe_volume(centre.y, c.y)) _fill_item_no_override(c, ITEM_STRIPE);
  });
  for_disc(centre, r, [&](Cell c) {
    if (!_is_surface_cell(centre, c.x, c.y, r) || terrain_.state().removed_cells.contains(c)) return;
    _place_item_override(c, _is_in_stripe_volume(centre.y, c.y) ? ITEM_STRIPE : ITEM_SPHERE);
  });
}

void Summit::_ensure_sphere_volume_for_chunk(ChunkCoord cc, Cell centre, int r, bool keep_recorded) {
  const int x0 = cc.x * CHUNK_SIZE;
  // Limits the fill to this chunk's columns, so a sphere crossing a border is completed by each
  // chunk for itself.
  auto free_here = [&](Cell c) {
    return c.x >= x0 && c.x < x0 + CHUNK_SIZE && !(keep_recorded && terrain_._is_painted_locked(c));
  };
  for_disc(centre, r, [&](Cell c) {
    if (free_here(c)) _fill_item_no_override(c, ITEM_SPHERE);
  });
  for_disc(centre, r, [&](Cell c) {
    if (free_here(c) && _is_in_stripe_volume(centre.y, c.y)) _fill_item_no_override(c, ITEM_STRIPE);
  });
}

// --- Cell writes ---

void Summit::_place_override(Cell c, AtlasCoords ac, int alt) {
  if (terrain_.state().removed_cells.contains(c)) return;
  terrain_.ground()->set_cell(c, SRC, ac, alt);
  // The alternative goes to the layer only; the record takes just the atlas coordinates.
  terrain_._record_override(c, ac);
}

void Summit::_place_item_override(Cell c, int item, int alt) {
  _place_override(c, terrain_.item_id_to_atlas(item, c.x, c.y), alt);
}

// Does not look at removed_cells, so over a finished chunk the caller must filter out edited cells
// first.
void Summit::_fill_item_no_override(Cell c, int item, int alt) {
  terrain_.ground()->set_cell(c, SRC, terrain_.item_id_to_atlas(item, c.x, c.y), alt);
}

// --- The record and the apex ---

SummitRecord Summit::_load_summit_from_meta() {
  const eng::Record meta =
      game::WorldSave::read_meta(world_.ctx(), world_.ctx().singleton<game::GameSession>().current_world_name);
  SummitRecord out;
  auto it = meta.find(META_SUMMIT_KEY);
  // An absent or malformed entry reads as not placed, which lets the host's pass go on to build.
  if (it == meta.end() || !it->is_object()) return out;
  const eng::Record& r = *it;
  auto int_of = [&r](const char* key) -> std::optional<int64_t> {
    auto v = r.find(key);
    if (v == r.end() || !v->is_number()) return std::nullopt;
    return eng::rec::as_int(*v, 0);
  };
  out.x = int_of("x");
  out.y = int_of("y");
  out.placed = eng::rec::get_bool(r, "placed", false);
  return out;
}

void Summit::_save_summit_to_meta(int64_t x, int64_t y) {
  const std::string& name = world_.ctx().singleton<game::GameSession>().current_world_name;
  // Reads the metadata first and replaces one key, so the other entries survive the write.
  eng::Record meta = game::WorldSave::read_meta(world_.ctx(), name);
  meta[META_SUMMIT_KEY] = eng::Record{{"x", x}, {"y", y}, {"placed", true}};
  // After a failed write the summit stays unplaced in the metadata; a later pass over the middle
  // chunk finds the standing pole and tries only the save again.
  if (!game::WorldSave::write_meta(world_.ctx(), name, meta))
    world_.ctx().log().warning("Summit record could not be written");
}

void Summit::take_apex(int64_t x, int64_t y) {
  _summit_apex_x = x;
  _summit_apex_y = y;
}

Cell Summit::sphere_centre() const { return {int(_summit_apex_x), int(_summit_apex_y) - SUMMIT_POLE_HEIGHT}; }

void Summit::cli_set_summit_apex(int64_t ax, int64_t ay) {
  take_apex(ax, ay);
  world_.ctx().log().trace("Summit apex set: x=" + std::to_string(ax) + " y=" + std::to_string(ay));
  // Pole cells painted before the apex was known (a diff, a load) took a placed block's alternative.
  if (eng::TileLayer* g = terrain_.ground(); g && ay != 0)
    for (int i = 1; i <= POLE_CELLS; ++i) {
      const Cell c{int(ax), int(ay) - i};
      if (g->cell_atlas(c) == T_POLE && g->cell_alt(c) != ALT_POLE) g->set_cell(c, SRC, T_POLE, ALT_POLE);
    }
  // The apex is stored before this point because sphere_centre reads it. The host stops here, as
  // its own chunk pass fills the sphere.
  if (world_.ctx().net().is_server() || ay == 0) return;
  const Cell c = sphere_centre();
  // The sphere is 15 columns wide and touches two chunks at most. If both edges fall in one chunk,
  // the second fill writes the same tiles again. Chunks not yet present are filled when they are
  // generated.
  for (int cx : {chunk_index_for_cell_x(c.x - SPHERE_RADIUS), chunk_index_for_cell_x(c.x + SPHERE_RADIUS)})
    if (terrain_.state().chunks.contains({cx, 0})) _ensure_sphere_volume_for_chunk({cx, 0}, c, SPHERE_RADIUS, true);
}

void Summit::send_apex_to(eng::PeerId pid) {
  if (_summit_apex_y != 0) world_.ctx().net().rpc_to(pid, world_, "cli_set_summit_apex", _summit_apex_x, _summit_apex_y);
}

void Summit::_broadcast_summit_apex() { world_.ctx().net().rpc(world_, "cli_set_summit_apex", _summit_apex_x, _summit_apex_y); }

void Summit::_maybe_init_summit_apex_and_broadcast() {
  if (_summit_apex_y == 0) {
    const SummitRecord rec = _load_summit_from_meta();
    if (!rec.placed) return;
    // A missing row becomes 0, which receivers treat as no apex.
    take_apex(rec.x.value_or(0), rec.y.value_or(0));
  }
  _broadcast_summit_apex();
}

eng::Record Summit::get_vorble_space_fade_profile() {
  // Only the host reads the record: a joiner's session may name an unrelated world of its own.
  if (_summit_apex_y == 0 && world_.ctx().net().is_server()) {
    const SummitRecord rec = _load_summit_from_meta();
    if (rec.placed) take_apex(rec.x.value_or(_summit_apex_x), rec.y.value_or(_summit_apex_y));
  }
  const int64_t t = terrain_.ground()->tile_set() ? terrain_.ground()->tile_set()->tile_size().y : TILE_SIZE_PX;
  // With 16-pixel tiles and an apex at row 10, base_y is 160 and full_y is (10 - 160) * 16 =
  // -2400, the smaller value lying higher.
  return eng::Record{{"base_y", _summit_apex_y * t}, {"full_y", (_summit_apex_y - SUMMIT_POLE_HEIGHT) * t}};
}

}  // namespace world_model
