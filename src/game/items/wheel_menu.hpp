// The prize wheel of phones: a watched rewarded ad buys five spins; a flick spins the wheel for 7.5 s and the
// slice under the ticker wins nothing, health, hunger, a stack of a random item or of lucky blocks, for this
// machine's player alone. Another ad gives the last prize again.
#pragma once
#include <string>
#include <vector>

#include "engine/core/rng.hpp"
#include "engine/render/animated_sprite.hpp"
#include "engine/ui/widget.hpp"
#include "game/player/death_screen.hpp"

namespace game::items {

class AdManager;

// The slice labels' font file and size; when the file is not packaged, an installed system family stands in.
inline constexpr const char* WHEEL_LABEL_FONT = "Helvetica-Neue-LT-Com-55-Roman.ttf";
inline constexpr int WHEEL_LABEL_SIZE = 16;

inline constexpr const char* PRIZE_NOTHING = "Nothing";
inline constexpr const char* PRIZE_HEALTH = "Add Health";
inline constexpr const char* PRIZE_HUNGER = "Add Hunger";
inline constexpr const char* PRIZE_LOOT = "Random Loot";
inline constexpr const char* PRIZE_LUCKY = "Lucky Blocks";

// One piece of a win's confetti, in the panel's pixels.
struct ConfettiPiece {
  eng::Vec2 position, velocity, size;
  double angle = 0, spin = 0, life = 0;
  eng::Color color;
};

class WheelMenu final : public eng::Widget, public PanelToggle {
 public:
  static constexpr int SPINS_PER_AD = 5;
  static constexpr int AD_FAIL_THRESHOLD = 3;
  static constexpr double DRAG_SPIN_THRESHOLD = 12.0;
  static constexpr size_t MAX_SAMPLES = 5;
  static constexpr double SPIN_TIME = 7.5;
  static constexpr double START_VEL_MIN = 23.0, START_VEL_MAX = 29.0;
  // The ticker slows over the last quarter of a spin, down to a fifth of its speed.
  static constexpr double TICKER_SLOW_END = SPIN_TIME - 1.875, TICKER_MIN_SPEED = 0.2;
  static constexpr int CONFETTI_COUNT = 40;
  static constexpr double CONFETTI_MIN_SPEED = 220, CONFETTI_MAX_SPEED = 560;
  static constexpr double CONFETTI_MAX_SPIN = 9;
  static constexpr eng::Vec2 CONFETTI_MIN_SIZE{4, 7}, CONFETTI_MAX_SIZE{9, 14};
  static constexpr double CONFETTI_LIFETIME = 1.25;
  static constexpr double CONFETTI_GRAVITY = 980;
  static constexpr double CONFETTI_DRAG = 0.98;

  WheelMenu();
  void enter_tree() override;
  void update(double dt) override;
  void on_input(eng::InputEvent& ev) override;
  void gui_input(eng::InputEvent& ev) override;
  void draw(eng::DrawList& d) override;

  // PanelToggle
  bool panel_open() const override { return visible; }
  void toggle_visible() override;
  bool is_open() const { return visible; }
  void _on_prize_btn_pressed() { toggle_visible(); }

  // The ad manager's signals.
  void _on_rewarded_ready();
  void _on_rewarded_failed();
  void _on_rewarded_closed();
  void _on_rewarded_granted();
  void _on_watch_ad_pressed();
  void _on_repeat_pressed();

  void _begin_spin();
  // The slice under the ticker for a rotation; the prize applied; the bundle counted down.
  int _index_at_rotation(double rotation) const;
  void _select_and_award();
  void _apply_reward(const std::string& prize);
  int _random_item_id();
  // The items to the hotbar, then the inventory; what neither takes is dropped at the player. Returns how
  // many reached the slots.
  int _give_like_pickup(int64_t item_id, int amount);
  std::string main_button_text();
  // A win's celebration: the confetti sound and a burst from the panel's centre.
  void _celebrate_confetti();
  void _step_confetti(double dt);
  void _draw_confetti_on(eng::DrawList& d) const;

  // Settings.
  int random_loot_min = 1, random_loot_max = 20;
  int64_t lucky_block_item_id = 70;
  int lucky_blocks_min = 1, lucky_blocks_max = 20;
  bool test_mode_no_ads = false;

  std::vector<std::string> entries;
  int spins_left = 0;
  bool drag_unlocked = false;
  bool spinning = false;
  double time_elapsed = 0, angular_velocity = 0, final_rotation = 0, rotation = 0;
  bool dragging = false;
  double last_mouse_angle = 0;
  std::vector<double> velocity_samples;
  std::string last_winner;
  bool repeat_btn_visible = false;
  std::string _ad_mode;
  bool _pending_confetti = false;
  int ad_fail_count = 0;
  double radius = 140;
  int celebrations = 0;  // confetti bursts started
  std::vector<ConfettiPiece> confetti;
  // The pointer above the wheel: "default" stands still, "spin" flaps against the slices; made at start.
  eng::AnimatedSprite* ticker = nullptr;
  std::string last_notice;
  eng::Rng rng;
  eng::Rng confetti_rng;  // apart from the prizes' draws, so that drawing never changes a prize

  // The slice labels' font: the packaged one, else the first installed system family, else the default.
  std::shared_ptr<eng::Font> label_font();
  eng::Rect2 _panel_rect() const;
  eng::Rect2 _main_button_rect() const;
  eng::Rect2 _repeat_button_rect() const;
  eng::Rect2 _close_rect() const;
  eng::Vec2 _center() const;

 private:
  AdManager* ads() const;
  bool desktop() const;
  void _notify(const std::string& text);
  void _play_ticker(const char* animation);
  void _end_flick(double dt_last);
  double last_dt_ = 1.0 / 60;
};

}  // namespace game::items
