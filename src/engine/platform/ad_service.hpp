// The platform's rewarded and banner ads. A phone build would put an ad network behind this; this machine has
// none, so the stand-in below shows a placeholder for a few seconds and reports what a watched ad reports.
// Every call ends in exactly one event, delivered on the frame loop's thread: initialise in `initialized`; a
// rewarded load in `rewarded_loaded` or `rewarded_failed_to_load`; a showing in `rewarded_failed_to_show` or in
// `rewarded_dismissed`, preceded by `reward_earned` when the ad was watched to its end; a banner load in
// `banner_loaded` or `banner_failed_to_load`.
#pragma once
#include <functional>

namespace eng {

struct AdServiceEvents {
  std::function<void()> initialized;
  std::function<void()> rewarded_loaded;
  std::function<void()> rewarded_failed_to_load;
  std::function<void()> rewarded_failed_to_show;
  std::function<void()> rewarded_dismissed;
  std::function<void()> reward_earned;
  std::function<void()> banner_loaded;
  std::function<void()> banner_failed_to_load;
};

class AdService {
 public:
  virtual ~AdService() = default;
  virtual void initialize() = 0;
  virtual void load_rewarded() = 0;
  virtual void show_rewarded() = 0;
  virtual void load_banner() = 0;
  virtual void show_banner() = 0;
  // Advances the service's own time; called once per frame.
  virtual void poll(double dt) { (void)dt; }
  // True while an ad covers the screen.
  virtual bool showing() const { return false; }

  AdServiceEvents events;

 protected:
  static void fire(const std::function<void()>& f) {
    if (f) f();
  }
};

// The stand-in: loads take a moment and always succeed; a showing covers the screen for a few seconds and then
// reports the reward and the dismissal. Banners load and are never drawn.
class StandInAdService final : public AdService {
 public:
  static constexpr double LOAD_SEC = 0.5;
  static constexpr double SHOW_SEC = 3.0;

  void initialize() override { init_pending_ = true; }
  void load_rewarded() override {
    if (!loaded_ && load_left_ < 0) load_left_ = LOAD_SEC;
  }
  void show_rewarded() override;
  void load_banner() override { banner_pending_ = true; }
  void show_banner() override {}
  void poll(double dt) override;
  bool showing() const override { return show_left_ >= 0; }

 private:
  bool init_pending_ = false;
  bool banner_pending_ = false;
  bool loaded_ = false;
  bool fail_show_ = false;
  double load_left_ = -1;
  double show_left_ = -1;
};

}  // namespace eng
