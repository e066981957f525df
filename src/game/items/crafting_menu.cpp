// The crafting panel's pages, its craft with full refunds, the price texts and its drawing.
#include "game/items/crafting_menu.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/world_model/items.hpp"

namespace game::items {

namespace {
namespace wm = world_model;

// Runs the crafting panel: it pages through the recipe rows, turns pointer events into page turns
// or crafts, and draws the result. Input, drawing and crafting share _page and _hover_idx, and the
// rectangle methods serve hit tests and drawing alike, so what is clicked is what is shown. The
// rows have to be built before anything reads them, which update and draw both see to. A craft
// goes through the hotbar and the inventory, found by role at each use and possibly absent; it
// takes the price first, then places the product, and refunds the price if either step falls
// short.
constexpr std::string_view VARIANT_PREFIXES[] = {"dark ",   "vorble ", "bush ",     "oak ",    "birch ",   "spruce ",
                                                 "jungle ", "acacia ", "mangrove ", "cherry ", "crimson ", "warped "};

// The words for one item in a price text. The plural is stored rather than derived because several
// are irregular, such as "leaf" and "leaves", or "dirt" for both.
struct CostName {
  int id;
  std::string_view singular, plural;
};
// Searched from the front by _item_name; an id that is not listed here is shown as "item".
constexpr CostName COST_NAMES[] = {
    {wm::ITEM_LOG, "log", "logs"},           {wm::ITEM_GRASS, "grass", "grass"},
    {wm::ITEM_STONE, "stone", "stones"},     {wm::ITEM_DIRT, "dirt", "dirt"},
    {wm::ITEM_LEAVES, "leaf", "leaves"},     {wm::ITEM_CRAFT, "table", "tables"},
    {wm::ITEM_CAKE, "cake", "cakes"},        {wm::ITEM_STICK, "stick", "sticks"},
    {wm::ITEM_STRING, "string", "strings"},  {wm::ITEM_IRON, "iron", "irons"},
    {wm::ITEM_DARK_LOG, "dark log", "dark logs"}, {wm::ITEM_VORBLE_LOG, "vorble log", "vorble logs"},
    {wm::ITEM_BUSH_LOG, "bush log", "bush logs"}, {wm::ITEM_SAND, "sand", "sands"},
    {wm::ITEM_COAL, "coal", "coals"},        {wm::ITEM_GOLD, "gold", "golds"},
    {wm::ITEM_VORBLEBERRY, "vorble berry", "vorble berries"}, {wm::ITEM_VORBLITE, "vorblite", "vorblites"},
};

// Used only for names whose variant prefix has been cut off. The last word decides the irregular
// forms: "vorble berry" arrives as "berry" and becomes "berries", while "log" with a count of 4
// becomes "logs".
std::string pluralize_base(const std::string& base, int count) {
  if (count == 1) return base;
  if (base == "leaf") return "leaves";
  if (base == "berry") return "berries";
  return base + "s";
}

// True for any mouse button, so a caller that wants the left one still has to test ev.button.
bool is_pointer_press(const eng::InputEvent& ev) {
  return (ev.kind == eng::InputEvent::Kind::MouseButton || ev.kind == eng::InputEvent::Kind::Touch) && ev.pressed;
}

// What one craft took of one item, so that a failed craft gives it back.
struct Taking {
  // The two sides are counted apart, so that a refund returns each part to the side it came from.
  int64_t id;
  int inv = 0, hb = 0;
};

// Shrinks the text one pixel size at a time until it fits the box's width. At k = 1 it tries 16
// down to 8 and at k = 0.5 it tries 8 down to 4; a text still too wide at the smallest size is
// drawn anyway and runs past the box.
void text_fit(eng::DrawList& d, const std::shared_ptr<eng::Font>& font, eng::Rect2 box, const std::string& text,
              double k, eng::Color c) {
  int px = int(std::lround(16 * k));
  const int smallest = int(std::lround(8 * k));
  while (px > smallest && font->string_size(text, px).x > box.size.x) --px;
  // The height given is 0.65 of the box, which puts the line of text near the middle of the row.
  d.text_outlined(font, {box.position.x, box.position.y + box.size.y * 0.65}, text, px, c, 2, rgba(0, 0, 0, 0.85));
}
}  // namespace

// Starts hidden. It must be focusable because toggle_visible grabs the focus on opening.
CraftingMenu::CraftingMenu() : eng::Widget("CraftingMenu") {
  visible = false;
  focusable = true;
}

// The role is what other code looks the panel up by. The C key is bound only when the action does
// not exist yet, so a binding made earlier is kept.
void CraftingMenu::enter_tree() {
  join_role("crafting");
  eng::Input& input = ctx().input();
  if (!input.has_action("toggle_crafting")) input.bind("toggle_crafting", eng::InputBinding::key(eng::keys::C));
  set_update_enabled(true);
}

Hotbar* CraftingMenu::hotbar() const { return tree().first_in_role_as<Hotbar>("hotbar"); }
InventoryMenu* CraftingMenu::inventory() const { return tree().first_in_role_as<InventoryMenu>("inventory"); }

// CRAFT_AC is the atlas tile of the station that has to be within reach.
bool CraftingMenu::_is_near_crafting_table() { return station_within_reach(ctx(), CRAFT_AC); }

// Builds the rows once, while the list is empty. Whether a world node exists is read at that
// moment, and rows built then are kept even if the world comes or goes later.
void CraftingMenu::_ensure_recipes_built() {
  if (RECIPES.empty()) RECIPES = _build_recipes_from_world(tree().first_in_role("world") != nullptr);
}

// The panel covers the whole view, and the geometry below centres itself in this size, so it has
// to follow each resize.
void CraftingMenu::update(double) {
  position = {0, 0};
  size = ctx().viewport().size().to_vec2();
  // Walking away from the table closes the panel; as it is visible here, the toggle can only close
  // it.
  if (visible && !_is_near_crafting_table()) toggle_visible();
  _ensure_recipes_built();
  // Clamped after the rows exist, since page_count depends on them. Drawing and clicks turn _page
  // into a row index and rely on it being in range.
  _page = std::clamp(_page, 0, page_count() - 1);
}

// Closing also clears the hover and the hand cursor, because a hidden panel gets no pointer event
// that would do it. Opening closes the other panels first. Nearness to a table is not tested here:
// on_input tests it before opening.
void CraftingMenu::toggle_visible() {
  if (visible) {
    visible = false;
    release_focus();
    _hover_idx = -1;
    point_hand(false);
    return;
  }
  close_other_panels(tree(), "crafting", box_panel);
  visible = true;
  grab_focus();
}

// Handles fresh key presses only; an echo would make a held key flip the panel open and shut.
// Nothing happens while the command box is open, so typing a C there does not toggle the panel.
void CraftingMenu::on_input(eng::InputEvent& ev) {
  if (ev.accepted || ev.kind != eng::InputEvent::Kind::Key || !ev.pressed || ev.echo) return;
  if (command_box_open(tree())) return;
  eng::Input& input = ctx().input();
  if (input.event_is_action(ev, "toggle_crafting")) {
    // An open panel can be closed from anywhere, but it opens only beside a table.
    if (visible || _is_near_crafting_table()) toggle_visible();
  } else if (visible && input.event_is_action(ev, "ui_cancel")) {
    toggle_visible();
  }
}

// Each pointer event first works out the hover anew and then, if it is a press, acts on it. A
// touch may come with no motion before it, so a press cannot rely on an earlier hover.
void CraftingMenu::gui_input(eng::InputEvent& ev) {
  using K = eng::InputEvent::Kind;
  if (ev.kind != K::MouseButton && ev.kind != K::MouseMotion && ev.kind != K::Touch && ev.kind != K::Drag) return;
  // Accepted wherever it lands, also outside the panel's frame, because the widget spans the view.
  ev.accept();
  _hover_idx = -1;
  const int n = buttons_on_page();
  for (int li = 0; li < n; ++li)
    if (_button_rect(li).has_point(ev.position)) _hover_idx = _page * RECIPES_PER_PAGE + li;
  point_hand(_hover_idx >= 0 || _close_rect().has_point(ev.position) || _prev_rect().has_point(ev.position) ||
             _next_rect().has_point(ev.position));
  // Motion, drags, releases and the other mouse buttons end here, having only updated the hover
  // and the cursor.
  if (!is_pointer_press(ev) || !(ev.kind == K::Touch || ev.button == eng::MouseButton::Left)) return;
  if (_close_rect().has_point(ev.position)) {
    toggle_visible();
  } else if (_prev_rect().has_point(ev.position)) {
    if (_page > 0) --_page;
  } else if (_next_rect().has_point(ev.position)) {
    if (_page < page_count() - 1) ++_page;
  } else if (_hover_idx >= 0 && _hover_idx < int(RECIPES.size())) {
    _attempt_craft(RECIPES[size_t(_hover_idx)]);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Counting and crafting

int CraftingMenu::_count_total(int64_t id) const {
  int64_t n = 0;
  if (InventoryMenu* inv = inventory()) n += inv->_count_in_inventory(id);
  if (Hotbar* hb = hotbar())
    for (const eng::Record& s : hb->slots())
      if (!slot_empty(s) && slot_id(s) == id) n += items::slot_count(s);
  return int(std::min<int64_t>(n, INT32_MAX));
}

// Every cost must be covered, and the ids of one cost count together: a price of 4 that accepts
// two kinds of log is met by 3 of one and 1 of the other.
bool CraftingMenu::is_craftable(const RecipeRow& row) const {
  for (int c = 0; c < row.cost_count; ++c) {
    const RecipeCost& cost = row.cost[size_t(c)];
    int64_t have = 0;
    for (int v = 0; v < cost.id_count; ++v) have += _count_total(cost.ids[size_t(v)]);
    if (have < cost.count) return false;
  }
  return true;
}

// Checks the price, takes it, then places the product. The price goes first because the slots it
// empties may be the only room for the product.
bool CraftingMenu::_attempt_craft(const RecipeRow& row) {
  if (!is_craftable(row)) return false;
  Hotbar* hb = hotbar();
  InventoryMenu* inv = inventory();
  if (!hb && !inv) return false;
  if (hb) hb->_ensure_icon_for(row.id_out);
  std::vector<Taking> taken;
  // Gives back whatever was taken so far, also after a cost that was only partly met. A positive
  // count proves that its side exists, so neither pointer needs a test here.
  auto refund = [&] {
    for (const Taking& t : taken) {
      int left = 0;
      if (t.hb > 0) left += hb->try_add(t.id, t.hb);
      if (t.inv > 0) left += inv->try_add(t.id, t.inv);
      // Only what the price emptied is refilled, so the price always fits back.
      if (left > 0) ctx().log().warning("crafting could not give back " + std::to_string(left) + " items");
    }
  };
  // Takes from the inventory first and asks the hotbar only for the remainder: wanting 4 with 3 in
  // the inventory takes 3 there and 1 from the hotbar. Each call is noted in the list, so a refund
  // knows about it.
  auto take = [&](int64_t id, int want) {
    Taking t{id};
    if (inv) t.inv = inv->take_item(id, want);
    if (hb && t.inv < want) t.hb = hb->consume_item_id(id, want - t.inv);
    taken.push_back(t);
    return t.inv + t.hb;
  };
  for (int c = 0; c < row.cost_count; ++c) {
    const RecipeCost& cost = row.cost[size_t(c)];
    int got = 0;
    // Works through the accepted ids in their listed order, asking each for what is still lacking,
    // until the cost is met.
    for (int v = 0; v < cost.id_count && got < cost.count; ++v) got += take(cost.ids[size_t(v)], cost.count - got);
    // The counting above may differ from what the slots really hand out, so the amounts received
    // decide.
    if (got < cost.count) {
      refund();
      return false;
    }
  }
  // try_add returns what did not fit. With no hotbar the whole unit is left over and goes to the
  // inventory. A single unit is either placed or not, so on failure there is no part of the
  // product to take back before the refund.
  int left = hb ? hb->try_add(row.id_out, 1) : 1;
  if (left > 0 && inv) left = inv->try_add(row.id_out, left);
  if (left > 0) {
    refund();
    return false;
  }
  return true;
}

// Without a tree or a world, every item is called "item".
std::string CraftingMenu::_item_name(int64_t id, int count) const {
  if (is_inside_tree() && tree().first_in_role("world"))
    for (const CostName& n : COST_NAMES)
      if (n.id == id) return std::string(count == 1 ? n.singular : n.plural);
  return "item";
}

// Builds a text such as "4 logs, 2 sticks". A cost that accepts several ids is shortened to one
// name when they differ only by variant; otherwise its names are joined with "or".
std::string CraftingMenu::_cost_string(const RecipeRow& row) const {
  std::string out;
  for (int c = 0; c < row.cost_count; ++c) {
    const RecipeCost& cost = row.cost[size_t(c)];
    if (c > 0) out += ", ";
    out += std::to_string(cost.count) + " ";
    if (!cost.any_of) {
      out += _item_name(cost.ids[0], cost.count);
      continue;
    }
    std::vector<std::string> bases;
    for (int v = 0; v < cost.id_count; ++v) {
      std::string base = _item_name(cost.ids[size_t(v)], 1);
      // Cuts one leading variant word, so "dark log" and "bush log" both become "log". The
      // prefixes end in a space, so that only a whole word is cut; the break stops a second one
      // from being removed.
      for (std::string_view p : VARIANT_PREFIXES)
        if (base.rfind(p, 0) == 0) {
          base = base.substr(p.size());
          break;
        }
      bases.push_back(base);
    }
    // The same base for all ids gives, for a count of 4, "4 logs of any variant". With different
    // bases the full names follow, as in "2 stones or dirt".
    if (std::all_of(bases.begin(), bases.end(), [&](const std::string& b) { return b == bases.front(); })) {
      out += pluralize_base(bases.front(), cost.count) + " of any variant";
      continue;
    }
    for (int v = 0; v < cost.id_count; ++v) {
      if (v > 0) out += " or ";
      out += _item_name(cost.ids[size_t(v)], cost.count);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------------------
// Geometry and drawing

int CraftingMenu::page_count() const {
  return RECIPES.empty() ? 1 : int((RECIPES.size() + RECIPES_PER_PAGE - 1) / RECIPES_PER_PAGE);
}

// With 8 recipes, page 1 starts at 6 and shows 2 buttons. The clamp gives 0 for a page past the
// end.
int CraftingMenu::buttons_on_page() const {
  const int from = _page * RECIPES_PER_PAGE;
  return std::clamp(int(RECIPES.size()) - from, 0, RECIPES_PER_PAGE);
}

// Sized for a full page even when fewer buttons show, so that the scale does not jump between
// pages. The unscaled full height is 360 + 50 + 36 + 24 = 470. The close button sticks out on the
// right and half above the top; as the panel is centred, its room is added on both sides: 396 by
// 498.
double CraftingMenu::scale() const {
  const double full_h = RECIPES_PER_PAGE * BTN_SIZE.y + (RECIPES_PER_PAGE - 1) * BTN_GAP_Y + NAV_H + 2 * PANEL_PAD.y;
  return panel_scale(const_cast<CraftingMenu*>(this)->ctx(),
                     {PANEL_W + 2 * (CLOSE_GAP.x + CLOSE_SIZE.x), full_h + CLOSE_SIZE.y});
}

// The height follows the buttons on this page: two need 120 + 10 + 36 + 24 = 190 before scaling.
// An empty page keeps the height of one button. The corner is floored to whole pixels.
eng::Rect2 CraftingMenu::_panel_rect() const {
  const double k = scale();
  const int n = buttons_on_page();
  const double content = std::max(1, n) * BTN_SIZE.y + std::max(0, n - 1) * BTN_GAP_Y + NAV_H;
  const eng::Vec2 wh{std::max(PANEL_W, BTN_SIZE.x + 2 * PANEL_PAD.x) * k, (content + 2 * PANEL_PAD.y) * k};
  return {{std::floor((size.x - wh.x) / 2), std::floor((size.y - wh.y) / 2)}, wh};
}

// `li` counts within the page. Before scaling, button 1 starts 12 + 70 = 82 below the panel's top,
// and the width of 270 is centred in the 320 of the panel.
eng::Rect2 CraftingMenu::_button_rect(int li) const {
  const double k = scale();
  const eng::Rect2 p = _panel_rect();
  return {{p.position.x + (p.size.x - BTN_SIZE.x * k) / 2, p.position.y + (PANEL_PAD.y + li * (BTN_SIZE.y + BTN_GAP_Y)) * k},
          {BTN_SIZE.x * k, BTN_SIZE.y * k}};
}

// Lies outside the panel, to the right of it.
eng::Rect2 CraftingMenu::_close_rect() const {
  const double k = scale();
  const eng::Rect2 p = _panel_rect();
  return {{p.position.x + p.size.x + CLOSE_GAP.x * k, p.position.y - CLOSE_SIZE.y * k / 2},
          {CLOSE_SIZE.x * k, CLOSE_SIZE.y * k}};
}

// Placed from the panel's bottom edge, so it moves with the page's height. The 28 high button is
// centred in the 36 high bar, 4 from its top.
eng::Rect2 CraftingMenu::_prev_rect() const {
  const double k = scale();
  const eng::Rect2 p = _panel_rect();
  const double bar_top = p.position.y + p.size.y - (PANEL_PAD.y + NAV_H) * k;
  return {{p.position.x + PANEL_PAD.x * k, bar_top + (NAV_H - NAV_BTN_SIZE.y) * k / 2},
          {NAV_BTN_SIZE.x * k, NAV_BTN_SIZE.y * k}};
}

// Mirrors the Prev button: same height and size, its right edge one padding in from the panel's
// right edge.
eng::Rect2 CraftingMenu::_next_rect() const {
  const double k = scale();
  const eng::Rect2 p = _panel_rect();
  eng::Rect2 r = _prev_rect();
  r.position.x = p.position.x + p.size.x - PANEL_PAD.x * k - r.size.x;
  return r;
}

void CraftingMenu::draw(eng::DrawList& d) {
  // A draw may come before the first update, so the rows are built here as well.
  _ensure_recipes_built();
  const double k = scale();
  const auto font = panel_font(ctx());
  Hotbar* hb = hotbar();
  const eng::Rect2 p = _panel_rect();
  d.rect(p, rgba(0, 0, 0, 0.65));
  d.rect_outline(p, rgba(1, 1, 1, 0.25), 2);
  // Only a usable button brightens under the pointer; an unusable one keeps the same colour at a
  // lower opacity.
  auto button_fill = [](bool on, bool hover) {
    return on && hover ? rgba(0.18, 0.18, 0.18, 0.98) : rgba(0.12, 0.12, 0.12, on ? 0.95 : 0.45);
  };
  const int n = buttons_on_page();
  for (int li = 0; li < n; ++li) {
    const int idx = _page * RECIPES_PER_PAGE + li;
    const RecipeRow& row = RECIPES[size_t(idx)];
    const bool on = is_craftable(row);
    const eng::Rect2 b = _button_rect(li);
    d.rect(b, button_fill(on, idx == _hover_idx));
    d.rect_outline(b, rgba(1, 1, 1, 0.45), 2);
    double text_x = b.position.x + 10 * k;
    // Icons come from the hotbar's registry, so without a hotbar a row shows text alone. The
    // height test also guards the division below.
    if (auto icon = hb ? hb->icon_for(row.id_out) : nullptr; icon && icon->height() > 0) {
      // Shrinks a tall icon to the button's height less 10 and never enlarges a small one: at k =
      // 1 an icon 100 high is halved to 50.
      const double ik = std::min(1.0, (b.size.y - 10 * k) / icon->height());
      const eng::Vec2 wh{icon->width() * ik, icon->height() * ik};
      d.texture(icon, {{b.position.x + 6 * k, b.position.y + (b.size.y - wh.y) / 2}, wh});
      text_x = b.position.x + 6 * k + wh.x + 14 * k;
    }
    // The width left for the text ends 10 before the button's right edge, so a wide icon leads to
    // smaller text.
    text_fit(d, font, {{text_x, b.position.y}, {b.position.x + b.size.x - 10 * k - text_x, b.size.y}},
             std::string(row.label) + "  (" + _cost_string(row) + ")", k, rgba(1, 1, 1, on ? 0.95 : 0.6));
  }
  // The close button, its centre on the panel's top edge.
  const eng::Rect2 c = _close_rect();
  d.rect(c, rgba(0.12, 0.12, 0.12, 0.95));
  d.rect_outline(c, rgba(1, 1, 1, 0.75), 2);
  const eng::Vec2 cc{c.position.x + c.size.x / 2, c.position.y + c.size.y / 2};
  const double arm = 6 * k;
  d.line({cc.x - arm, cc.y - arm}, {cc.x + arm, cc.y + arm}, rgba(1, 1, 1, 1), 2);
  d.line({cc.x - arm, cc.y + arm}, {cc.x + arm, cc.y - arm}, rgba(1, 1, 1, 1), 2);
  // The page line and its two buttons.
  const int px = int(std::lround(16 * k));
  const bool prev_on = _page > 0, next_on = _page < page_count() - 1;
  for (const auto& [r, on, label] : {std::tuple{_prev_rect(), prev_on, "<< Prev"}, std::tuple{_next_rect(), next_on, "Next >>"}}) {
    d.rect(r, button_fill(on, false));
    d.rect_outline(r, rgba(1, 1, 1, 0.45), 2);
    d.text_outlined(font, {r.position.x + 10 * k, r.position.y + r.size.y * 0.65}, label, px,
                    rgba(1, 1, 1, on ? 0.95 : 0.6), 2, rgba(0, 0, 0, 0.85));
  }
  // The middle of the navigation bar, measured up from the panel's bottom as in _prev_rect.
  const double bar_mid_y = p.position.y + p.size.y - (PANEL_PAD.y + NAV_H / 2) * k;
  d.text_outlined(font, {p.position.x + p.size.x / 2 - 60 * k, bar_mid_y + 9 * k},
                  "Page " + std::to_string(_page + 1) + " / " + std::to_string(page_count()), px,
                  rgba(1, 1, 1, 0.9), 2, rgba(0, 0, 0, 0.85));
}

}  // namespace game::items
