// The ad placeholder follows the ad service's showing and covers the whole view.
#include "game/items/ad_cover.hpp"

#include "engine/core/context.hpp"
#include "engine/platform/ad_service.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/viewport.hpp"
#include "game/items/panel_common.hpp"

namespace game::items {

AdCover::AdCover() : eng::Widget("AdCover") {
  visible = false;
  mouse_filter = MouseFilter::Stop;
  z_index = 2000;  // above every panel and the death screen
}

void AdCover::update(double) {
  position = {0, 0};
  size = ctx().viewport().size().to_vec2();
  visible = ctx().ads().showing();
}

void AdCover::draw(eng::DrawList& d) {
  d.rect({{0, 0}, size}, rgba(0.03, 0.03, 0.05, 1));
  d.text_outlined(panel_font(ctx()), {0, size.y / 2}, AD_COVER_TEXT, 40, rgba(1, 1, 1, 0.9), 2, rgba(0, 0, 0, 1),
                  eng::HAlign::Center, size.x);
}

}  // namespace game::items
