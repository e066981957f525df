// The player number label and the saving indicator.
#include "game/hosting/world_hud.hpp"

#include <cstdio>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/draw_list.hpp"

namespace game {

namespace {
constexpr int LABEL_PX = 28;
}  // namespace

std::string PlayerNumberLabel::text() const {
  if (number <= 0) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "Player %d", number);
  return buf;
}

void PlayerNumberLabel::draw(eng::DrawList& d) {
  const std::string t = text();
  if (t.empty()) return;
  d.text_outlined(ctx().assets().default_font(), {HUD_MARGIN, HUD_MARGIN + LABEL_PX}, t, LABEL_PX,
                  eng::Color::rgb8(255, 250, 235), 3, eng::Color::rgb8(30, 25, 60));
}

void SavingIndicator::draw(eng::DrawList& d) {
  const eng::Color body = eng::Color::rgb8(60, 80, 160), label = eng::Color::rgb8(230, 230, 240);
  d.rect({0, 0, 40, 40}, body);
  d.rect({8, 0, 24, 14}, label);
  d.rect({8, 22, 24, 18}, label);
}

}  // namespace game
