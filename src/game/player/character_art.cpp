// Drawing of the characters' placeholder frames: body, belly, eye, legs and arms posed per animation frame.
#include "game/player/character_art.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/assets/procedural_catalog.hpp"

namespace game {

namespace {

using eng::Color;
using eng::Image;

// Paints character frames pixel by pixel into square images and hands them out as animation sets
// or single idle pictures. pose_for turns an animation name and frame index into a Pose;
// draw_frame combines that with a character's look and paints from back to front with the three
// shape helpers. Both the set builder and the idle image callback end in draw_frame, so a change
// there shows in both. Nothing is kept between frames: the same look, name, index and count give
// the same picture.
constexpr int S = CHARACTER_FRAME_PX;
// Rows grow downwards, so this is row 58 of 64: the centre row 32 plus 26.
constexpr double FEET_ROW = S / 2.0 + 26.0;  // matches the colliders' bottom edge
const Color OUTLINE{0.08f, 0.08f, 0.1f, 1};
const Color WHITE{1, 1, 1, 1};

void ellipse(Image& img, double cx, double cy, double rx, double ry, Color c) {
  // The loop reaches one pixel past the radii so that truncation to int cuts nothing off; the test
  // inside decides what is painted.
  for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
    for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
      // Measures from the pixel's centre, so a pixel is blended whole or not at all and edges stay
      // hard.
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) img.blend(x, y, c);
    }
}

void box(Image& img, double x0, double y0, double x1, double y1, Color c) {
  // Rounds outwards: a box from 2.3 to 4.1 paints columns 2, 3 and 4.
  for (int y = int(std::floor(y0)); y < int(std::ceil(y1)); ++y)
    for (int x = int(std::floor(x0)); x < int(std::ceil(x1)); ++x) img.blend(x, y, c);
}

void thick_line(Image& img, double x0, double y0, double x1, double y1, double w, Color c) {
  // Discs are stamped about one pixel apart along the line. The minimum of 1 keeps the division by
  // steps valid when both ends coincide.
  const int steps = std::max(1, int(std::hypot(x1 - x0, y1 - y0)));
  for (int i = 0; i <= steps; ++i) {
    double t = double(i) / steps;
    ellipse(img, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, w / 2, w / 2, c);
  }
}

// What one frame shows, from the animation and the frame's phase.
struct Pose {
  double bob = 0;         // body lift (px, up)
  double lean = 0;        // body shift forward (px)
  double leg_a = 0, leg_b = 0;  // forward swing of each foot (px)
  double tuck = 0;        // feet pulled up (px)
  double arm = 0;         // arm angle: 0 down, 1 up
  double squash = 1;      // vertical scale of the body
  bool eyes_shut = false, mouth_open = false, hurt_tint = false, lying = false;
};

Pose pose_for(std::string_view anim, int i, int n) {
  // One full turn is spread over n frames, so frame n would equal frame 0 and a looped cycle
  // closes without a jump.
  const double ph = 2 * std::numbers::pi * i / n;
  Pose p;
  if (anim == "default") {
    p.bob = i % 2 ? 1 : 0;
    p.eyes_shut = i == 3;
  } else if (anim == "walk") {
    // With 8 frames, frame 2 has a phase of a quarter turn: one foot is 5 px forward, the other 5
    // px back and the body 2 px up. The absolute value below lifts the body twice per cycle, once
    // per step.
    p.leg_a = 5 * std::sin(ph);
    p.leg_b = -p.leg_a;
    p.bob = std::fabs(std::sin(ph)) * 2;
    p.arm = 0.15;
  } else if (anim == "run") {
    p.leg_a = 9 * std::sin(ph);
    p.leg_b = -p.leg_a;
    p.bob = std::fabs(std::sin(ph)) * 3;
    p.lean = 3;
    p.arm = 0.4;
  } else if (anim == "towalk" || anim == "torun") {
    // The swing grows 2, 4, 6 px over the three frames, leading from standing into the stride.
    p.leg_a = 2.0 * (i + 1);
    p.leg_b = -p.leg_a;
    p.lean = anim == "torun" ? i : 0;
  } else if (anim == "jump") {
    // Over six frames the tuck goes from 2 to 7 px, which shortens the legs in draw_frame from 7
    // to 2 px.
    p.tuck = 2 + i;
    p.bob = 2 + i;
    p.arm = 0.8;
    p.squash = i < 2 ? 1.1 : 1.0;
  } else if (anim == "fall") {
    p.arm = 0.7 + 0.3 * std::sin(ph * 2);
    p.leg_a = 3 * std::sin(ph);
    p.leg_b = -p.leg_a;
  } else if (anim == "hurt") {
    p.hurt_tint = i == 0;
    p.eyes_shut = true;
    p.lean = -2;
  } else if (anim == "dead") {
    // Four frames give heights of 1.0, 0.88, 0.76 and 0.64; the last one is also laid down.
    p.squash = 1.0 - 0.12 * i;
    p.eyes_shut = true;
    p.lying = i == n - 1;
  } else if (anim == "eat") {
    p.mouth_open = i % 2 == 0;
    p.arm = 0.5;
  }
  // An unknown animation name falls through to the default Pose, a plain standing figure.
  return p;
}

