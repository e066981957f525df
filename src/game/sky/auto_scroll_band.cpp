// The auto-scrolling band's layout over the view and its own sideways scroll.
#include "game/sky/auto_scroll_band.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"
#include "game/sky/parallax_background.hpp"

namespace game {

namespace {
// Sizes are raised to whole pixels; a product that lands a hair above a whole number is that number.
double whole_pixels_up(double v) { return std::ceil(v - 1e-9); }
}  // namespace

// A null path falls back to FAR_MOUNTAIN_TEX. Only the pointer is kept and ready() reads it later,
// so the caller's string must still exist then.
AutoScrollBand::AutoScrollBand(const char* texture_path)
    : eng::ParallaxLayer("parallax"), texture_path_(texture_path ? texture_path : FAR_MOUNTAIN_TEX) {
  snap_to_pixels = true;
  make_child<eng::Sprite>("Mountain");
}

eng::Sprite* AutoScrollBand::mountain() const { return dynamic_cast<eng::Sprite*>(find("Mountain")); }

void AutoScrollBand::ready() {
  on_fixed_layer_ = eng::on_screen_fixed_layer(*this);
  if (eng::Sprite* sp = mountain()) {
    // A picture put on the sprite before ready() stays; the path is only loaded when there is
    // none.
    if (!sp->texture) sp->texture = ctx().assets().texture(texture_path_);
    sp->centered = false;  // anchored at its top-left corner
  }
  _layout_band();
  ctx().viewport().size_changed.connect([this] { _layout_band(); }, lifetime());
}

eng::Vec2 AutoScrollBand::view_zoom() const {
  // The camera's zoom is left out on a fixed screen layer, so the band is sized from the view
  // alone.
  if (on_fixed_layer_) return {1, 1};
  eng::Camera* cam = const_cast<AutoScrollBand*>(this)->ctx().viewport().current_camera();
  return cam ? cam->zoom : eng::Vec2{1, 1};
}

void AutoScrollBand::update(double dt) {
  scroll_offset += auto_speed * motion_scale * dt;
  const eng::Vec2 view = ctx().viewport().size().to_vec2();
  const eng::Vec2 zoom = view_zoom();
  // Catches zoom changes, which the size_changed connection does not cover. A new bleed_px or
  // bottom_offset_px does not trigger this; call _layout_band() after changing one.
  if (view != last_view_ || zoom != last_zoom_) {
    _layout_band();
    last_view_ = view;
    last_zoom_ = zoom;
  }
}

void AutoScrollBand::_layout_band() {
  eng::Sprite* sp = mountain();
  if (!sp || !sp->texture || sp->texture->width() <= 0 || sp->texture->height() <= 0) return;
  const double tw = sp->texture->width(), th = sp->texture->height();
  const eng::Vec2 view = ctx().viewport().size().to_vec2();
  const eng::Vec2 zoom = view_zoom();
  const eng::Vec2 covered{view.x * zoom.x, view.y * zoom.y};
  const double target_w = whole_pixels_up(covered.x + 2 * bleed_px);
  const double target_h = whole_pixels_up(covered.y + 2 * bleed_px);
  // The larger ratio fills both directions without distorting the picture. With 1920x1080 covered,
  // a bleed of 2 and a 962x271 picture, the targets are 1924x1084, the ratios 2 and 4, and the
  // scale 4.
  double s = std::max(target_w / tw, target_h / th);
  // Written as a negation so that NaN is caught along with zero and negative scales.
  if (!(s > 0)) s = 1;
  sp->scale = {s, s};
  const double drawn_w = whole_pixels_up(tw * s), drawn_h = whole_pixels_up(th * s);
  // Continuing those numbers, drawn_h is 1084 and y is -2 + (1080 - 1084) + 200 = 194, so the
  // picture's bottom edge lies at 1278, 198 past the covered height.
  sp->position = {-bleed_px, -bleed_px + (covered.y - drawn_h) + bottom_offset_px};
  repeat_width = drawn_w;
}

}  // namespace game
