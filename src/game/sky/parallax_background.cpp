// The scenery backdrop: its pictures, the fit to the view, the biome's kind with its cross-fade and the night.
#include "game/sky/parallax_background.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/tween.hpp"

namespace game {

namespace {

// The order of these names is shared: layers match the rows of TEXTURES and the motion list in the
// constructor, kinds match its columns and the targets in _apply_biome_layers. Reorder them all
// together.
constexpr const char* LAYERS[] = {"Far", "Near"};
constexpr const char* KINDS[] = {"Mountain", "RedwoodTreeLayer", "Vorble"};
constexpr const char* TEXTURES[2][3] = {{FAR_MOUNTAIN_TEX, FAR_REDWOOD_TEX, FAR_VORBLE_TEX},
                                        {NEAR_MOUNTAIN_TEX, NEAR_REDWOOD_TEX, NEAR_VORBLE_TEX}};

constexpr int ART_W = 512, ART_H = 256;
constexpr double PI = 3.14159265358979323846;

// A silhouette: every column filled from the profile's top (in rows from the picture's top) down to the bottom,
// lighter toward its top edge so the shapes read against the sky.
eng::Image silhouette(const std::function<double(double)>& top, eng::Color body) {
  eng::Image img(ART_W, ART_H);
  for (int x = 0; x < ART_W; ++x) {
    // A top above the picture fills the column from row 0, and one at ART_H or lower leaves it
    // transparent.
    const int y0 = std::clamp(int(std::lround(top(x))), 0, ART_H);
    for (int y = y0; y < ART_H; ++y) {
      // The extra brightness is 0.12 at the edge, 0.06 twelve rows down and nothing from row 24
      // on.
      const double lift = std::max(0.0, 1.0 - (y - y0) / 24.0) * 0.12;
      img.set(x, y, {float(std::min(1.0, body.r + lift)), float(std::min(1.0, body.g + lift)),
                     float(std::min(1.0, body.b + lift)), 1.0f});
    }
  }
  return img;
}

// A whole number of waves across the picture, so that it repeats without a seam.
double wave(double x, int k, double phase) { return std::sin(PI * k * x / ART_W + phase); }

// The distance from x to c across the picture's wrap.
double wrapped(double x, double c) {
  // Near the seam the short way round counts: x = 510 and c = 2 lie 508 apart directly but 4 apart
  // across the wrap, so a shape cut by one edge continues at the other.
  double d = std::fabs(x - c);
  return std::min(d, ART_W - d);
}

// Sharp summits come from one minus the absolute sine, which peaks where the wave crosses zero.
// wave() turns k half circles over the width, so an odd k ends with its sign reversed; the
// absolute value hides that and keeps the seam closed for 3 and 7. The weights add up to 1, so the
// top stays between base - height and base.
std::function<double(double)> mountains(double base, double height, int k1, int k2, double phase) {
  return [=](double x) {
    const double peaks = 0.6 * (1 - std::fabs(wave(x, k1, phase))) + 0.4 * (1 - std::fabs(wave(x, k2, phase + 0.7)));
    return base - height * peaks;
  };
}

// Narrow cones on trunks, spaced evenly with a fixed irregularity.
std::function<double(double)> redwoods(double base, double height, int count, double half_width) {
  return [=](double x) {
    double top = base;
    for (int i = 0; i < count; ++i) {
      // With 14 trees the spacing is about 36.6 columns and the sine shifts a tree by at most 0.3
      // of that, about 11 columns. Being computed from i alone, the layout is the same at each
      // call.
      const double c = (i + 0.5 + 0.3 * std::sin(i * 2.39)) * ART_W / count;
      const double h = height * (0.75 + 0.25 * std::sin(i * 1.71 + 0.4));
      const double d = wrapped(x, c);
      // Rows count downward, so the smaller value is the higher shape and overlapping trees merge
      // by minimum. For h = 100 and a half width of 14, the cone stands 100 rows above base at its
      // centre, 60 at d = 7 and 20 at its rim.
      if (d <= half_width) top = std::min(top, base - h + h * 0.8 * d / half_width);
      if (d <= 1.5) top = std::min(top, base - h);  // the trunk's tip
    }
    return top;
  };
}

// Domes, and thin spires crowned with a ball.
std::function<double(double)> vorble_scenery(double base, double dome_r, int domes, double spire_h) {
  return [=](double x) {
    double top = base;
    for (int i = 0; i < domes; ++i) {
      const double c = (i + 0.5) * ART_W / domes;
      const double r = dome_r * (0.7 + 0.3 * std::sin(i * 2.1 + 1.0));
      const double d = wrapped(x, c);
      if (d < r) top = std::min(top, base - std::sqrt(r * r - d * d));
      // Spires stand midway between domes. With five domes the last one falls at 460.8 + 51.2 =
      // 512, which wrapped() treats as column 0.
      const double s = wrapped(x, c + ART_W / (2.0 * domes));
      const double h = spire_h * (0.8 + 0.2 * std::sin(i * 1.3));
      if (s <= 2) top = std::min(top, base - h);
      // The 36 is the ball's radius of 6 squared. Its centre sits on the spire's top, so the
      // highest point is h + 6 rows above base.
      if (s < 6) top = std::min(top, base - h - std::sqrt(36 - s * s));
    }
    return top;
  };
}

}  // namespace

void register_backdrop_art(eng::ProceduralCatalog& c) {
  // The generator keeps the profile and draws when it is called. The profiles capture their
  // parameters by value, so they outlive the functions that built them.
  auto add = [&](const char* path, std::function<double(double)> top, eng::Color body) {
    c.add_image(path, [top = std::move(top), body](std::string_view) { return silhouette(top, body); });
  };
  add(FAR_MOUNTAIN_TEX, mountains(150, 95, 4, 6, 0.3), eng::Color::rgb8(112, 128, 168));
  add(NEAR_MOUNTAIN_TEX, mountains(160, 60, 3, 7, 1.1), eng::Color::rgb8(74, 92, 122));
  add(FAR_REDWOOD_TEX, redwoods(150, 100, 14, 14), eng::Color::rgb8(66, 54, 66));
  add(NEAR_REDWOOD_TEX, redwoods(165, 85, 9, 18), eng::Color::rgb8(44, 30, 36));
  add(FAR_VORBLE_TEX, vorble_scenery(150, 55, 5, 90), eng::Color::rgb8(168, 118, 200));
  add(NEAR_VORBLE_TEX, vorble_scenery(165, 42, 4, 70), eng::Color::rgb8(116, 72, 150));
}

// Layers and sprites exist from construction, so sprite() finds them and biome flags can set their
// opacity before ready() loads the textures. The vertical motion scale of 0 makes the layers
// follow the camera sideways only.
ParallaxBackground::ParallaxBackground() : eng::ParallaxBackdrop("parallax_background", BACKDROP_LAYER) {
  const double motion[] = {FAR_MOTION, NEAR_MOTION};
  for (size_t l = 0; l < std::size(LAYERS); ++l) {
    auto* layer = make_child<eng::ParallaxLayer>(LAYERS[l]);
    layer->motion_scale = {motion[l], 0};
    for (const char* kind : KINDS) {
      auto* sp = layer->make_child<eng::Sprite>(kind);
      // As the world screen provides it: the mountains shown, the other kinds transparent.
      sp->modulate.a = kind == KINDS[0] ? 1.0f : 0.0f;
    }
  }
}

eng::ParallaxLayer* ParallaxBackground::layer(const char* name) const {
  return dynamic_cast<eng::ParallaxLayer*>(find(name));
}

eng::Sprite* ParallaxBackground::sprite(const char* layer_name, const char* sprite_name) const {
  eng::ParallaxLayer* l = layer(layer_name);
  return l ? dynamic_cast<eng::Sprite*>(l->find(sprite_name)) : nullptr;
}

// The sky looks this role up to pass on the day's brightness.
void ParallaxBackground::enter_tree() { join_role("parallax_biome"); }

void ParallaxBackground::ready() {
  // A texture set beforehand is kept. Loading comes before _setup_layers, which skips sprites that
  // have none.
  for (size_t l = 0; l < std::size(LAYERS); ++l)
    for (size_t k = 0; k < std::size(KINDS); ++k)
      if (eng::Sprite* sp = sprite(LAYERS[l], KINDS[k]); sp && !sp->texture)
        sp->texture = ctx().assets().texture(TEXTURES[l][k]);
  _setup_layers();
  ctx().viewport().size_changed.connect([this] { _setup_layers(); }, lifetime());
}

void ParallaxBackground::_setup_layers() {
  const eng::Vec2 view = ctx().viewport().size().to_vec2();
  for (size_t i = 0; i < child_count(); ++i) {
    auto* l = dynamic_cast<eng::ParallaxLayer*>(child(i));
    if (!l) continue;
    for (size_t j = 0; j < l->child_count(); ++j) {
      auto* sp = dynamic_cast<eng::Sprite*>(l->child(j));
      if (!sp || !sp->texture || sp->texture->width() <= 0 || sp->texture->height() <= 0) continue;
      const double tw = sp->texture->width(), th = sp->texture->height();
      // The larger ratio covers both axes. A 1920 by 1080 view with overscan 1.25 and a 512 by 256
      // picture gives 4.69 and 5.27, so the scale is 5.27 and the picture 2700 wide.
      const double s = std::max(view.x * overscan / tw, view.y * overscan / th);
      sp->centered = true;
      sp->scale = {s, s};
      sp->position = view * 0.5;
      // The sprite is centred, so the distance from the view's bottom is measured to the picture's
      // middle, not to its lower edge. Zero means no pinning.
      if (pin_from_bottom_px != 0) sp->position.y = view.y - pin_from_bottom_px;
      sp->z_index = int(BACKDROP_Z);
      sp->z_relative = false;
      // Each sprite writes this value for its whole layer and the last one wins, so pictures
      // sharing a layer need the same proportions.
      l->repeat_width = tw * s;
    }
  }
}

void ParallaxBackground::set_redwoods_enabled(bool on, bool instant) {
  // A repeated value returns even when instant is asked for, so it neither restarts nor cuts short
  // a fade under way.
  if (on == _redwoods_enabled) return;
  _redwoods_enabled = on;
  _apply_biome_layers(instant);
}

void ParallaxBackground::set_vorble_enabled(bool on, bool instant) {
  if (on == _vorble_enabled) return;
  _vorble_enabled = on;
  _apply_biome_layers(instant);
}

void ParallaxBackground::_apply_biome_layers(bool instant) {
  // Stopped before anything is written; a fade left running would overwrite opacities set
  // instantly or pull against the new targets.
  if (biome_fade_) biome_fade_->kill();
  biome_fade_.reset();
  // Mountains are what remains when neither biome is on. The two flags are independent, so with
  // both on, redwoods and vorble scenery show together.
  const bool mountains = !_redwoods_enabled && !_vorble_enabled;
  const double targets[] = {mountains ? 1.0 : 0.0, _redwoods_enabled ? 1.0 : 0.0, _vorble_enabled ? 1.0 : 0.0};
  for (const char* l : LAYERS)
    for (size_t k = 0; k < std::size(KINDS); ++k) {
      eng::Sprite* sp = sprite(l, KINDS[k]);
      if (!sp) continue;
      if (instant) {
        sp->modulate.a = float(targets[k]);
        continue;
      }
      // Made only when a sprite needs fading, then shared by all of them. Parallel mode lets the
      // kinds cross over together instead of one after the other.
      if (!biome_fade_) {
        biome_fade_ = eng::create_tween(*this);
        biome_fade_->set_parallel(true);
      }
      eng::NodeRef<eng::Sprite> ref = sp->ref_as<eng::Sprite>();
      biome_fade_->to([ref] { return ref ? double(ref.get()->modulate.a) : 0.0; },
                      [ref](double v) {
                        if (ref) ref.get()->modulate.a = float(v);
                      },
                      targets[k], BIOME_FADE_SEC);
    }
}

// Only the colour changes. The opacity is carried over because it belongs to the biome fade, which
// may be running while the sky calls this.
void ParallaxBackground::set_brightness_factor(double a) {
  const float v = float(sky::tint_value(a));  // the world's own tint at this day alpha
  for (const char* l : LAYERS)
    for (const char* kind : KINDS)
      if (eng::Sprite* sp = sprite(l, kind)) sp->modulate = {v, v, v, sp->modulate.a};
}

}  // namespace game
