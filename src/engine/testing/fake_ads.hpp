// A scripted ad service for tests: the test says when each pending call ends and how; calls are counted.
#pragma once
#include "engine/platform/ad_service.hpp"

namespace eng::testkit {

class FakeAds final : public AdService {
 public:
  int init_calls = 0, load_calls = 0, show_calls = 0, banner_loads = 0, banner_shows = 0;

  void initialize() override { ++init_calls; }
  void load_rewarded() override { ++load_calls; }
  void show_rewarded() override { ++show_calls; }
  void load_banner() override { ++banner_loads; }
  void show_banner() override { ++banner_shows; }

  void finish_init() { fire(events.initialized); }
  void load_succeeds() { fire(events.rewarded_loaded); }
  void load_fails() { fire(events.rewarded_failed_to_load); }
  void show_fails() { fire(events.rewarded_failed_to_show); }
  // Watched to the end: the reward, then the dismissal.
  void watched() {
    fire(events.reward_earned);
    fire(events.rewarded_dismissed);
  }
  // Closed early: the dismissal alone.
  void dismissed() { fire(events.rewarded_dismissed); }
  void banner_succeeds() { fire(events.banner_loaded); }
  void banner_fails() { fire(events.banner_failed_to_load); }
};

}  // namespace eng::testkit
