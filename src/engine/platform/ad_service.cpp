// The stand-in ad service's clock.
#include "engine/platform/ad_service.hpp"

namespace eng {

void StandInAdService::show_rewarded() {
  if (show_left_ >= 0) return;
  if (!loaded_) {
    // Nothing to show: the showing fails at the next poll, as a network's would.
    show_left_ = 0;
    fail_show_ = true;
    return;
  }
  loaded_ = false;
  show_left_ = SHOW_SEC;
}

void StandInAdService::poll(double dt) {
  if (init_pending_) {
    init_pending_ = false;
    fire(events.initialized);
  }
  if (banner_pending_) {
    banner_pending_ = false;
    fire(events.banner_loaded);
  }
  if (load_left_ >= 0) {
    load_left_ -= dt;
    if (load_left_ < 0) {
      loaded_ = true;
      fire(events.rewarded_loaded);
    }
  }
  if (show_left_ >= 0) {
    show_left_ -= dt;
    if (show_left_ < 0) {
      if (fail_show_) {
        fail_show_ = false;
        fire(events.rewarded_failed_to_show);
        return;
      }
      fire(events.reward_earned);
      fire(events.rewarded_dismissed);
    }
  }
}

}  // namespace eng
