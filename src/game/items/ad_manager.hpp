// The run's ad manager: starts the platform's ad service, keeps one rewarded ad loaded, reloads it after every
// showing, retries failed loads up to a limit, shows the ad when asked and tells the screens what happened.
// It also loads a banner once the service is ready; nothing shows it.
#pragma once
#include "engine/core/signal.hpp"
#include "engine/scene/node.hpp"

namespace game::items {

class AdManager final : public eng::Node {
 public:
  static constexpr int FAIL_THRESHOLD = 3;
  static constexpr int BANNER_MAX_RETRIES = 3;

  AdManager() : eng::Node("AdManager") {}
  void ready() override;

  bool is_initialized = false;
  bool rewarded_loaded = false;
  bool loading = false;
  int fail_count = 0;  // failures to load or to show since the last dismissal or manual load
  bool banner_loaded = false;
  bool loading_banner = false;
  bool banner_show_requested = false;
  int banner_retry_attempts = 0;

  eng::Signal<> rewarded_ready;
  eng::Signal<> rewarded_failed;
  eng::Signal<> rewarded_closed;  // dismissed, or failed to show
  eng::Signal<> rewarded_granted;

  bool is_reward_ready() const { return rewarded_loaded; }
  void show_reward_ad();
  void _ensure_reward_loaded();
  void manual_load();
  void show_banner_ad();
  void _ensure_banner_loaded();
  void _try_load_banner_again();

  // The service's events.
  void _on_initialized();
  void _on_rewarded_loaded();
  void _on_rewarded_failed_to_load();
  void _on_rewarded_failed_to_show();
  void _on_rewarded_dismissed();
  void _on_reward_earned();
  void _on_banner_loaded();
  void _on_banner_failed_to_load();
};

// The run's one ad manager, started on first use.
AdManager& ad_manager(eng::Context& ctx);

}  // namespace game::items
