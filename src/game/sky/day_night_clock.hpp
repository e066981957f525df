// What the world tells the object in role "daynight" about the day clock; the sky implements it.
#pragma once

namespace game {

class DayNightClock {
 public:
  virtual ~DayNightClock() = default;
  virtual void set_cycle_length(double seconds) = 0;
  virtual void set_cycle_epoch_from_server(double epoch, double server_now) = 0;
};

}  // namespace game