Image draw_frame(const CharacterLook& look, std::string_view anim, int i, int n) {
  Image img(S, S);
  const Pose p = pose_for(anim, i, n);
  Color body = look.body;
  if (p.hurt_tint) body = look.body.lerp(Color{1, 0.2f, 0.2f, 1}, 0.6f);
  const double cx = S / 2.0 + p.lean;
  const double leg_len = 9 - p.tuck;
  const double hip_y = FEET_ROW - leg_len - p.bob;

  // Body proportions by form.
  double rx = 13, ry = 15;
  switch (look.form) {
    case BodyForm::Round: rx = 14; ry = 15; break;
    case BodyForm::Tall: rx = 11; ry = 18; break;
    case BodyForm::Square: rx = 14; ry = 15; break;
    case BodyForm::Spiky: rx = 13; ry = 15; break;
    case BodyForm::Blob: rx = 16; ry = 13; break;
  }
  // Squash is applied before the centre is computed, so a flattened body still ends 4 px below the
  // hips and covers the tops of the legs. At rest a Round body has its hips at row 49, its centre
  // at 38 and its lower edge at 53.
  ry *= p.squash;
  const double cy = hip_y - ry + 4;

  // Legs, the far one darker.
  auto leg = [&](double swing, Color c) {
    // The foot takes the full swing and the hip 0.3 of it, which slants the leg. The shoe below
    // ignores the bob, so it stays on the ground while the body rises.
    thick_line(img, cx - 3 + swing * 0.3, hip_y, cx - 3 + swing, FEET_ROW - 2 - p.bob * 0.3 - p.tuck, 5, c);
    box(img, cx - 6 + swing, FEET_ROW - 3 - p.tuck, cx + 2 + swing, FEET_ROW - p.tuck, look.accent);
  };
  // The far leg goes first so that the near one, set 6 px forward, covers it.
  leg(p.leg_b, body.lerp(OUTLINE, 0.35f));
  leg(p.leg_a + 6, body.lerp(OUTLINE, 0.15f));

  // Body with outline.
  if (look.form == BodyForm::Square) {
    // The outline is the same shape grown by 1 px and painted first; the body then leaves just its
    // rim visible.
    box(img, cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1, OUTLINE);
    box(img, cx - rx, cy - ry, cx + rx, cy + ry, body);
  } else {
    ellipse(img, cx, cy, rx + 1, ry + 1, OUTLINE);
    ellipse(img, cx, cy, rx, ry, body);
  }
  ellipse(img, cx + 2, cy + ry * 0.35, rx * 0.6, ry * 0.45, look.belly);

  // Crest by form, in the accent colour.
  switch (look.form) {
    case BodyForm::Spiky:
      for (int s = -1; s <= 1; ++s)
        thick_line(img, cx + s * 6, cy - ry + 2, cx + s * 8 + 2, cy - ry - 7, 3, look.accent);
      break;
    case BodyForm::Tall: ellipse(img, cx, cy - ry - 2, 5, 4, look.accent); break;
    case BodyForm::Round:
      ellipse(img, cx - 8, cy - ry + 1, 4, 6, look.accent);
      ellipse(img, cx + 8, cy - ry + 1, 4, 6, look.accent);
      break;
    case BodyForm::Square: box(img, cx - rx, cy - ry - 4, cx + rx, cy - ry, look.accent); break;
    case BodyForm::Blob: thick_line(img, cx, cy - ry, cx + 5, cy - ry - 6, 2, look.accent); break;
  }

  // The eye looks right, so a mirrored sprite shows the facing.
  const double ex = cx + rx * 0.45, ey = cy - ry * 0.3;
  if (p.eyes_shut) {
    thick_line(img, ex - 3, ey, ex + 3, ey, 2, OUTLINE);
  } else {
    ellipse(img, ex, ey, 4.5, 5, WHITE);
    ellipse(img, ex + 1.5, ey, 2, 2.5, OUTLINE);
  }
  if (p.mouth_open) ellipse(img, cx + rx * 0.6, cy + 2, 3, 3, OUTLINE);
  else thick_line(img, cx + rx * 0.35, cy + 3, cx + rx * 0.75, cy + 3, 1.5, OUTLINE);

  // The near arm: down at rest, up when airborne.
  const double ang = std::numbers::pi * (0.5 - 0.85 * p.arm);
  // An arm value of 0 gives a quarter turn, straight down because y grows downwards; 1 gives -0.35
  // pi, up and forward.
  const double ax = cx + 2, ay = cy + 1;
  thick_line(img, ax, ay, ax + 9 * std::cos(ang) + 3, ay + 9 * std::sin(ang), 4, body.lerp(OUTLINE, 0.25f));

  if (p.lying) {
    // Rotate the finished picture a quarter turn onto its back.
    Image turned(S, S);
    // Row 0 of the source lands in column 63 and the feet row 58 in column 5, so the head points
    // right.
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) turned.set(x, y, img.get(y, S - 1 - x));
    // Lay it on the ground line.
    Image grounded(S, S);
    // Moves the picture down 8 rows. The first 8 rows ask for negative source rows, so this relies
    // on Image::get accepting coordinates outside the picture.
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) grounded.set(x, y, turned.get(x, y - 8));
    return grounded;
  }
  return img;
}

}  // namespace

