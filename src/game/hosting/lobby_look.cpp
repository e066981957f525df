// Drawing and placement of the lobby's screen; all sizes come from a 1280 × 720 design scaled to the window.
#include "game/hosting/lobby_look.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/check_box.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/pick_list.hpp"
#include "engine/ui/text_field.hpp"
#include "game/hosting/lobby.hpp"

namespace game {

namespace {

using eng::Color;
using eng::Rect2;
using eng::Vec2;

// Draws the lobby screen and places its controls, with panel positions written in a fixed design
// space that is scaled to the window. LobbyLayout::arrange() works out the scale and origin and
// gives each control its rectangle; its draw() reads the same stored values, so arrange() has to
// run again whenever the window size changes. The backdrop takes its scale from the viewport
// itself, under the same limits. The button, preview and icon draw in local coordinates from their
// own size alone.
constexpr double DESIGN_W = 1280, DESIGN_H = 720;
constexpr double MIN_SCALE = 0.5, MAX_SCALE = 3.0;

constexpr Color TEXT_LIGHT = Color::rgb8(250, 246, 232);
constexpr Color TEXT_OUTLINE = Color::rgb8(28, 22, 48);
constexpr Color GOLD = Color::rgb8(255, 210, 110);
constexpr Color PANEL_FILL = Color::rgb8(26, 30, 46, 232);
constexpr Color PANEL_EDGE = Color::rgb8(222, 186, 104);
constexpr Color PANEL_SHADOW = Color::rgb8(10, 12, 24, 120);
constexpr Color CAPTION = Color::rgb8(176, 186, 210);

struct ButtonColours {
  Color face, lip, edge;
};
// Indexed by the numeric value of LobbyButton::Style, so the rows must stay in the enum's order
// and a new style needs a row here.
constexpr std::array<ButtonColours, 3> BUTTON_COLOURS{{
    {Color::rgb8(92, 176, 74), Color::rgb8(50, 106, 42), Color::rgb8(170, 226, 140)},    // Primary
    {Color::rgb8(72, 124, 206), Color::rgb8(42, 74, 138), Color::rgb8(150, 188, 245)},   // Secondary
    {Color::rgb8(92, 100, 118), Color::rgb8(58, 64, 78), Color::rgb8(150, 158, 178)},    // Plain
}};

// One hue per character, so the stand-in figures tell the characters apart.
constexpr std::array<Color, 20> CHARACTER_COLOURS{{
    Color::rgb8(230, 120, 60),  Color::rgb8(90, 170, 230),  Color::rgb8(120, 200, 90),  Color::rgb8(200, 80, 90),
    Color::rgb8(240, 200, 70),  Color::rgb8(160, 110, 220), Color::rgb8(60, 200, 190),  Color::rgb8(150, 110, 70),
    Color::rgb8(240, 140, 190), Color::rgb8(110, 120, 140), Color::rgb8(250, 160, 90),  Color::rgb8(180, 220, 240),
    Color::rgb8(90, 130, 60),   Color::rgb8(220, 60, 150),  Color::rgb8(70, 90, 200),   Color::rgb8(200, 170, 120),
    Color::rgb8(130, 230, 160), Color::rgb8(230, 230, 230), Color::rgb8(170, 60, 40),   Color::rgb8(100, 70, 150),
}};

// Scales the colour channels by f and keeps the alpha, so a translucent colour stays as
// translucent as it was.
Color darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// Text over a dark drop shadow: reads on any background without the heavy halo of an outline.
void shadow_text(eng::DrawList& dl, const std::shared_ptr<eng::Font>& f, Vec2 base, const std::string& text, int size,
                 Color c, eng::HAlign align, double width) {
  // The offset grows with the text: 28 px gives 2 pixels, and 14 px or less gives 1.
  double d = std::max(1.0, size / 14.0);
  dl.text(f, base + Vec2{d, d}, text, size, Color::rgb8(8, 8, 20, 200), align, width);
  dl.text(f, base, text, size, c, align, width);
}

void frame_box(eng::DrawList& dl, Rect2 r, Color fill, Color edge, float edge_w) {
  dl.rect(r, fill);
  dl.rect_outline(r, edge, edge_w);
}

}  // namespace

void LobbyButton::draw(eng::DrawList& dl) {
  const auto& c = BUTTON_COLOURS[size_t(style)];
  // A button 50 high has a lip of 5 and a face of 45. Held, the face moves down by those 5 and
  // covers the lip exactly.
  const double lip = std::max(3.0, size.y * 0.1);
  const double sink = is_held() ? lip : 0;
  dl.rect(Rect2{0, lip, size.x, size.y - lip}, c.lip);
  Rect2 face{0, sink, size.x, size.y - lip};
  dl.rect(face, c.face);
  dl.rect(Rect2{0, sink, size.x, std::max(2.0, size.y * 0.06)}, c.edge);  // the lit top edge
  // Drawn around the whole button and not shifted by sink, so the outline stays still while the
  // face moves.
  dl.rect_outline(Rect2{0, 0, size.x, size.y}, has_focus() ? GOLD : darker(c.lip, 0.7f), 2);
  if (text.empty()) return;
  const auto& f = font_or_default();
  // Centred in the face rather than the whole button, then shifted by sink so that the label
  // travels with the face.
  double base = sink + eng::centered_baseline(*f, font_size, size.y - lip);
  shadow_text(dl, f, {0, base}, text, font_size, TEXT_LIGHT, eng::HAlign::Center, size.x);
}

void CharacterPreview::draw(eng::DrawList& dl) {
  Rect2 r{0, 0, size.x, size.y};
  frame_box(dl, r, Color::rgb8(44, 54, 82), PANEL_EDGE, 2);
  const auto& f = font_or_default();
  const int name_px = std::max(10, int(size.y * 0.1));
  const double name_h = name_px * 1.6;
  // The stage leaves room for the name below. At a height of 250 the name is 25 px in a band of
  // 40, and the stage runs from 15 to 205, ending 5 above that band.
  Rect2 stage{size.x * 0.1, size.y * 0.06, size.x * 0.8, size.y - name_h - size.y * 0.08};
  // A patch of grass for the character to stand on.
  dl.rect(Rect2{4, stage.position.y + stage.size.y - 6, size.x - 8, 10}, Color::rgb8(86, 168, 64));
  // The size tests also guard the divisions below against a texture with no width or height.
  if (texture && texture->width() > 0 && texture->height() > 0) {
    // One factor for both directions keeps the picture's proportions; it is then centred across
    // the stage and stood on its lower edge.
    double k = std::min(stage.size.x / texture->width(), stage.size.y / texture->height());
    Vec2 sz{texture->width() * k, texture->height() * k};
    dl.texture(texture, Rect2{{stage.position.x + (stage.size.x - sz.x) * 0.5, stage.position.y + stage.size.y - sz.y}, sz});
  } else {
    // The stand-in: a blocky figure in the character's colour.
    Color body = CHARACTER_COLOURS[size_t(std::clamp(index, 0, 19))];
    // The figure is 5.2 units wide and 8.8 high, so a unit of a sixth of the width or a tenth of
    // the height, whichever is less, keeps it inside the stage. The feet end 4 pixels above the
    // stage's foot, just inside the grass.
    double u = std::min(stage.size.x / 6, stage.size.y / 10);
    double cx = stage.position.x + stage.size.x * 0.5, foot = stage.position.y + stage.size.y - 4;
    dl.rect(Rect2{cx - 1.6 * u, foot - 1.6 * u, 1.2 * u, 1.6 * u}, darker(body, 0.55f));  // legs
    dl.rect(Rect2{cx + 0.4 * u, foot - 1.6 * u, 1.2 * u, 1.6 * u}, darker(body, 0.55f));
    // Drawn after the legs, because it overlaps their top 0.2 units.
    dl.rect(Rect2{cx - 2 * u, foot - 5.2 * u, 4 * u, 3.8 * u}, body);                       // body
    dl.rect(Rect2{cx - 2.6 * u, foot - 4.8 * u, 0.8 * u, 2.6 * u}, darker(body, 0.8f));     // arms
    dl.rect(Rect2{cx + 1.8 * u, foot - 4.8 * u, 0.8 * u, 2.6 * u}, darker(body, 0.8f));
    dl.rect(Rect2{cx - 1.7 * u, foot - 8.4 * u, 3.4 * u, 3.2 * u}, Color::rgb8(246, 214, 176));  // head
    // Has to follow the head: it covers the head's top, from 8.4 down to 7.8 units above the feet.
    dl.rect(Rect2{cx - 1.8 * u, foot - 8.8 * u, 3.6 * u, 1.0 * u}, darker(body, 0.7f));          // hair
    dl.rect(Rect2{cx - 1.0 * u, foot - 7.2 * u, 0.6 * u, 0.7 * u}, Color::rgb8(30, 30, 40));     // eyes
    dl.rect(Rect2{cx + 0.4 * u, foot - 7.2 * u, 0.6 * u, 0.7 * u}, Color::rgb8(30, 30, 40));
  }
  // Text is placed by its baseline, so the middle of the name band is moved down by a little under
  // half the ascent to make the letters look centred.
  double base = size.y - name_h * 0.5 + f->ascent(name_px) * 0.45;
  shadow_text(dl, f, {0, base}, character, name_px, GOLD, eng::HAlign::Center, size.x);
}

void MusicIcon::draw(eng::DrawList& dl) {
  const double w = size.x, h = size.y;
  Color c = TEXT_LIGHT;
  // Everything is a fraction of the icon's own size. The stems end at the centres of the note
  // heads, and the beam's outer corners meet the outer edges of the stems.
  dl.circle({w * 0.3, h * 0.78}, w * 0.17, c);
  dl.circle({w * 0.78, h * 0.68}, w * 0.17, c);
  dl.rect(Rect2{w * 0.4, h * 0.12, w * 0.08, h * 0.66}, c);
  dl.rect(Rect2{w * 0.88, h * 0.04, w * 0.08, h * 0.64}, c);
  dl.polygon({{w * 0.4, h * 0.12}, {w * 0.96, h * 0.04}, {w * 0.96, h * 0.2}, {w * 0.4, h * 0.28}}, c);
}

void LobbyBackdrop::draw(eng::DrawList& dl) {
  // Read from the viewport at each draw, so the backdrop follows a resize without help from
  // arrange().
  Vec2 s = ctx().viewport().size().to_vec2();
  const double k = std::clamp(std::min(s.x / DESIGN_W, s.y / DESIGN_H), MIN_SCALE, MAX_SCALE);
  Color top = Color::rgb8(52, 88, 170), bottom = Color::rgb8(170, 214, 244);
  dl.polygon({{0, 0}, {s.x, 0}, {s.x, s.y}, {0, s.y}}, top, {top, top, bottom, bottom});
  dl.circle({s.x * 0.86, s.y * 0.16}, 54 * k, Color::rgb8(255, 226, 120));
  dl.circle({s.x * 0.86, s.y * 0.16}, 40 * k, Color::rgb8(255, 244, 190));
  const double ground = s.y - 80 * k;
  // The hills stand on the ground line and overlap, so their order decides which is in front. The
  // last one runs past the right edge, where the window cuts it off.
  dl.polygon({{0, ground}, {s.x * 0.18, s.y * 0.42}, {s.x * 0.38, ground}}, Color::rgb8(112, 130, 160));
  dl.polygon({{s.x * 0.26, ground}, {s.x * 0.55, s.y * 0.3}, {s.x * 0.8, ground}}, Color::rgb8(96, 114, 146));
  dl.polygon({{s.x * 0.62, ground}, {s.x * 0.88, s.y * 0.46}, {s.x * 1.1, ground}}, Color::rgb8(120, 138, 166));
  // The block ground: one row of grass over dirt, with stones here and there.
  const double cell = 40 * k;
  dl.rect(Rect2{0, ground, s.x, s.y - ground}, Color::rgb8(122, 82, 48));
  // Columns go on until one starts beyond the right edge, so the last may stick out. At scale 1 a
  // 1280 wide window gets 32 columns of 40, with stones in columns 2, 7, 12 and so on.
  for (int i = 0; i * cell < s.x; ++i) {
    double x = i * cell;
    dl.rect(Rect2{x, ground, cell, cell * 0.45}, Color::rgb8(88, 170, 62));
    dl.rect_outline(Rect2{x, ground, cell, s.y - ground}, Color::rgb8(96, 62, 36), 1);
    if (i % 5 == 2) dl.rect(Rect2{x + cell * 0.2, ground + cell * 1.2, cell * 0.6, cell * 0.5}, Color::rgb8(138, 138, 146));
  }
}

// Text never goes below 10 pixels here: at scale 0.5 a size of 22 gives 11, but 16 gives 10
// instead of 8.
int LobbyLayout::px(double size) const { return std::max(10, int(std::lround(size * s_))); }

// Measures the text at each size and steps down a pixel at a time. It stops at 7 pixels even if
// the text is still too wide, and keeps px(size) when there is no font to measure with.
int LobbyLayout::fitted_px(const std::string& text, double size, double width) const {
  constexpr int FLOOR_PX = 7;
  const auto font = ctx().assets().default_font();
  int p = px(size);
  while (font && p > FLOOR_PX && font->string_size(text, p).x > width * s_) --p;
  return p;
}

void LobbyLayout::arrange(Lobby& lobby, eng::Vec2i window) {
  const double w = window.x, h = window.y;
  // The smaller ratio wins so that the whole design fits: 1600 × 720 gives min(1.25, 1) = 1.
  s_ = std::clamp(std::min(w / DESIGN_W, h / DESIGN_H), MIN_SCALE, MAX_SCALE);
  // Splits the spare space evenly: 1600 × 720 at scale 1 leaves 320 across, so the design starts
  // at x = 160. When the lower scale limit holds, the origin can be negative: 480 × 270 stays at
  // 0.5, the design is 640 wide and starts at -80.
  origin_ = {(w - DESIGN_W * s_) * 0.5, (h - DESIGN_H * s_) * 0.5};
  // Takes design units, font size included. The captions in draw() repeat these columns as plain
  // numbers, so a control that moves needs its caption moved too.
  auto place = [&](eng::Widget* wd, double x, double y, double bw, double bh, int font_px) {
    if (!wd) return;
    wd->set_rect(box(x, y, bw, bh));
    wd->font_size = px(font_px);
  };
  // Worlds column.
  place(lobby.world_name, 130, 254, 380, 40, 20);
  place(lobby.create_btn, 130, 304, 380, 50, 24);
  place(lobby.name_message, 130, 356, 380, 24, 16);
  place(lobby.saved_worlds, 130, 390, 380, 158, 19);
  place(lobby.load_btn, 130, 560, 380, 50, 24);
  // Play-together column.
  place(lobby.ip_edit, 540, 254, 262, 40, 20);
  place(lobby.port_edit, 812, 254, 108, 40, 20);
  place(lobby.join_btn, 540, 304, 380, 50, 24);
  place(lobby.host_btn, 540, 390, 380, 50, 24);
  place(lobby.internet_mode, 540, 456, 380, 30, 18);
  // The check box's square and its gap come before the label.
  const double square = std::min(30 * s_, 20.0) + 2 * eng::theme::PADDING;
  // Replaces the size place() has just set, so it must come after it. The square is in pixels,
  // hence the division by s_ to bring it back to design units.
  lobby.internet_mode->font_size = fitted_px(lobby.internet_mode->text, 18, 380 - square / s_);
  // Character column.
  place(lobby.preview, 950, 232, 200, 250, 20);
  place(lobby.character_btn, 950, 494, 200, 44, 20);
  place(lobby.music_btn, 950, 558, 200, 52, 22);
  // Lies inside the music button's rectangle, so the two have to be moved together.
  place(lobby.music_icon, 966, 568, 28, 30, 10);
  // The line to give to friends, across the foot of the panel.
  place(lobby.hosting_on, 130, 626, 1020, 40, 20);
}

void LobbyLayout::draw(eng::DrawList& dl) {
  auto font = ctx().assets().default_font();
  // Title.
  dl.text_outlined(font, at(0, 120), "vorble", px(112), TEXT_LIGHT, int(std::lround(line_px(8))), TEXT_OUTLINE,
                   eng::HAlign::Center, DESIGN_W * s_);
  // Small, a drop shadow smears the letters into each other: the subtitle then goes without one.
  const int sub_px = px(22);
  // At scale 0.75 the subtitle is 17 pixels and gets its shadow; at 0.5 it is 11 and is drawn
  // plain.
  if (sub_px >= 16)
    shadow_text(dl, font, at(0, 158), "dig, build and survive together", sub_px, GOLD, eng::HAlign::Center,
                DESIGN_W * s_);
  else
    dl.text(font, at(0, 158), "dig, build and survive together", sub_px, GOLD, eng::HAlign::Center, DESIGN_W * s_);
  // Panel with a soft shadow.
  Rect2 panel = box(100, 178, 1080, 502);
  // Comes before the panel, which covers all of it but a strip along the right and bottom edges.
  dl.rect(Rect2{panel.position + Vec2{8 * s_, 8 * s_}, panel.size}, PANEL_SHADOW);
  frame_box(dl, panel, PANEL_FILL, PANEL_EDGE, float(std::max(2.0, 3 * s_)));
  dl.rect_outline(panel.grown(-6 * s_), Color::rgb8(222, 186, 104, 90), 1);
  // Column headings and captions.
  auto heading = [&](double x, double y, double width, const char* text) {
    shadow_text(dl, font, at(x, y), text, px(28), GOLD, eng::HAlign::Left, width * s_);
    dl.rect(box(x, y + 8, width, 2), Color::rgb8(222, 186, 104, 120));
  };
  heading(130, 222, 380, "Your worlds");
  heading(540, 222, 380, "Play together");
  heading(950, 222, 200, "Character");
  auto caption = [&](double x, double y, double width, const char* text) {
    // Fitted to the column because px() alone has a floor: in a small window the longer captions
    // would otherwise outgrow their width.
    dl.text(font, at(x, y), text, fitted_px(text, 17, width), CAPTION);
  };
  caption(130, 249, 380, "New world name");
  caption(130, 384, 380, "Saved worlds");
  caption(540, 249, 262, "Host address");
  caption(812, 249, 108, "Port");
  caption(540, 384, 380, "Host the last world you made or loaded");
  // The strip that holds the hosting label.
  dl.rect(box(130, 626, 1020, 40), Color::rgb8(14, 16, 28, 200));
  // The same box that arrange() gives to hosting_on; change both together.
  dl.rect_outline(box(130, 626, 1020, 40), Color::rgb8(222, 186, 104, 110), 1);
}

}  // namespace game
