// The player's animation: the owner's state machine choosing idle, walk and run with their transitions, jump,
// fall and hurt; the end-of-animation handler every copy runs; offsets per animation and the jump stretch.
#include <cmath>
#include <string>
#include <utility>

#include "engine/scene/tween.hpp"
#include "game/player/player.hpp"

namespace game {

namespace {

template <class Fn, class... Args>
void call(const Fn& fn, Args&&... args) {
  if (fn) fn(std::forward<Args>(args)...);
}

struct LoopOf {
  AnimState state;
  std::string_view loop;
};
constexpr LoopOf GROUND_LOOPS[] = {
    {AnimState::IDLE, "default"},
    {AnimState::WALK, "walk"},
    {AnimState::RUN, "run"},
};

std::string_view loop_of(AnimState s) {
  for (const LoopOf& l : GROUND_LOOPS)
    if (l.state == s) return l.loop;
  return "default";
}

AnimState state_of_loop(std::string_view loop) {
  for (const LoopOf& l : GROUND_LOOPS)
    if (l.loop == loop) return l.state;
  return AnimState::IDLE;
}

// The transition from one ground state to another: which one-shot, which way, and the loop after it.
struct Transition {
  AnimState from, to;
  std::string_view anim;
  bool backwards;
  std::string_view next_loop;
};
constexpr Transition TRANSITIONS[] = {
    {AnimState::IDLE, AnimState::WALK, "towalk", false, "walk"},
    {AnimState::IDLE, AnimState::RUN, "towalk", false, "walk"},
    {AnimState::WALK, AnimState::IDLE, "towalk", true, "default"},
    {AnimState::WALK, AnimState::RUN, "torun", false, "run"},
    {AnimState::RUN, AnimState::WALK, "torun", true, "walk"},
    {AnimState::RUN, AnimState::IDLE, "torun", true, "walk"},
};

}  // namespace

void Player::play_anim(std::string_view anim) {
  if (!sprite) return;
  sprite->play(anim);
  _apply_anim_offset();
}

void Player::_apply_anim_offset() {
  if (sprite) _apply_anim_offset(sprite->animation());
}

void Player::_apply_anim_offset(std::string_view anim_name) {
  if (!sprite) return;
  sprite->position.x = _offsets->of(anim_name) * (sprite->flip_h ? -1.0 : 1.0);
}

void Player::_ensure_anim(std::string_view name) {
  if (sprite && sprite->animation() != name) play_anim(name);
}

void Player::_play_if_alive(std::string_view name) {
  if (is_dead() && name != "dead") return;
  play_anim(name);
}

void Player::_update_animation_state(bool running) {
  if (!sprite || is_dead()) return;
  const bool on_floor = is_on_floor();
  if (on_floor && !is_hurt() && _state == AnimState::HURT) _state = AnimState::IDLE;

  if (is_eating()) {
    sprite->speed_scale = 1;
    call(hooks.stop_falling_sound, *this);
    return;
  }

  // A hurt that carries on in the air after leaving the water shows the ordinary airborne animation.
  const bool hurt_rides_air = _suspend_hurt_airborne && !on_floor;
  if (is_hurt() && !hurt_rides_air) {
    if (_in_water || _submerged_frac >= WATER_ENTER_THRESHOLD)
      _ensure_anim(_hurt_time_left > 0 ? "hurt" : "fall");
    else if (!on_floor)
      _ensure_anim("hurt");
    // On the floor the landing ends the hurt and shows "default" itself.
    call(hooks.stop_falling_sound, *this);
    return;
  }

  if (_in_water && _submerged_frac >= SWIM_THRESHOLD) {
    _cancel_transition_if_any();
    _ensure_anim("fall");
    call(hooks.stop_falling_sound, *this);
    _state = AnimState::FALL;
    return;
  }

  if (!on_floor) {
    _cancel_transition_if_any();
    if (_awaiting_jump_finish) {
      _ensure_anim("jump");
      call(hooks.stop_falling_sound, *this);
      _state = AnimState::JUMP;
    } else {
      _ensure_anim("fall");
      call(hooks.start_falling_sound, *this);
      _state = AnimState::FALL;
    }
    return;
  }

  if (_transitioning) return;  // its end plays the loop that follows
  // A transition cut short by a forced animation left no ground state; the loop now showing stands for one.
  if (_state == AnimState::TRANSITION) _state = state_of_loop(sprite->animation());

  const AnimState wanted = std::fabs(velocity.x) > ANIM_MOVE_MIN_SPEED
                               ? (running ? AnimState::RUN : AnimState::WALK)
                               : AnimState::IDLE;
  if (wanted == _state) {
    _ensure_anim(loop_of(wanted));
    return;
  }
  if (_state == AnimState::JUMP || _state == AnimState::FALL) {
    play_anim(loop_of(wanted));
    _state = wanted;
    return;
  }
  for (const Transition& t : TRANSITIONS)
    if (t.from == _state && t.to == wanted) return _play_transition(t.anim, t.backwards, t.next_loop);
}

void Player::_play_transition(std::string_view name, bool backwards, std::string_view next_loop) {
  _transitioning = true;
  _state = AnimState::TRANSITION;
  _queued_loop = std::string(next_loop);
  _apply_anim_offset(name);
  if (sprite) sprite->play(name, backwards);
}

void Player::_on_anim_finished() {
  if (is_dead() || !sprite) return;
  if (_transitioning) {
    call(hooks.stop_falling_sound, *this);
    const std::string loop = _queued_loop.empty() ? std::string("default") : _queued_loop;
    play_anim(loop);
    _transitioning = false;
    _state = state_of_loop(loop);
    _queued_loop.clear();
    return;
  }
  const std::string& ended = sprite->animation();
  if (ended == "eat") {
    // Only a meal in progress completes; a copy's own "eat" ending has nothing to hand over.
    if (is_eating()) call(hooks.finish_eat, *this);
    return;
  }
  if (ended == "jump") {
    _awaiting_jump_finish = false;
    if (!is_on_floor()) {
      play_anim("fall");
      _state = AnimState::FALL;
      call(hooks.start_falling_sound, *this);
    }
  }
}

void Player::_cancel_transition_if_any() {
  if (!_transitioning) return;
  _transitioning = false;
  _queued_loop.clear();
}

void Player::_do_jump_stretch() {
  if (!sprite) return;
  if (_jump_squash_tween) _jump_squash_tween->kill();
  _jump_squash_tween.reset();
  sprite->scale = {_sprite_base_scale.x * JUMP_STRETCH.x, _sprite_base_scale.y * JUMP_STRETCH.y};
  if (!is_inside_tree()) return;
  eng::AnimatedSprite* s = sprite;
  _jump_squash_tween = eng::create_tween(*this);
  _jump_squash_tween->to_vec([s] { return s->scale; }, [s](eng::Vec2 v) { s->scale = v; }, _sprite_base_scale,
                             JUMP_STRETCH_SEC, eng::Trans::Sine, eng::Ease::Out);
}

}  // namespace game