std::shared_ptr<eng::AnimationSet> make_character_animation_set(CharacterKind k) {
  const CharacterInfo& info = character_info(k);
  auto set = std::make_shared<eng::AnimationSet>();
  for (const AnimDef& a : CHARACTER_ANIMS) {
    eng::Animation anim;
    anim.fps = a.fps;
    anim.loop = a.loop;
    for (int i = 0; i < a.frames; ++i) {
      // Names the texture by path, animation and index, such as "Dovvin/walk/0".
      std::string src = std::string(info.anim_path) + "/" + std::string(a.name) + "/" + std::to_string(i);
      anim.frames.push_back(std::make_shared<eng::Texture>(draw_frame(info.look, a.name, i, a.frames), src));
    }
    set->add(std::string(a.name), std::move(anim));
  }
  return set;
}

void register_character_art(eng::ProceduralCatalog& catalog) {
  for (const CharacterInfo& c : characters()) {
    // Copied so that the callback, which may run long after this loop, holds its own value.
    const CharacterKind k = c.kind;
    catalog.add_resource<eng::AnimationSet>(
        std::string(c.anim_path), [k](eng::Assets&, std::string_view) { return make_character_animation_set(k); });
    // Single idle frames by file name ("dovvin/idle/idle0001.png"), as the lobby's preview asks for them.
    std::string lower;
    // The cast matters because tolower is undefined for negative char values.
    for (char ch : c.name) lower += char(std::tolower(static_cast<unsigned char>(ch)));
    const CharacterLook look = c.look;
    catalog.add_image_family(lower + R"(/idle/idle(\d{4})\.png)", [look](std::string_view path) {
      int n = 0;
      // The last 8 characters are four digits and ".png", as the pattern demands, so the substring
      // is the number.
      for (char ch : path.substr(path.size() - 8, 4)) n = n * 10 + (ch - '0');
      // File numbers start at 1 and wrap over the four idle frames: 0001 and 0005 both give frame
      // 0, and 0000 is treated as 0001.
      return draw_frame(look, "default", (std::max(n, 1) - 1) % 4, 4);
    });
  }
}

}  // namespace game
