// The panels' shared look, gates and reach test.
#include "game/items/panel_common.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/items/tool_durability.hpp"
#include "game/player/death_screen.hpp"
#include "game/player/player.hpp"
#include "game/player/player_world.hpp"
#include "game/player/vitals_world.hpp"

namespace game::items {

namespace {
// Helpers that the item panels call while drawing and handling input. Colours and the slot drawing
// functions work only from their arguments, while the reach test, the console gate and the panel
// closing look things up in the scene tree on each call, so nothing is cached between frames.
// Panels are found by role name and switched through PanelToggle, so closing the others needs no
// knowledge of their classes.
constexpr double PHONE_PANEL_SCALE = 1.3;
constexpr double VIEW_FILL_MAX = 0.94;
constexpr std::string_view ITEM_PANEL_ROLES[] = {"inventory", "crafting", "oven", "wheel_menu"};
}  // namespace

eng::Color rgba(double r, double g, double b, double a) { return {float(r), float(g), float(b), float(a)}; }

eng::Color from_hsv(double h, double s, double v, double a) {
  // Taking the fraction first lets the hue wrap: 1.25 and 0.25 both become 1.5, which is sector 1
  // with f = 0.5. A tiny negative hue can round up to exactly 6 here, and the % 6 below then keeps
  // the table index in range.
  h = (h - std::floor(h)) * 6;
  const int sector = int(h) % 6;
  const double f = h - std::floor(h), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  const double table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  return rgba(table[sector][0], table[sector][1], table[sector][2], a);
}

void draw_durability_bar(eng::DrawList& d, eng::Rect2 r, const eng::Record& slot) {
  if (!slot.is_object() || !is_tool_id(eng::rec::get_int(slot, "id", 0))) return;
  const eng::Record meta = slot.contains("meta") ? slot["meta"] : eng::Record::object();
  const int64_t max = eng::rec::get_int(meta, "max", 0);
  if (!eng::rec::get_bool(meta, "used", false) || max <= 0) return;
  // A max of 0 or less has already returned, so the division is sound, and the clamp keeps the
  // fill inside the bar. With dur 30 and max 120, pct is 0.25: a quarter of the width, in hue
  // 0.0825, an orange.
  const double pct = double(std::clamp<int64_t>(eng::rec::get_int(meta, "dur", 0), 0, max)) / double(max);
  const eng::Rect2 bar{{r.position.x + 3, r.position.y + r.size.y - 3 - 5}, {r.size.x - 6, 5}};
  d.rect(bar, rgba(0, 0, 0, 0.35));
  d.rect({bar.position, {bar.size.x * pct, bar.size.y}}, from_hsv(pct * 0.33, 0.95, 0.95, 0.95));
}

void draw_icon_in_slot(eng::DrawList& d, const std::shared_ptr<eng::Texture>& tex, eng::Rect2 r, eng::Color mod) {
  if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
  // The smaller ratio keeps the icon's proportions. A 16 x 32 icon in a 60 x 60 cell gets
  // min(3.25, 1.625) and is drawn 26 x 52.
  const double k = std::min((r.size.x - 8) / tex->width(), (r.size.y - 8) / tex->height());
  d.texture(tex, {{r.position.x + 4, r.position.y + 4}, {tex->width() * k, tex->height() * k}}, std::nullopt, mod);
}

void draw_count(eng::DrawList& d, const std::shared_ptr<eng::Font>& font, eng::Rect2 r, int64_t count, int size,
                int outline) {
  if (count <= 1) return;
  d.text_outlined(font, {r.position.x + r.size.x - 4, r.position.y + r.size.y - 6}, std::to_string(count), size,
                  rgba(1, 1, 1, 0.95), outline, rgba(0, 0, 0, 0.85), eng::HAlign::Right);
}

std::shared_ptr<eng::Font> panel_font(eng::Context& ctx) {
  if (auto f = ctx.assets().font(PANEL_FONT)) return f;
  return ctx.assets().default_font();
}

bool command_box_open(eng::SceneTree& tree) {
  auto* box = dynamic_cast<eng::Entity2D*>(tree.root().find_named_anywhere("CommandBox"));
  return box && box->is_visible_in_tree();
}

bool station_within_reach(eng::Context& ctx, world_model::AtlasCoords station) {
  auto* world = ctx.tree().first_in_role_as<PlayerWorld>("world");
  eng::TileLayer* ground = world ? world->ground_layer() : nullptr;
  Player* player = local_player(ctx);
  if (!ground || !player) return false;
  const eng::Vec2i at = ground->world_to_cell(player->global_position());
  for (int dx = -STATION_REACH_CELLS; dx <= STATION_REACH_CELLS; ++dx)
    for (int dy = -STATION_REACH_CELLS; dy <= STATION_REACH_CELLS; ++dy) {
      const eng::Vec2i c{at.x + dx, at.y + dy};
      // Atlas coordinates mean something only within their source, so both must match.
      if (ground->cell_source(c) == world_model::SRC && ground->cell_atlas(c) == station) return true;
    }
  return false;
}

void close_other_panels(eng::SceneTree& tree, std::string_view own_role, const BoxPanelHooks& box) {
  for (std::string_view role : ITEM_PANEL_ROLES) {
    if (role == own_role) continue;
    auto* panel = dynamic_cast<PanelToggle*>(tree.first_in_role(role));
    // The toggle flips the state, so without the panel_open test a hidden panel would be opened
    // here.
    if (panel && panel->panel_open()) panel->toggle_visible();
  }
  // Both hooks are tested before either is called, because calling an empty std::function throws.
  if (box.shown && box.commit_and_close && box.shown()) box.commit_and_close();
}

double panel_scale(eng::Context& ctx, eng::Vec2 content) {
  const eng::PlatformInfo& p = ctx.platform();
  const bool phone = !p.tag_desktop && (p.tag_mobile || p.touchscreen);
  const eng::Vec2 view = ctx.viewport().size().to_vec2();
  double k = phone ? PHONE_PANEL_SCALE : 1.0;
  if (content.x > 0 && content.y > 0 && view.x > 0 && view.y > 0)
    k = std::min({k, VIEW_FILL_MAX * view.x / content.x, VIEW_FILL_MAX * view.y / content.y});
  // The lower bound is applied last and so takes precedence over the fit. A phone view 390 wide
  // with content 400 wide and ample height gives 0.94 * 390 / 400, about 0.92, in place of 1.3.
  return std::max(0.25, k);
}

}  // namespace game::items
