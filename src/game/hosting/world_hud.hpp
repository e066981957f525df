// The world screen's HUD pieces the hosting facet drives: the player number label and the saving indicator,
// the HUD layer that places its corner controls, and the screen's layers.
#pragma once
#include <string>

#include "engine/render/entity2d.hpp"
#include "engine/render/screen_layer.hpp"

namespace game {

inline constexpr int HUD_LAYER = 10;
inline constexpr int SKY_LAYER = -10;  // behind the world, which draws on layer 0
inline constexpr double HUD_MARGIN = 16;  // px from the view's edges

// "Player %d" with this machine's player number; empty while the number is 0.
class PlayerNumberLabel final : public eng::Entity2D {
 public:
  PlayerNumberLabel() : eng::Entity2D("PlayerLabel") {}
  int number = 0;
  std::string text() const;
  void draw(eng::DrawList& d) override;
};

// A small floppy-like sign in the corner while the world is being saved.
class SavingIndicator final : public eng::Entity2D {
 public:
  SavingIndicator() : eng::Entity2D("SavingIndicator") { visible = false; }
  void draw(eng::DrawList& d) override;
};

// A short line across the top of the view, shown for a few seconds: what the player must know of their saves.
class SaveNotice final : public eng::Entity2D {
 public:
  static constexpr double SHOWN_SEC = 8.0;
  SaveNotice() : eng::Entity2D("SaveNotice") { visible = false; }
  void show(std::string text);
  const std::string& text() const { return text_; }
  void update(double dt) override;
  void draw(eng::DrawList& d) override;

 private:
  std::string text_;
  double left_sec_ = 0;
};

// Where the corner controls stand in a view of `view` pixels: Leave in the top-right corner, the saving
// indicator in the bottom-right one.
eng::Rect2 leave_button_rect(eng::Vec2 view);
// The phones' prize button, under the leave button.
eng::Rect2 prize_button_rect(eng::Vec2 view);
eng::Vec2 saving_indicator_position(eng::Vec2 view);

// The world screen's HUD layer ("HUD"): it places its corner controls again whenever the view is resized, so
// Leave stays reachable in a shrunken window; the hotbar, the status rows and the panels follow on their own.
class WorldHud final : public eng::ScreenLayer {
 public:
  WorldHud() : eng::ScreenLayer("HUD", HUD_LAYER, false) {}
  void on_notification(eng::Notification what) override;
  void layout(eng::Vec2 view);
};

}  // namespace game
