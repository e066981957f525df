// The player number label, the saving indicator and the places of the HUD's corner controls.
#include "game/hosting/world_hud.hpp"

#include <cstdio>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"

namespace game {

namespace {
// Places the HUD's corner controls and draws its text and saving sign. The placement functions
// depend on the view size alone, so WorldHud::layout can run again after every resize. The number
// label and the notice draw nothing while their text is empty, and the notice also counts down its
// own time and hides itself.
constexpr int LABEL_PX = 28;
constexpr int NOTICE_PX = 22;
constexpr eng::Vec2 LEAVE_SIZE{120, 40};
constexpr double SAVING_INSET = 56;  // from the right and bottom edges to the indicator's corner
}  // namespace

eng::Rect2 leave_button_rect(eng::Vec2 view) {
  return {{view.x - LEAVE_SIZE.x - HUD_MARGIN, HUD_MARGIN}, LEAVE_SIZE};
}

eng::Rect2 prize_button_rect(eng::Vec2 view) {
  eng::Rect2 r = leave_button_rect(view);
  // Stacked on the leave button's rectangle, so it follows any change there: y = 16 + 40 + 16 =
  // 72.
  r.position.y += r.size.y + HUD_MARGIN;
  return r;
}

// The sign is drawn 40 px square from this point, so the inset of 56 leaves 16 px to both edges; a
// 1280 x 720 view gives (1224, 664).
eng::Vec2 saving_indicator_position(eng::Vec2 view) { return {view.x - SAVING_INSET, view.y - SAVING_INSET}; }

void WorldHud::on_notification(eng::Notification what) {
  if (what == eng::Notification::ViewportResized) layout(ctx().viewport().size().to_vec2());
}

void WorldHud::layout(eng::Vec2 view) {
  // Controls are found by name and type, and an absent one is skipped, so a HUD without a prize
  // button still places the rest.
  if (auto* leave = dynamic_cast<eng::Button*>(find("LeaveButton"))) leave->set_rect(leave_button_rect(view));
  if (auto* prize = dynamic_cast<eng::Button*>(find("PrizeButton"))) prize->set_rect(prize_button_rect(view));
  if (auto* saving = dynamic_cast<SavingIndicator*>(find("SavingIndicator")))
    saving->position = saving_indicator_position(view);
}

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

void SaveNotice::show(std::string text) {
  text_ = std::move(text);
  // A call while a notice is showing replaces its text and restarts the full time; notices do not
  // queue.
  left_sec_ = SHOWN_SEC;
  visible = true;
}

void SaveNotice::update(double dt) {
  if (!visible) return;
  left_sec_ -= dt;
  if (left_sec_ <= 0) visible = false;
}

void SaveNotice::draw(eng::DrawList& d) {
  if (text_.empty()) return;
  const double width = ctx().viewport().size().to_vec2().x;
  // y = 16 + 56 + 16 = 88, below the number label's 44; the view's width centres the line.
  d.text_outlined(ctx().assets().default_font(), {0, HUD_MARGIN + 2 * LABEL_PX + HUD_MARGIN}, text_, NOTICE_PX,
                  eng::Color::rgb8(255, 236, 190), 3, eng::Color::rgb8(60, 20, 20), eng::HAlign::Center, width);
}

void SavingIndicator::draw(eng::DrawList& d) {
  const eng::Color body = eng::Color::rgb8(60, 80, 160), label = eng::Color::rgb8(230, 230, 240);
  d.rect({0, 0, 40, 40}, body);
  d.rect({8, 0, 24, 14}, label);
  d.rect({8, 22, 24, 18}, label);
}

}  // namespace game
