// The vital-statistics rows of the local player: building them on the HUD layer, their pictures, redraws,
// white flashes, bubble bursts and shaking. Only the copy this machine owns changes them.
#include "game/player/stats_hud.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>

#include "engine/assets/procedural_catalog.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/sprite.hpp"
#include "engine/scene/scene_tree.hpp"
#include "game/player/player.hpp"
#include "game/player/vitals.hpp"
#include "game/player/vitals_world.hpp"
#include "game/player/player_world.hpp"
#include "game/player/vitals_world.hpp"

namespace game {

namespace {

using eng::Color;
using eng::Vec2;

// ---------------------------------------------------------------------------------------------------------
// Pictures: 9 × 9 pixel patterns; 'o' outline, 'f' fill, 'h' highlight, 'b' a second fill, '.' clear.

using Pattern = std::array<std::string_view, 9>;
// One colour for each letter of a pattern. Palettes that leave a colour as {} are used only with
// shapes that lack that letter, so the unset colour is never painted.
struct Palette {
  Color o, f, h, b;
};

// Rows run from top to bottom and each needs exactly nine characters, because `paint` indexes them
// without a bounds check.
constexpr Pattern HEART_SHAPE{".oo...oo.", "ohfo.offo", "ohffofffo", "offfffffo", "offfffffo",
                              ".offfffo.", "..offfo..", "...ofo...", "....o...."};
constexpr Pattern FOOD_SHAPE{"....ooo..", "...offfo.", "..offhffo", "..offfffo", "..offffo.",
                             ".ooffoo..", "obo.oo...", "obbo.....", ".oo......"};
constexpr Pattern BUBBLE_SHAPE{"..ooooo..", ".offfffo.", "ofhhffffo", "ofhfffffo", "offfffffo",
                               "offfffffo", "offfffffo", ".offfffo.", "..ooooo.."};
constexpr Pattern BURST_SHAPE{"o...o...o", ".o..o..o.", "..o...o..", ".........", "ooo...ooo",
                              ".........", "..o...o..", ".o..o..o.", "o...o...o"};
constexpr Pattern POPPED_SHAPE{".........", "...o.o...", "..o...o..", ".o.....o.", ".........",
                               ".o.....o.", "..o...o..", "...o.o...", "........."};
constexpr Pattern PROHIBITED_SHAPE{"..ooooo..", ".oo...oo.", "oo...ofoo", "o...ofo.o", "o..ofo..o",
                                   "o.ofo...o", "oofo...oo", ".oo...oo.", "..ooooo.."};

// `split`: columns from this one on take the second palette (the empty half of a half icon).
eng::Image paint(const Pattern& shape, const Palette& pal, int split = 9, const Palette* rest = nullptr) {
  eng::Image img(9, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      // With a split of 5, columns 0 to 4 use `pal` and 5 to 8 use `rest`. The default split of 9
      // is never reached, and a null `rest` falls back to `pal`.
      const Palette& p = (x >= split && rest) ? *rest : pal;
      switch (shape[size_t(y)][size_t(x)]) {
        case 'o': img.set(x, y, p.o); break;
        case 'f': img.set(x, y, p.f); break;
        case 'h': img.set(x, y, p.h); break;
        case 'b': img.set(x, y, p.b); break;
        // A '.' writes nothing, so the pixel stays as the new image made it.
        default: break;
      }
    }
  return img;
}

constexpr Palette HEART_PAL{Color::rgb8(60, 0, 0), Color::rgb8(222, 32, 44), Color::rgb8(255, 150, 150), {}};
constexpr Palette HEART_EMPTY_PAL{Color::rgb8(30, 10, 12), Color::rgb8(64, 26, 30), Color::rgb8(64, 26, 30), {}};
constexpr Palette WHITE_PAL{Color::rgb8(150, 150, 150), Color::rgb8(255, 255, 255), Color::rgb8(255, 255, 255), {}};
constexpr Palette WHITE_EMPTY_PAL{Color::rgb8(220, 220, 220), Color::rgb8(170, 170, 170), Color::rgb8(170, 170, 170), {}};
constexpr Palette DAMAGE_PAL{Color::rgb8(170, 40, 40), Color::rgb8(255, 226, 226), Color::rgb8(255, 255, 255), {}};
constexpr Palette ABSORB_PAL{Color::rgb8(90, 60, 0), Color::rgb8(250, 196, 40), Color::rgb8(255, 240, 160), {}};
constexpr Palette ABSORB_DAMAGE_PAL{Color::rgb8(170, 120, 20), Color::rgb8(255, 246, 220), Color::rgb8(255, 255, 255), {}};
constexpr Palette FOOD_PAL{Color::rgb8(60, 26, 6), Color::rgb8(176, 92, 40), Color::rgb8(230, 150, 90),
                           Color::rgb8(240, 232, 212)};
constexpr Palette FOOD_GONE_PAL{Color::rgb8(30, 20, 14), Color::rgb8(66, 46, 34), Color::rgb8(66, 46, 34),
                                Color::rgb8(90, 84, 76)};
constexpr Palette BUBBLE_PAL{Color::rgb8(225, 245, 255), Color::rgb8(90, 170, 250, 210), Color::rgb8(255, 255, 255), {}};
constexpr Palette BURST_PAL{Color::rgb8(235, 250, 255), {}, {}, {}};
constexpr Palette POPPED_PAL{Color::rgb8(150, 200, 240, 170), {}, {}, {}};
constexpr Palette PROHIBITED_PAL{Color::rgb8(230, 30, 30), Color::rgb8(230, 30, 30), {}, {}};

constexpr int HALF_SPLIT = 5;  // the half icons keep their left five columns

// ---------------------------------------------------------------------------------------------------------
// Nodes

eng::Node* hud_layer(Player& p) {
  // Null when the player has no world or the HUD layer is gone; the functions below then do
  // nothing.
  PlayerWorld* w = p.world();
  return w ? w->vitals_state().hud.get() : nullptr;
}

// Collects up to five icons of a row from left to right. They are looked up afresh on each call,
// so no sprite pointer is kept between frames.
std::vector<eng::Sprite*> icons(Player& p, std::string_view group, std::string_view base) {
  std::vector<eng::Sprite*> out;
  eng::Node* layer = hud_layer(p);
  if (!layer) return out;
  eng::Node* g = layer->find(group);
  if (!g) return out;
  for (int i = 1; i <= 5; ++i) {
    std::string name(base);
    // The first icon has the bare name and the others add their number: "Heart", "Heart2" up to
    // "Heart5". `build_stats_hud` names them by the same rule.
    if (i > 1) name += std::to_string(i);
    // A missing icon is skipped, not stored as null, so the list may be shorter than five and
    // callers must go by its size.
    if (auto* s = dynamic_cast<eng::Sprite*>(g->find(name))) out.push_back(s);
  }
  return out;
}

void set_tex(Player& p, eng::Sprite* s, const char* path) {
  // A null path clears the texture, which the absorption looks use for their empty icon.
  s->texture = path ? p.ctx().assets().texture(path) : nullptr;
}

bool shows(const eng::Sprite* s, const char* path) { return s->texture && s->texture->path() == path; }

// Textures of a two-unit row by seg: empty, half, full.
using Looks = std::array<const char*, 3>;
constexpr Looks HEART_LOOK{HEARTDEAD, HALF_HEART, HEART};
constexpr Looks HEART_WHITE_LOOK{HEARTDEADWHITE, HALF_HEART_WHITE, HEARTWHITE};
constexpr Looks HEART_DAMAGE_LOOK{HEARTDEADWHITE, HALFHEARTWHITEDAMAGE, HEARTWHITEDAMAGE};
constexpr Looks FOOD_LOOK{FOODGONE, HALF_FOOD, FOOD};
// An empty absorption icon has no picture; `draw_row` hides it instead.
constexpr Looks ABSORB_LOOK{nullptr, HALF_ABSORB, ABSORB};
constexpr Looks ABSORB_WHITE_LOOK{nullptr, HALF_ABSORB_WHITE, ABSORB_WHITE};
constexpr Looks ABSORB_DAMAGE_LOOK{nullptr, HALF_ABSORB_WHITE_DAMAGE, ABSORB_WHITE_DAMAGE};

void draw_row(Player& p, const std::vector<eng::Sprite*>& row, int value, const Looks& looks, bool hide_empty) {
  for (size_t i = 0; i < row.size(); ++i) {
    // The segment is used directly as an index into the looks, so it must be 0, 1 or 2.
    const int seg = icon_seg(value, int(i));
    set_tex(p, row[i], looks[size_t(seg)]);
    // This also turns an icon visible again once it has something to show. Without `hide_empty`
    // the visibility is left alone.
    if (hide_empty) row[i]->visible = seg > 0;
  }
}

// A timed sequence: each step waits its delay, then acts; an act that returns false ends the sequence.
struct Sequence {
  std::vector<std::pair<double, std::function<bool()>>> steps;
  size_t i = 0;
  // Time gathered toward the step at `i`; what is left over after a step counts toward the next.
  double t = 0;
};

void run_sequence(eng::Node& owner, std::vector<std::pair<double, std::function<bool()>>> steps) {
  // The state is shared through a pointer so that it survives from frame to frame and stays one
  // object even if the job's function is copied.
  auto seq = std::make_shared<Sequence>();
  seq->steps = std::move(steps);
  // The job is tied to `owner` and returns true once the sequence is over, either because a step
  // stopped it or because no steps are left.
  owner.tree().add_frame_job(&owner, [seq](double dt) {
    seq->t += dt;
    // A loop, since one long frame may cover several steps: with delays 0, 0.1 and 0.1, a frame of
    // 0.25 s runs all three and leaves 0.05. The small tolerance keeps rounding from pushing a due
    // step into the next frame.
    while (seq->i < seq->steps.size() && seq->t + 1e-9 >= seq->steps[seq->i].first) {
      seq->t -= seq->steps[seq->i].first;
      if (!seq->steps[seq->i].second()) return true;
      ++seq->i;
    }
    return seq->i >= seq->steps.size();
  });
}

// The white flash of the hearts or the absorption row, guarded by that row's token.
void flash(Player& p, int Vitals::*token, int times, double total, std::function<void(Player&)> white,
           std::function<void(Player&)> normal) {
  if (!hud_enabled(p)) return;
  Vitals& v = vitals_of(p);
  // Taking a new token value ends an earlier flash of the same row: its next step finds another
  // number and stops, so two flashes never alternate on one row.
  const int mine = ++(v.*token);
  // At least one flash, which also keeps the division below from dividing by zero.
  times = std::max(1, times);
  // Each flash has a white and a normal slot. Two flashes in 0.4 s give slots of 0.1: white at 0,
  // normal at 0.1, white at 0.2, normal at 0.3, and a last normal redraw at 0.4.
  const double slot = total / (2.0 * times);
  // A reference that can become null, because the player may be freed before the later steps run.
  eng::NodeRef<Player> ref = p.ref_as<Player>();
  auto current = [ref, token, mine] {
    Player* pl = ref.get();
    return pl && vitals_of(*pl).*token == mine;
  };
  // Wraps a look into a step that first checks the token. Returning false there ends the whole
  // sequence, and the check also ensures that the player still exists when it is dereferenced.
  auto act = [ref, current](std::function<void(Player&)> look) {
    return [ref, current, look] {
      if (!current()) return false;
      look(*ref.get());
      return true;
    };
  };
  std::vector<std::pair<double, std::function<bool()>>> steps;
  for (int k = 0; k < times; ++k) {
    steps.emplace_back(k == 0 ? 0.0 : slot, act(white));
    steps.emplace_back(slot, act(normal));
  }
  // One more redraw at the full time, so the row ends on the values the player has by then.
  steps.emplace_back(slot, act(normal));
  run_sequence(v, std::move(steps));
}

double uniform(Player& p, double a, double b) { return p.ctx().rng().randf_range(a, b); }

void place(const std::vector<eng::Sprite*>& row, const std::vector<Vec2>& bases, const std::function<Vec2()>& offset) {
  // Positions are set from the resting place and not added to the current one, so shaking can't
  // drift. The offset is asked for once per icon, so each moves on its own; an empty function puts
  // the row at rest.
  for (size_t i = 0; i < row.size() && i < bases.size(); ++i) row[i]->position = bases[i] + (offset ? offset() : Vec2{});
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Art and building

void register_hud_art(eng::ProceduralCatalog& c) {
  auto add = [&](const char* path, eng::Image img) {
    // The picture is painted once at registration, and the stored function holds its own copy and
    // ignores its argument.
    c.add_image(path, [img](std::string_view) { return img; });
  };
  add(HEART, paint(HEART_SHAPE, HEART_PAL));
  // The left five columns take the full colours and the right four the empty ones.
  add(HALF_HEART, paint(HEART_SHAPE, HEART_PAL, HALF_SPLIT, &HEART_EMPTY_PAL));
  add(HEARTDEAD, paint(HEART_SHAPE, HEART_EMPTY_PAL));
  add(HEARTWHITE, paint(HEART_SHAPE, WHITE_PAL));
  add(HALF_HEART_WHITE, paint(HEART_SHAPE, WHITE_PAL, HALF_SPLIT, &WHITE_EMPTY_PAL));
  add(HEARTDEADWHITE, paint(HEART_SHAPE, WHITE_EMPTY_PAL));
  add(HEARTWHITEDAMAGE, paint(HEART_SHAPE, DAMAGE_PAL));
  add(HALFHEARTWHITEDAMAGE, paint(HEART_SHAPE, DAMAGE_PAL, HALF_SPLIT, &HEART_EMPTY_PAL));
  add(ABSORB, paint(HEART_SHAPE, ABSORB_PAL));
  add(HALF_ABSORB, paint(HEART_SHAPE, ABSORB_PAL, HALF_SPLIT, &HEART_EMPTY_PAL));
  add(ABSORB_WHITE, paint(HEART_SHAPE, WHITE_PAL));
  add(HALF_ABSORB_WHITE, paint(HEART_SHAPE, WHITE_PAL, HALF_SPLIT, &WHITE_EMPTY_PAL));
  add(ABSORB_WHITE_DAMAGE, paint(HEART_SHAPE, ABSORB_DAMAGE_PAL));
  add(HALF_ABSORB_WHITE_DAMAGE, paint(HEART_SHAPE, ABSORB_DAMAGE_PAL, HALF_SPLIT, &HEART_EMPTY_PAL));
  add(FOOD, paint(FOOD_SHAPE, FOOD_PAL));
  add(HALF_FOOD, paint(FOOD_SHAPE, FOOD_PAL, HALF_SPLIT, &FOOD_GONE_PAL));
  add(FOODGONE, paint(FOOD_SHAPE, FOOD_GONE_PAL));
  add(BUBBLE, paint(BUBBLE_SHAPE, BUBBLE_PAL));
  add(BURST, paint(BURST_SHAPE, BURST_PAL));
  add(BUBBLEPOPPED, paint(POPPED_SHAPE, POPPED_PAL));
  add(PROHIBITED, paint(PROHIBITED_SHAPE, PROHIBITED_PAL));
  // The death screen's display font; without the file it stands for the default font.
  c.add_font_alias("Shag-Lounge.otf");
}

// The group and icon names here are the ones the lookups in this file search for, so a rename must
// be made in both places. Nothing here gives an icon its texture; the redraws do that.
void build_stats_hud(eng::ScreenLayer& hud) {
  auto group = [&](const char* name, Vec2 at) {
    auto* g = hud.make_child<eng::Entity2D>(name);
    g->position = at;
    return g;
  };
  auto row = [](eng::Entity2D* g, const char* base, Vec2 first) {
    for (int i = 1; i <= 5; ++i) {
      std::string name(base);
      if (i > 1) name += std::to_string(i);
      auto* s = g->make_child<eng::Sprite>(name);
      s->scale = {HUD_ICON_SCALE, HUD_ICON_SCALE};
      s->position = first + Vec2{HUD_ICON_STEP * (i - 1), 0};
    }
  };
  // Below the player-number label in the top-left corner.
  eng::Entity2D* health = group("health", {30, 78});
  row(health, "Heart", {0, 0});
  // The absorption icons share the health group and start 8 px after the space of the five hearts,
  // on the same line.
  row(health, "Absorb", {5 * HUD_ICON_STEP + 8, 0});
  row(group("hunger", {30, 114}), "Food", {0, 0});
  eng::Entity2D* oxygen = group("oxygen", {30, 150});
  row(oxygen, "Bubble", {0, 0});
  // Hidden until `update_oxygen_ui` finds a reason to show it.
  oxygen->visible = false;
  auto* prohibited = group("SpriteAnchor", {30, 186})->make_child<eng::Sprite>("Prohibited");
  prohibited->scale = {HUD_ICON_SCALE, HUD_ICON_SCALE};
  prohibited->visible = false;
}

// ---------------------------------------------------------------------------------------------------------
// Redraws

bool hud_enabled(Player& p) { return p.is_inside_tree() && p.is_owned_here() && hud_layer(p); }

std::vector<eng::Sprite*> heart_sprites(Player& p) { return icons(p, "health", "Heart"); }
std::vector<eng::Sprite*> food_sprites(Player& p) { return icons(p, "hunger", "Food"); }
std::vector<eng::Sprite*> absorb_sprites(Player& p) { return icons(p, "health", "Absorb"); }
std::vector<eng::Sprite*> oxygen_bubbles(Player& p) { return icons(p, "oxygen", "Bubble"); }
eng::Node* oxygen_bar(Player& p) {
  eng::Node* layer = hud_layer(p);
  // The group itself rather than its icons, so that the whole row can be shown or hidden at once.
  return layer ? layer->find("oxygen") : nullptr;
}

void update_hearts_ui(Player& p) {
  if (!hud_enabled(p)) return;
  draw_row(p, heart_sprites(p), p.health, HEART_LOOK, false);
  // Health may have crossed the shaking threshold, so the flags are worked out again with each
  // normal redraw, including those that end a flash.
  refresh_shake_flags_from_values(p);
}

void update_food_ui(Player& p) {
  if (!hud_enabled(p)) return;
  draw_row(p, food_sprites(p), p.hunger, FOOD_LOOK, false);
  refresh_shake_flags_from_values(p);
}

void update_absorb_ui(Player& p) {
  if (!hud_enabled(p)) return;
  // Empty icons are hidden, so a player without absorption sees no row at all.
  draw_row(p, absorb_sprites(p), p.absorption, ABSORB_LOOK, true);
}

void update_oxygen_ui(Player& p) {
  if (!hud_enabled(p)) return;
  auto* bar = dynamic_cast<eng::Entity2D*>(oxygen_bar(p));
  if (!bar) return;
  auto bubbles = oxygen_bubbles(p);
  for (size_t i = 0; i < bubbles.size(); ++i) {
    // One bubble stands for one unit of oxygen: with 3 left, the first three are whole and the
    // other two popped. An icon showing the burst picture is skipped, so a redraw doesn't cut the
    // burst short.
    if (int(i) + 1 <= p.oxygen)
      set_tex(p, bubbles[i], BUBBLE);
    else if (!shows(bubbles[i], BURST))
      set_tex(p, bubbles[i], BUBBLEPOPPED);
  }
  // KRUNDY has no bubbles to show, in water or out.
  bar->visible = p._character != CharacterKind::KRUNDY && (under_water(p) || p.oxygen < OXYGEN_MAX);
}

void update_prohibited_icon(Player& p) {
  if (!hud_enabled(p)) return;
  eng::Node* layer = hud_layer(p);
  auto* sign = dynamic_cast<eng::Sprite*>(layer->find("SpriteAnchor/Prohibited"));
  if (!sign) return;
  // The sign is built without a texture and gets it on the first call.
  if (!sign->texture) set_tex(p, sign, PROHIBITED);
  // Only KRUNDY gets the sign, in place of the bubbles, and being in water is enough even with the
  // head above it.
  sign->visible = p._character == CharacterKind::KRUNDY && (p._in_water || under_water(p));
}

void set_hearts_white(Player& p, bool on) {
  if (!hud_enabled(p)) return;
  // Switching white off is a normal redraw, which also refreshes the shake flags; the white
  // drawing below leaves them alone.
  if (!on) return update_hearts_ui(p);
  draw_row(p, heart_sprites(p), p.health, HEART_WHITE_LOOK, false);
}

void set_hearts_white_damage_for_health(Player& p, int health) {
  if (!hud_enabled(p)) return;
  // Draws the health passed in, not the player's own. After a drop from 9 to 6, passing 9 makes
  // the lost part light up during the flash.
  draw_row(p, heart_sprites(p), health, HEART_DAMAGE_LOOK, false);
}

void set_absorb_white(Player& p, bool on) {
  if (!hud_enabled(p)) return;
  if (!on) return update_absorb_ui(p);
  // Uses the current absorption, and icons without any stay hidden during the flash too.
  draw_row(p, absorb_sprites(p), p.absorption, ABSORB_WHITE_LOOK, true);
}

void set_absorb_white_damage_for_value(Player& p, int value) {
  if (!hud_enabled(p)) return;
  draw_row(p, absorb_sprites(p), value, ABSORB_DAMAGE_LOOK, true);
}

// ---------------------------------------------------------------------------------------------------------
// Flashes and bursts

void flash_hearts(Player& p, int times, double total) {
  // Health is read anew at each white step, so a change during the flash shows at once.
  flash(p, &Vitals::_hearts_flash_token, times, total, [](Player& pl) { set_hearts_white(pl, true); },
        [](Player& pl) { update_hearts_ui(pl); });
}

void flash_hearts_previous_damage(Player& p, int prev_hp, int times, double total) {
  // Shares its token with `flash_hearts`, so whichever starts last replaces the other. The earlier
  // health is captured by value and stays fixed for all the white steps.
  flash(p, &Vitals::_hearts_flash_token, times, total,
        [prev_hp](Player& pl) { set_hearts_white_damage_for_health(pl, prev_hp); },
        [](Player& pl) { update_hearts_ui(pl); });
}

void flash_absorb_gain(Player& p, int times, double total) {
  // The absorption row has a token of its own, so it can flash while the hearts do.
  flash(p, &Vitals::_absorb_flash_token, times, total, [](Player& pl) { set_absorb_white(pl, true); },
        [](Player& pl) { update_absorb_ui(pl); });
}

void flash_absorb_previous_damage(Player& p, int prev_pips, int times, double total) {
  flash(p, &Vitals::_absorb_flash_token, times, total,
        [prev_pips](Player& pl) { set_absorb_white_damage_for_value(pl, prev_pips); },
        [](Player& pl) { update_absorb_ui(pl); });
}

void burst_bubble(Player& p, int index_from_left, double flash_time) {
  if (!hud_enabled(p)) return;
  Vitals& v = vitals_of(p);
  // The index counts from 1 and is clamped to the row: 1 gives 0, while 0 also gives 0 and 7 gives
  // 4.
  const size_t idx = size_t(std::clamp(index_from_left - 1, 0, 4));
  const int mine = ++v._oxy_burst_token;
  auto bubbles = oxygen_bubbles(p);
  // The row can hold fewer than five icons when some are missing from the HUD.
  if (idx >= bubbles.size()) return;
  set_tex(p, bubbles[idx], BURST);
  eng::NodeRef<Player> ref = p.ref_as<Player>();
  // Both the player and the icon may be gone when the delay ends, so the step holds references it
  // can test.
  eng::NodeRef<eng::Sprite> icon = bubbles[idx]->ref_as<eng::Sprite>();
  run_sequence(v, {{flash_time, [ref, icon, mine] {
                      Player* pl = ref.get();
                      if (pl && icon && vitals_of(*pl)._oxy_burst_token == mine) set_tex(*pl, icon.get(), BUBBLEPOPPED);
                      return true;
                    }}});
}

// ---------------------------------------------------------------------------------------------------------
// Shaking

void cache_ui_base_positions(Player& p) {
  // Must run while the icons are at rest, since a position taken during a shake would become the
  // new resting place.
  if (!hud_enabled(p)) return;
  Vitals& v = vitals_of(p);
  v._heart_bases.clear();
  v._food_bases.clear();
  for (eng::Sprite* s : heart_sprites(p)) v._heart_bases.push_back(s->position);
  for (eng::Sprite* s : food_sprites(p)) v._food_bases.push_back(s->position);
}

void ensure_ui_bases(Player& p) {
  if (!hud_enabled(p)) return;
  Vitals& v = vitals_of(p);
  // Positions are taken again only when the number of icons differs from the number stored, as on
  // first use. Doing it on each call would capture shaken positions.
  if (v._heart_bases.size() != heart_sprites(p).size() || v._food_bases.size() != food_sprites(p).size())
    cache_ui_base_positions(p);
}

void reset_heart_positions(Player& p) {
  if (!hud_enabled(p)) return;
  ensure_ui_bases(p);
  // The empty offset means no shake; food icons are not touched.
  place(heart_sprites(p), vitals_of(p)._heart_bases, {});
}

void rest_status_rows(Player& p) {
  if (!hud_enabled(p)) return;
  ensure_ui_bases(p);
  place(heart_sprites(p), vitals_of(p)._heart_bases, {});
  place(food_sprites(p), vitals_of(p)._food_bases, {});
}

void refresh_shake_flags_from_values(Player& p) {
  if (!hud_enabled(p)) return;
  Vitals& v = vitals_of(p);
  ensure_ui_bases(p);
  // Death stops the shaking of both rows, whatever the values are.
  const bool hearts_wanted = p.health <= HEART_SHAKE_THRESHOLD && !p.is_dead();
  HungerShakeMode mode = HungerShakeMode::OFF;
  if (!p.is_dead()) {
    // Empty hunger is tested first, so it wins over empty saturation: the row then shakes without
    // pause instead of in pulses.
    if (p.hunger <= 0)
      mode = HungerShakeMode::CONT;
    else if (p.saturation <= SAT_EPS)
      mode = HungerShakeMode::PULSE;
  }
  // Only a change of mode restarts the pulse. This function runs with each heart and food redraw,
  // and clearing the timer every time would break the rhythm.
  if (mode != v._hunger_shake_mode) {
    place(food_sprites(p), v._food_bases, {});
    v._hunger_pulse_state = false;
    // With no time left and the state off, the first pulse step switches straight to a shaking
    // phase.
    v._hunger_pulse_left = 0;
  }
  v._hunger_shake_mode = mode;
  v._hunger_shake_active = mode != HungerShakeMode::OFF;
  // Puts the hearts back only at the moment their shaking ends.
  if (v._hearts_shake_active && !hearts_wanted) place(heart_sprites(p), v._heart_bases, {});
  v._hearts_shake_active = hearts_wanted;
}

void advance_hunger_pulse(Player& p, double dt) {
  Vitals& v = vitals_of(p);
  v._hunger_pulse_left -= dt;
  // The current phase still has time left, so nothing changes.
  if (v._hunger_pulse_left > 0) return;
  // The state flips first, so the length drawn below belongs to the phase that begins now. On and
  // off phases have their own random ranges.
  v._hunger_pulse_state = !v._hunger_pulse_state;
  v._hunger_pulse_left = v._hunger_pulse_state
                             ? uniform(p, HUNGER_PULSE_ON_MIN, HUNGER_PULSE_ON_MAX) * HUNGER_PULSE_PERIOD_BASE
                             : uniform(p, HUNGER_PULSE_OFF_MIN, HUNGER_PULSE_OFF_MAX) * HUNGER_PULSE_PERIOD_BASE;
}

void update_ui_shake(Player& p, double dt) {
  if (!SHAKE_ENABLED || !hud_enabled(p)) return;
  Vitals& v = vitals_of(p);
  ensure_ui_bases(p);
  // Draws a new random offset on each call, up to the amplitude either way on both axes.
  auto jitter = [&p] { return Vec2{uniform(p, -SHAKE_AMPL, SHAKE_AMPL), uniform(p, -SHAKE_AMPL, SHAKE_AMPL)}; };

  auto hearts = heart_sprites(p);
  // The regeneration wave takes the hearts over, so low health doesn't shake them while it runs.
  if (v._regen_wave_active)
    apply_hearts_regen_wave(p, dt);
  else if (v._hearts_shake_active)
    place(hearts, v._heart_bases, jitter);
  else
    place(hearts, v._heart_bases, {});

  auto food = food_sprites(p);
  switch (v._hunger_shake_mode) {
    case HungerShakeMode::CONT: place(food, v._food_bases, jitter); break;
    case HungerShakeMode::PULSE:
      advance_hunger_pulse(p, dt);
      // In the pause between pulses the icons are held at rest.
      if (!v._hunger_pulse_state) {
        place(food, v._food_bases, {});
        break;
      }
      // Each icon moves with probability 0.65, by a random amount of its own.
      for (size_t i = 0; i < food.size() && i < v._food_bases.size(); ++i) {
        // `u` scales the icon's reach from 0.9 to 1.15 times the amplitude; 0.4 gives exactly 1.0.
        const double u = uniform(p, 0, 1);
        const Vec2 off{uniform(p, -1, 1), uniform(p, -1, 1)};
        // Rest comes first, so an icon that misses the roll below sits still instead of keeping
        // its last offset.
        food[i]->position = v._food_bases[i];
        if (uniform(p, 0, 1) < 0.65) food[i]->position += off * (SHAKE_AMPL * (0.9 + 0.25 * u));
      }
      break;
    case HungerShakeMode::OFF: place(food, v._food_bases, {}); break;
  }
}

// Brings a HUD into line with the player's values: pictures first, then the resting positions,
// then the shake flags that rely on them.
void hud_start(Player& p) {
  if (!hud_enabled(p)) return;
  update_hearts_ui(p);
  update_food_ui(p);
  update_absorb_ui(p);
  // Starts hidden, and the update that follows shows the bar again if oxygen calls for it.
  if (auto* bar = dynamic_cast<eng::Entity2D*>(oxygen_bar(p))) bar->visible = false;
  update_oxygen_ui(p);
  // The layer can be used without a null test because `hud_enabled` has already found it.
  if (auto* sign = dynamic_cast<eng::Entity2D*>(hud_layer(p)->find("SpriteAnchor/Prohibited"))) sign->visible = false;
  update_prohibited_icon(p);
  // Taken unconditionally, unlike in `ensure_ui_bases`, so that positions stored for an earlier
  // HUD with the same number of icons are replaced.
  cache_ui_base_positions(p);
  refresh_shake_flags_from_values(p);
}

}  // namespace game
