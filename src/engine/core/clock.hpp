// Wall and monotonic clocks: a real source for the game, a stepped one for scripted runs, a fake one that tests
// advance by hand.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>

namespace eng {

// The system's wall clock in Unix seconds with their fraction: what the real clock reads, for the few things
// made where no game's clock is at hand (a new box's identity).
double system_unix_seconds();

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual double unix_seconds() const = 0;  // wall clock, Unix seconds
  virtual uint64_t ticks_ms() const = 0;    // monotonic milliseconds since start
  // The context is about to run one fixed step of `step` seconds.
  virtual void fixed_step_starts(double /*step*/) {}
};

class RealClock final : public ClockSource {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  double unix_seconds() const override;
  uint64_t ticks_ms() const override;

 private:
  std::chrono::steady_clock::time_point start_;
};

// The game's own clock for a run on a fixed step: its monotonic time is the sum of the fixed steps the context
// has run, so every timer sees exactly the time the game has stepped, however slowly the machine draws; its wall
// clock stays the system's, which peers share. One context to a clock.
class StepClock final : public ClockSource {
 public:
  double unix_seconds() const override;
  uint64_t ticks_ms() const override { return uint64_t(mono_ * 1000.0 + 0.5); }
  void fixed_step_starts(double step) override { mono_ += step; }

 private:
  double mono_ = 0;
};

// Shared by every instance of a test; each instance may add its own wall offset (see Clock).
class FakeClock final : public ClockSource {
 public:
  explicit FakeClock(double start_unix = 1'700'000'000.0) : unix_(start_unix) {}
  void advance(double sec) { unix_ += sec; mono_ += sec; }
  double unix_seconds() const override { return unix_; }
  uint64_t ticks_ms() const override { return uint64_t(mono_ * 1000.0 + 0.5); }

 private:
  double unix_;
  double mono_ = 0;
};

// The per-instance view of a clock source.
class Clock {
 public:
  explicit Clock(std::shared_ptr<ClockSource> src) : src_(std::move(src)) {}
  double unix_seconds() const { return src_->unix_seconds() + wall_offset; }
  uint64_t ticks_ms() const { return src_->ticks_ms(); }
  double monotonic_sec() const { return double(ticks_ms()) * 0.001; }
  ClockSource& source() { return *src_; }
  double wall_offset = 0;  // seconds added to the wall clock of this instance (clock-skew tests)

 private:
  std::shared_ptr<ClockSource> src_;
};

}  // namespace eng
