// The ad manager's rules over the platform's ad service.
#include "game/items/ad_manager.hpp"

#include "engine/core/context.hpp"

namespace game::items {

// Turns the ad service's events into flags and signals for two ads, a rewarded one and a banner.
// ready connects the events and starts the service; _on_initialized then opens the gate that
// loading and showing both check, and begins the first two loads. The loading flags keep a second
// request from starting beside a running one, so the load and failure handlers clear them before
// asking again.
AdManager& ad_manager(eng::Context& ctx) { return ctx.singleton<AdManager>(); }

void AdManager::ready() {
  eng::AdServiceEvents& e = ctx().ads().events;
  // The service keeps these closures, so they hold a handle instead of `this`; once the manager is
  // gone, get gives null and the event is dropped.
  auto me = ref_as<AdManager>();
  auto route = [me](void (AdManager::*handler)()) {
    return [me, handler] {
      if (AdManager* live = me.get()) (live->*handler)();
    };
  };
  e.initialized = route(&AdManager::_on_initialized);
  e.rewarded_loaded = route(&AdManager::_on_rewarded_loaded);
  e.rewarded_failed_to_load = route(&AdManager::_on_rewarded_failed_to_load);
  e.rewarded_failed_to_show = route(&AdManager::_on_rewarded_failed_to_show);
  e.rewarded_dismissed = route(&AdManager::_on_rewarded_dismissed);
  e.reward_earned = route(&AdManager::_on_reward_earned);
  e.banner_loaded = route(&AdManager::_on_banner_loaded);
  e.banner_failed_to_load = route(&AdManager::_on_banner_failed_to_load);
  // Started last, so an event raised during the call already finds its handler.
  ctx().ads().initialize();
}

void AdManager::show_reward_ad() {
  if (rewarded_loaded && is_initialized) ctx().ads().show_rewarded();
}

void AdManager::_ensure_reward_loaded() {
  if (!is_initialized || rewarded_loaded || loading) return;
  loading = true;
  ctx().ads().load_rewarded();
}

void AdManager::manual_load() {
  // A fresh count brings back the automatic retries after they gave up. `loading` is left alone,
  // so a load already running is not doubled.
  fail_count = 0;
  rewarded_loaded = false;
  _ensure_reward_loaded();
}

void AdManager::show_banner_ad() {
  if (banner_loaded && is_initialized) {
    ctx().ads().show_banner();
    return;
  }
  banner_show_requested = true;
  banner_retry_attempts = 0;
  _try_load_banner_again();
}

void AdManager::_ensure_banner_loaded() {
  if (!is_initialized || banner_loaded || loading_banner) return;
  loading_banner = true;
  ctx().ads().load_banner();
}

void AdManager::_try_load_banner_again() {
  // The show request stays set here, so the load that _on_initialized starts will show the banner
  // when it arrives.
  if (!is_initialized) return;
  // Three attempts are made; when the third fails the count is 3 and the request is dropped.
  if (banner_retry_attempts >= BANNER_MAX_RETRIES) {
    banner_show_requested = false;
    return;
  }
  ++banner_retry_attempts;
  banner_loaded = false;
  loading_banner = false;
  _ensure_banner_loaded();
}

void AdManager::_on_initialized() {
  is_initialized = true;
  _ensure_reward_loaded();
  _ensure_banner_loaded();
}

void AdManager::_on_rewarded_loaded() {
  rewarded_loaded = true;
  loading = false;
  rewarded_ready.emit();
}

void AdManager::_on_rewarded_failed_to_load() {
  rewarded_loaded = false;
  loading = false;
  ++fail_count;
  rewarded_failed.emit();
  // The first and second failure reload at once, the third stops until manual_load. Failures to
  // show count towards the same limit.
  if (fail_count < FAIL_THRESHOLD) _ensure_reward_loaded();
}

void AdManager::_on_rewarded_failed_to_show() {
  rewarded_loaded = false;
  loading = false;
  ++fail_count;
  rewarded_closed.emit();
  if (fail_count < FAIL_THRESHOLD) _ensure_reward_loaded();
}

void AdManager::_on_rewarded_dismissed() {
  rewarded_loaded = false;
  loading = false;
  rewarded_closed.emit();
  fail_count = 0;
  _ensure_reward_loaded();
}

// The reward hangs on this event alone; closing the ad grants nothing.
void AdManager::_on_reward_earned() { rewarded_granted.emit(); }

void AdManager::_on_banner_loaded() {
  banner_loaded = true;
  loading_banner = false;
  if (banner_show_requested && is_initialized) ctx().ads().show_banner();
  banner_show_requested = false;
  banner_retry_attempts = 0;
}

void AdManager::_on_banner_failed_to_load() {
  banner_loaded = false;
  loading_banner = false;
  if (banner_show_requested) _try_load_banner_again();
}

}  // namespace game::items
