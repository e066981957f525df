// The world's per-frame step in its fixed order, the build toggle, the biome feedback and the overlays.
#include "game/interaction/world_loop.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/net/net.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/interaction/mining.hpp"
#include "game/interaction/pickups.hpp"
#include "game/interaction/placing.hpp"
#include "game/interaction/selected_item.hpp"
#include "game/sky/biome_backdrop.hpp"
#include "game/sky/sky.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/terrain.hpp"

namespace game::interaction {

using namespace world_model;

// Runs the world's frame on this machine as a chain of early returns: no generated world or no
// player ends it at once, a click attack that hits ends it before placing and mining, and build
// mode ends it before timed mining. The mining state's break progress is shared between step,
// which lets Mining advance it or empties it, and draw, which paints one overlay per entry.
// on_input flips build_mode, which step and draw read afterwards. current_biome remembers what the
// sky and backdrop were last told, so they hear only of changes.
OverlayLook mining_overlay_look(double p) {
  p = std::clamp(p, 0.0, 1.0);
  OverlayLook look;
  // The dark cover fades while the outline brightens: at p = 0.5 the fill alpha is 0.6 * 0.5 = 0.3
  // and the outline alpha 0.12 + 0.18 * 0.5 = 0.21; at p = 1 the fill is gone and the outline
  // stands at 0.3.
  look.fill = {0, 0, 0, float(OVERLAY_DARK_ALPHA * (1 - p))};
  if (p > 0) look.outline = eng::Color{1, 1, 1, float(OVERLAY_OUTLINE_BASE + OVERLAY_OUTLINE_GAIN * p)};
  return look;
}

void WorldLoop::stop_mining() {
  // Every cell's progress goes, so draw has no overlay left. Build mode comes through here on each
  // frame, so the hook must bear being called when nothing is being mined.
  mining_.state()._break_progress.clear();
  if (mining_.hooks.stop_mining) mining_.hooks.stop_mining();
}

Cell WorldLoop::cell_under_cursor() const {
  // The caller cannot tell this default cell from a real one, which is why draw checks for the
  // ground layer before asking.
  if (!terrain_.ground()) return {};
  return terrain_.ground()->world_to_cell(world_.ctx().viewport().mouse_world());
}

void WorldLoop::step(double dt) {
  // 1 … 3: nothing before generation is set up and the local player exists.
  if (!terrain_.state().world_inited) return;
  // Called for its binding and tested for null only; the positions used below come from
  // local_player.
  eng::Entity2D* target = hooks.bind_target ? hooks.bind_target() : nullptr;
  if (!target) return;
  eng::Entity2D* local = hooks.local_player ? hooks.local_player() : nullptr;
  if (!local || local->is_queued_for_free()) return;
  eng::Context& ctx = world_.ctx();
  // 4: the host's bookkeeping, or a client's streaming around its own player.
  if (ctx.net().is_server()) {
    if (hooks.update_bug_indices_and_positions) hooks.update_bug_indices_and_positions();
    terrain_._ensure_chunks_for_all_players(ACTIVE_RADIUS_CHUNKS);
    if (hooks.vacuum_dead_chunks_and_bugs) hooks.vacuum_dead_chunks_and_bugs();
    if (hooks.tick_dynamite) hooks.tick_dynamite(dt);
    pickups_._server_cactus_cull_pickups();
  } else {
    // A client streams by its own player's chunk column alone, while the host above has to cover
    // every player.
    terrain_._ensure_and_cleanup_chunks_by_cx(terrain_._chunk_index_from_world_x(local->global_position().x),
                                              ACTIVE_RADIUS_CHUNKS);
  }
  const bool held = ctx.input().is_mouse_button_pressed(eng::MouseButton::Left);
  const bool modal = hooks.modal_open && hooks.modal_open();
  // 5 and 6: the click attack, whose cool-down falls once per frame inside it.
  if (hooks.attack_step && hooks.attack_step(dt)) {
    stop_mining();
    return;
  }
  // 7 and 8: build mode places at the cell under the cursor instead of mining it.
  const Cell target_cell = cell_under_cursor();
  // A modal screen holds back only the placing here. The request repeats on each frame the button
  // stays down, so Placing must cope with being asked for the same cell again.
  if (build_mode) {
    _update_player_biome_ui();
    if (held && !modal) placing_._request_place_at_cell(target_cell);
    stop_mining();
    return;
  }
  // 9: timed mining.
  mining_.update(dt);
  // 10: the host's creature safety and the night start.
  if (ctx.net().is_server()) {
    if (hooks.tick_bug_safety) hooks.tick_bug_safety();
    if (hooks.night_start) hooks.night_start();
  }
  // 11.
  _update_player_biome_ui();
}

void WorldLoop::_update_player_biome_ui() {
  eng::Entity2D* local = hooks.local_player ? hooks.local_player() : nullptr;
  if (!local) return;
  // The row is fixed at 0, so the player's depth has no say in the biome.
  const int b = terrain_._biome_for_chunk({terrain_._chunk_index_from_world_x(local->global_position().x), 0});
  if (b == current_biome) return;
  current_biome = b;
  const bool is_evil = b == BIOME_EVIL_FOREST;
  const bool is_vorble = _is_vorble_biome(b);
  eng::SceneTree& tree = world_.ctx().tree();
  if (auto* sky = dynamic_cast<Sky*>(tree.first_in_role("daynight"))) {
    // Both flags are passed even when false, since that is what switches the old look off when the
    // player walks out of a biome.
    sky->set_in_evil_forest(is_evil);
    sky->set_in_vorble_biome(is_vorble);
  }
  if (auto* backdrop = dynamic_cast<BiomeBackdrop*>(tree.first_in_role("parallax_biome"))) {
    backdrop->set_redwoods_enabled(is_evil);
    backdrop->set_vorble_enabled(is_vorble);
  }
}

void WorldLoop::on_input(const eng::InputEvent& ev) {
  // Key repeats are ignored; otherwise holding the key would flip build mode back and forth.
  if (!ev.pressed || ev.echo || !world_.ctx().input().event_is_action(ev, "toggle_build")) return;
  build_mode = !build_mode;
  if (build_mode) stop_mining();
}

eng::Rect2 WorldLoop::_cell_rect_local(Cell c) const {
  const eng::TileLayer* g = terrain_.ground();
  if (!g) return {};
  const eng::Vec2 origin = world_.global_position();
  // cell_to_world gives the cell's centre. Taking off the world's origin makes it local, which
  // holds while the world object is neither rotated nor scaled.
  const eng::Vec2 centre = g->cell_to_world(c) - origin;
  // The size is measured between neighbouring centres, so it follows the layer's own tile size.
  // With centres 16 apart and a local centre of (40, 24), the rectangle starts at (32, 16) and is
  // 16 by 16.
  const double w = std::abs(g->cell_to_world({c.x + 1, c.y}).x - g->cell_to_world(c).x);
  const double h = std::abs(g->cell_to_world({c.x, c.y + 1}).y - g->cell_to_world(c).y);
  return {centre - eng::Vec2{w / 2, h / 2}, {w, h}};
}

bool WorldLoop::preview_ok(Cell c) const {
  bool ok = placing_._can_place_at(c);
  // With no item selected the placement test alone decides.
  if (!placing_.hooks.selected_slot || !placing_.hooks.selected_slot()) return ok;
  const int item = selected_item_id(world_.ctx().tree());
  // A negative atlas column means the item has no tile to place at this cell.
  if (item_id_to_atlas(item, c.x, c.y, terrain_.state().appearance_seed).x < 0) ok = false;
  if (item == ITEM_VORBLE_CRYSTAL) {
    // y grows downwards, so y + 1 is the cell beneath; the crystal's preview is good only with
    // plain stone there.
    const eng::TileLayer* g = terrain_.ground();
    const Cell below{c.x, c.y + 1};
    if (!g || g->cell_source(below) != SRC || g->cell_atlas(below) != T_STONE) ok = false;
  }
  return ok;
}

namespace {

// Each side moves in by `by`, so the size loses twice that: 16 by 16 at (32, 16) becomes 14 by 14
// at (33, 17) for by = 1.
eng::Rect2 shrunk(eng::Rect2 r, double by) { return {r.position + eng::Vec2{by, by}, r.size - eng::Vec2{2 * by, 2 * by}}; }

}  // namespace

void WorldLoop::draw(eng::DrawList& d) const {
  if (!terrain_.ground()) return;
  if (build_mode) {
    const Cell c = cell_under_cursor();
    const bool ok = preview_ok(c);
    const eng::Rect2 r = _cell_rect_local(c);
    d.rect(r, ok ? PREVIEW_OK : PREVIEW_BAD);
    d.rect_outline(shrunk(r, 1), {1, 1, 1, ok ? PREVIEW_OUTLINE_OK_ALPHA : PREVIEW_OUTLINE_BAD_ALPHA}, OVERLAY_LINE_PX);
  }
  for (const auto& [cell, progress] : mining_.state()._break_progress) {
    const OverlayLook look = mining_overlay_look(progress);
    const eng::Rect2 r = _cell_rect_local(cell);
    d.rect(r, look.fill);
    if (look.outline) d.rect_outline(shrunk(r, 1), *look.outline, OVERLAY_LINE_PX);
  }
}

}  // namespace game::interaction
