// The host's bound on a joiner's reported movement: the owner decides where its player is, but only as far
// as the player's own movement carries it since its last accepted state. A state beyond that is not taken
// and the owner is put back; positions the host set or approved are taken as they are.
#pragma once
#include <array>
#include <cstdint>

#include "engine/core/types.hpp"

namespace game {

// Owners send their player's state at this interval (each tick's states in one numbered packet).
inline constexpr double PLAYER_REPLICATION_INTERVAL = 1.0 / 30;

// Time added to every interval for jitter in the owner's frames and on the wire.
inline constexpr double MOVE_JITTER_SEC = 0.25;
// How much further than the host's elapsed time the packet numbers may carry a burst that arrives at once
// after a stall, counted over the whole stream so that made-up numbers buy no more than this.
inline constexpr double MOVE_BURST_AHEAD_SEC = 1.0;
// How long an approved position (a spawn, a respawn, a pearl's landing, a teleport) stays a starting point
// for the owner's states, which may still be on their way from before it.
inline constexpr double MOVE_APPROVAL_SEC = 5.0;
// How long a knock-back's or a blast's sideways speed is allowed after the host gave it.
inline constexpr double MOVE_IMPULSE_SEC = 2.5;

enum class MoveVerdict { Take, PutBack, Ignore };

class MoveBound {
 public:
  // A position the host set or approved: states from there fit as well as states from the last accepted.
  void approve(eng::Vec2 pos, double now);
  // A knock-back or a blast the host gave the player: its sideways speed is allowed for a while.
  void allow_impulse(eng::Vec2 impulse, double now);
  // One reported state, arriving at `now` in packet `seq`. `held` is where the host's copy stands: when the
  // host moved it since the last accepted state, that place is approved. `lenient` (the join window) ignores
  // a state beyond the bound instead of putting the owner back. PutBack is answered once; after it states
  // are ignored until one fits again.
  MoveVerdict judge(eng::Vec2 reported, eng::Vec2 held, double now, uint64_t seq, bool lenient = false);
  // Whether the player stood within `reach_px` (along each axis) of `point` at some accepted position it
  // held in the last moments: a request may have been made from where the host saw it a little earlier.
  bool was_within(eng::Vec2 point, double reach_px, double now) const;
  bool holding_back() const { return holding_; }

 private:
  struct Origin {
    eng::Vec2 pos;
    double t = 0;
  };
  bool fits(const Origin& from, eng::Vec2 to, double dt, double now) const;
  double sideways_speed(double now) const;

  bool started_ = false;
  Origin anchor_;
  uint64_t seq_ = 0;
  double ahead_ = 0;      // how far the packet numbers have run ahead of the host's clock
  double apex_y_ = 0;     // the highest point since the player last rose: a fall's speed comes from there
  struct Held {
    eng::Vec2 pos;
    double until = -1;  // when a later accepted state replaced it
  };
  std::array<Held, 16> held_{};
  size_t held_next_ = 0;
  std::array<Origin, 4> approved_{};
  int approved_count_ = 0;
  double impulse_speed_ = 0;
  double impulse_until_ = -1;
  bool holding_ = false;
};

}  // namespace game
