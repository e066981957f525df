// The pins' scan, placement, shape and presses.
#include "game/items/station_pins.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "engine/ui/gui_dispatch.hpp"
#include "game/items/box_table.hpp"
#include "game/items/panel_common.hpp"
#include "game/player/death_screen.hpp"
#include "game/player/player.hpp"
#include "game/player/player_world.hpp"
#include "game/player/vitals_world.hpp"
#include "game/world_model/tiles.hpp"

namespace game::items {

namespace {
// Shows a pin above the nearest crafting table, oven and storage box around the local player, and
// opens the station whose pin is pressed. Each update rescans the cells into targets, and
// hovering, hit tests, presses and drawing all derive their rectangles from those cells through
// _pin_rect. The arrays are indexed by pin kind, so the order of the tiles here must match
// PinKind.
constexpr world_model::AtlasCoords STATION_TILE[3] = {world_model::T_CRAFT, world_model::T_OVEN,
                                                      world_model::T_VORBLITE_BOX};
// There is no entry for the box: press_at deals with that kind before it looks up a role.
constexpr const char* STATION_ROLE[2] = {"crafting", "oven"};
}  // namespace

PinsOverlay::PinsOverlay() : eng::Widget("PinsOverlay") { mouse_filter = MouseFilter::Pass; }

void PinsOverlay::_scan() {
  // Clearing first makes pins vanish when the station, the world or the player is gone, since a
  // kind without a target has no rectangle.
  targets = {};
  auto* world = is_inside_tree() ? tree().first_in_role_as<PlayerWorld>("world") : nullptr;
  eng::TileLayer* ground = world ? world->ground_layer() : nullptr;
  Player* me = is_inside_tree() ? local_player(ctx()) : nullptr;
  if (!ground || !me) return;
  const eng::Vec2i at = ground->world_to_cell(me->global_position());
  std::array<int, 3> best{};
  for (int dx = -NEAR_RADIUS_CELLS; dx <= NEAR_RADIUS_CELLS; ++dx)
    for (int dy = -NEAR_RADIUS_CELLS; dy <= NEAR_RADIUS_CELLS; ++dy) {
      const eng::Vec2i c{at.x + dx, at.y + dy};
      if (ground->cell_source(c) != world_model::SRC) continue;
      const eng::Vec2i ac = ground->cell_atlas(c);
      // The larger of the two offsets counts, so a diagonal step costs the same as a straight one:
      // (2, 1) is at distance 2.
      const int dist = std::max(std::abs(dx), std::abs(dy));
      for (size_t k = 0; k < 3; ++k)
        if (ac == STATION_TILE[k] && (!targets[k] || dist < best[k])) {
          targets[k] = c;
          best[k] = dist;
        }
    }
}

std::optional<eng::Rect2> PinsOverlay::_pin_rect(PinKind k) const {
  const auto& cell = targets[size_t(k)];
  if (!cell) return std::nullopt;
  auto* world = tree().first_in_role_as<PlayerWorld>("world");
  eng::TileLayer* ground = world ? world->ground_layer() : nullptr;
  if (!ground) return std::nullopt;
  const eng::Vec2 centre = ground->cell_to_world(*cell);
  // The height of one row, measured between this cell and the next one down; half of it leads from
  // the centre to the top edge.
  const double h = ground->cell_to_world(*cell + eng::Vec2i{0, 1}).y - centre.y;
  const eng::Vec2 top = const_cast<PinsOverlay*>(this)->ctx().viewport().world_to_screen(centre - eng::Vec2{0, h / 2});
  // The box is centred on that point, with its bottom edge PIN_GAP_Y pixels above it.
  return eng::Rect2{{top.x - PIN_BOX / 2, top.y - PIN_GAP_Y - PIN_BOX}, {PIN_BOX, PIN_BOX}};
}

void PinsOverlay::update(double) {
  position = {0, 0};
  // Covering the whole view from the origin makes the widget's local coordinates equal view
  // coordinates, which _pin_rect returns.
  size = ctx().viewport().size().to_vec2();
  // The scan must come before the hover test, which would otherwise use last frame's cells.
  _scan();
  // The view moves under a still pointer too.
  _hover_at(ctx().input().mouse_position());
}

void PinsOverlay::_hover_at(eng::Vec2 p) {
  bool any = false;
  for (size_t k = 0; k < 3; ++k) {
    const auto r = _pin_rect(PinKind(k));
    hovered[k] = r && r->has_point(p);
    any = any || hovered[k];
  }
  // A panel drawn over the pin hides it from the pointer.
  if (any && eng::gui_widget_at(tree(), p) != this) {
    hovered = {};
    any = false;
  }
  point_hand(any);
}

bool PinsOverlay::has_point(eng::Vec2 local) const {
  if (!is_inside_tree()) return false;
  // Only the pins count as part of this view-sized widget, so a pointer elsewhere does not hit it.
  for (size_t k = 0; k < 3; ++k)
    if (const auto r = _pin_rect(PinKind(k)); r && r->has_point(local)) return true;
  return false;
}

bool PinsOverlay::press_at(eng::Vec2 p) {
  std::optional<size_t> pick;
  double best = 0;
  for (size_t k = 0; k < 3; ++k) {
    const auto r = _pin_rect(PinKind(k));
    if (!r || !r->has_point(p)) continue;
    const eng::Vec2 d = r->position + r->size * 0.5 - p;
    // Where pins overlap, the nearest centre wins, and squared distances are enough to compare: 10
    // and 14 pixels give 100 and 196. On a tie the lower kind stays.
    const double d2 = d.x * d.x + d.y * d.y;
    if (!pick || d2 < best) {
      pick = k;
      best = d2;
    }
  }
  if (!pick) return false;
  if (*pick == size_t(PinKind::Box)) {
    // The target is set here, because _pin_rect gives no rectangle without one. The press counts
    // as taken even when table is null.
    if (table) table->send_open(*targets[*pick]);
    return true;
  }
  // A pin only opens: a shown panel stays as it is.
  auto* panel = dynamic_cast<PanelToggle*>(tree().first_in_role(STATION_ROLE[*pick]));
  if (panel && !panel->panel_open()) panel->toggle_visible();
  return true;
}

void PinsOverlay::gui_input(eng::InputEvent& ev) {
  using K = eng::InputEvent::Kind;
  if (ev.kind == K::MouseMotion) {
    _hover_at(ev.position);
    return;  // motion is never consumed
  }
  const bool left_press = (ev.kind == K::MouseButton && ev.pressed && ev.button == eng::MouseButton::Left) ||
                          (ev.kind == K::Touch && ev.pressed);
  // A press that misses the pins is left unaccepted.
  if (left_press && press_at(ev.position)) ev.accept();
}

void PinsOverlay::draw(eng::DrawList& d) {
  static const eng::Color FILL[3] = {rgba(0.12, 0.12, 0.12, 0.95), rgba(0.18, 0.18, 0.18, 0.95),
                                     rgba(0.12, 0.17, 0.22, 0.95)};
  const eng::Color outline = rgba(1, 1, 1, 0.75);
  for (size_t k = 0; k < 3; ++k) {
    const auto box = _pin_rect(PinKind(k));
    if (!box) continue;
    const eng::Color fill = hovered[k] ? rgba(0.22, 0.22, 0.22, 0.98) : FILL[k];
    const double r = 0.42 * PIN_BOX, s = hovered[k] ? 1.1 : 1.0;
    const eng::Vec2 c = box->position + box->size * 0.5;
    d.circle(c + eng::Vec2{0, 2}, 1.02 * r * s, rgba(0, 0, 0, 0.35));
    const double stem_len = 0.95 * r * s, stem_w = std::max(2.0, 0.28 * r) * s;
    // The stem starts inside the disc, which is drawn later and covers its upper part. Without
    // hover it runs from 0.35 r to 1.3 r below the centre, so 0.3 r shows under the rim.
    const eng::Rect2 stem{{c.x - stem_w / 2, c.y + 0.35 * r}, {stem_w, stem_len}};
    d.rect(stem, fill);
    d.rect_outline(stem, outline, 1.5f);
    d.circle(c, r * s, outline);
    // The fill is 2 pixels smaller in radius than the disc beneath it, which leaves a ring in the
    // outline colour.
    d.circle(c, r * s - 2, fill);
    const double tw = std::max(6.0, 0.9 * r) * s;
    const double ty = stem.position.y + stem.size.y + 1;
    d.polygon({{c.x - tw / 2, ty}, {c.x + tw / 2, ty}, {c.x, ty + tw}}, fill);
    // Only the two slanted edges are outlined; the top edge of the tip meets the stem.
    d.line({c.x - tw / 2, ty}, {c.x, ty + tw}, outline, 1.5f);
    d.line({c.x + tw / 2, ty}, {c.x, ty + tw}, outline, 1.5f);
  }
}

}  // namespace game::items
