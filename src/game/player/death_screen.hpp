// This machine's death screen on the HUD layer: a dark red veil with "YOU DIED", "RESPAWN" and, on phones,
// "RESPAWN WITH INVENTORY" behind a rewarded ad; it asks the host for the respawn.
#pragma once
#include <functional>
#include <string>

#include "engine/scene/node.hpp"

namespace eng {
class Button;
class Label;
class Widget;
}  // namespace eng

namespace game {

class PlayerWorld;

inline constexpr const char* DEATH_FONT = "Shag-Lounge.otf";
inline constexpr const char* DEATH_TITLE = "YOU DIED";
inline constexpr const char* RESPAWN_TEXT = "RESPAWN";
inline constexpr const char* RESPAWN_WITH_INVENTORY_TEXT = "RESPAWN WITH INVENTORY";
inline constexpr const char* LOADING_AD_TEXT = "LOADING AD...";

// What the death screen uses of the ad manager; with no is_reward_ready there is no ad manager.
struct RewardedAdHooks {
  std::function<bool()> is_reward_ready;
  std::function<void()> show_reward_ad;
  std::function<void()> ensure_reward_loaded;
};

// What the death screen uses of a panel it closes (the inventory, the oven, the prize wheel, crafting).
class PanelToggle {
 public:
  virtual ~PanelToggle() = default;
  virtual bool panel_open() const = 0;
  virtual void toggle_visible() = 0;
};

// Desktop means the system's name is "Windows", "Linux" or "macOS".
bool is_desktop_os(const std::string& os_name);

class DeathScreen final : public eng::Node {
 public:
  DeathScreen() : eng::Node("DeathScreen") {}
  void ready() override;
  void on_notification(eng::Notification what) override;  // a resize lays the veil and the box out again

  RewardedAdHooks ads;

  eng::Widget* death_overlay = nullptr;
  eng::Label* title_lbl = nullptr;
  eng::Button* respawn_btn = nullptr;
  eng::Button* watch_ad_btn = nullptr;  // none on desktop systems

  bool shown() const;
  void show_death();
  void hide_death();
  void _on_respawn_pressed();
  void _on_watch_ad_pressed();
  // The ad manager's signals.
  void _on_rewarded_ready();
  void _on_rewarded_failed();
  void _on_rewarded_closed();
  void _on_rewarded_granted();
  bool _ad_ready() const;
  void _set_ad_loading(bool loading);

 private:
  PlayerWorld* world() const;
  void layout();
};

}  // namespace game
