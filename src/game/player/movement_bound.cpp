// How far a player's own movement can carry it in a given time, as the host judges a reported state.
#include "game/player/movement_bound.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_queries.hpp"
#include "game/player/player.hpp"
#include "game/player/player_water.hpp"
#include "game/player/vitals.hpp"
#include "game/world_model/tiles.hpp"

namespace game {

namespace {

// Running, with room for the turn boost and the apex bonus of the air steps.
constexpr double SIDEWAYS_PX_S = Player::RUN_SPEED * 1.25;
// The fastest rise: a jump (again and again where infinite jumping is on), the pop out of the water, the
// bounce of a hurt.
constexpr double RISE_PX_S =
    1.15 * std::max({-Player::JUMP_VELOCITY, -WATER_EXIT_BOOST_VY, -HURT_BOUNCE_VELOCITY, WATER_ASCEND_SPEED});
// A fall starts at most this fast (the capped fall of a jump, a sink) and then gains what gravity gives it
// from the highest point since the player last rose; ordinary air steps have no cap of their own. The
// strongest pull a player falls under (the descent factor of a jump's fall) is taken for every world.
constexpr double FALL_START_PX_S = Player::MAX_FALL_SPEED;
constexpr double FALL_PULL_PX_S2 = Player::DOWN_GRAVITY_MULT * eng::DEFAULT_GRAVITY_PX_S2;
// Rounding, the body's step-up and floor snap, a frame either side.
constexpr double MARGIN_PX = 1.5 * world_model::CELL_SIZE_PX;
// A reported state the host's copy already stands on: nothing moved it.
constexpr double SAME_PLACE_PX = 0.5;

}  // namespace

void MoveBound::approve(eng::Vec2 pos, double now) {
  if (approved_count_ == int(approved_.size())) {
    std::move(approved_.begin() + 1, approved_.end(), approved_.begin());
    --approved_count_;
  }
  approved_[size_t(approved_count_++)] = {pos, now};
}

void MoveBound::allow_impulse(eng::Vec2 impulse, double now) {
  if (!std::isfinite(impulse.x)) return;
  impulse_speed_ = now < impulse_until_ ? std::max(impulse_speed_, std::fabs(impulse.x)) : std::fabs(impulse.x);
  impulse_until_ = now + MOVE_IMPULSE_SEC;
}

double MoveBound::sideways_speed(double now) const {
  return SIDEWAYS_PX_S + (now < impulse_until_ ? impulse_speed_ : 0.0);
}

bool MoveBound::fits(const Origin& from, eng::Vec2 to, double dt, double now) const {
  const double t = std::max(0.0, dt) + MOVE_JITTER_SEC;
  const eng::Vec2 d = to - from.pos;
  if (std::fabs(d.x) > sideways_speed(now) * t + MARGIN_PX) return false;
  if (d.y < 0) return -d.y <= RISE_PX_S * t + MARGIN_PX;
  const double drop = std::max(0.0, to.y - std::min(apex_y_, from.pos.y));
  const double fall_speed = std::sqrt(FALL_START_PX_S * FALL_START_PX_S + 2 * FALL_PULL_PX_S2 * drop);
  return d.y <= fall_speed * t + MARGIN_PX;
}

MoveVerdict MoveBound::judge(eng::Vec2 reported, eng::Vec2 held, double now, uint64_t seq, bool lenient) {
  if (!started_) {
    started_ = true;
    anchor_ = {held, now};
    apex_y_ = held.y;
    seq_ = seq;
  }
  if ((held - anchor_.pos).length() > SAME_PLACE_PX) {
    // The host moved its copy (a spawn, a teleport, a pearl's landing): that place is approved, and the
    // states sent before the owner heard of it still fit from where they started.
    approve(anchor_.pos, anchor_.t);
    approve(held, now);
    anchor_ = {held, now};
    apex_y_ = held.y;
  }
  while (approved_count_ > 0 && now - approved_[0].t > MOVE_APPROVAL_SEC) {
    std::move(approved_.begin() + 1, approved_.end(), approved_.begin());
    --approved_count_;
  }
  const double host_dt = now - anchor_.t;
  // Packet numbers count the owner's ticks that sent a state: a burst after a stall carries more time than
  // the host saw pass, but never more, over the stream, than a little ahead of the host's clock.
  const double seq_dt = seq > seq_ ? double(seq - seq_) * PLAYER_REPLICATION_INTERVAL : 0.0;
  const double credited = std::min(seq_dt, host_dt + std::max(0.0, MOVE_BURST_AHEAD_SEC - ahead_));
  const double dt = std::max(host_dt, credited);
  bool ok = fits(anchor_, reported, dt, now);
  for (int i = 0; !ok && i < approved_count_; ++i) {
    const Origin from = approved_[size_t(i)];
    if (!fits(from, reported, now - from.t, now)) continue;
    ok = true;
    // The owner has come from an approved place: the ones approved before it are past.
    std::move(approved_.begin() + i, approved_.begin() + approved_count_, approved_.begin());
    approved_count_ -= i;
    apex_y_ = std::min(from.pos.y, reported.y);
  }
  if (!ok) {
    if (lenient) return MoveVerdict::Ignore;
    // While held back the bound does not grow with time, so waiting out the put-back gains nothing.
    anchor_.t = now;
    seq_ = std::max(seq_, seq);
    if (holding_) return MoveVerdict::Ignore;
    holding_ = true;
    return MoveVerdict::PutBack;
  }
  ahead_ = std::max(0.0, ahead_ + credited - host_dt);
  held_[held_next_] = {anchor_.pos, now};
  held_next_ = (held_next_ + 1) % held_.size();
  // Rising or level, the highest point is here; falling, it stays where the fall began.
  if (reported.y <= anchor_.pos.y + SAME_PLACE_PX) apex_y_ = reported.y;
  anchor_ = {reported, now};
  seq_ = std::max(seq_, seq);
  holding_ = false;
  return MoveVerdict::Take;
}

bool MoveBound::was_within(eng::Vec2 point, double reach_px, double now) const {
  for (const Held& h : held_) {
    if (h.until < 0 || now - h.until > MOVE_JITTER_SEC) continue;
    const eng::Vec2 d = point - h.pos;
    if (std::fabs(d.x) <= reach_px && std::fabs(d.y) <= reach_px) return true;
  }
  return false;
}

}  // namespace game
