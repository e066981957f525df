// The prize wheel's state, its spins and prizes, and its drawing.
#include "game/items/wheel_menu.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "game/items/ad_manager.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/panel_common.hpp"
#include "game/items/panel_sounds.hpp"
#include "game/items/wheel_label.hpp"
#include "game/player/damage.hpp"
#include "game/player/player.hpp"
#include "game/player/vitals_world.hpp"
#include "game/world_model/items.hpp"

namespace game::items {

namespace {
// Runs the prize wheel as a small state machine: an ad's reward unlocks dragging, a fast enough
// flick starts a spin, update() turns the wheel until its time is up, and the slice then under the
// pointer is paid out. spins_left and drag_unlocked say whether the wheel may be dragged, spinning
// blocks the buttons and dragging meanwhile, and _ad_mode tells the ad callbacks whether a reward
// pays for spins or repeats last_winner. Angles are radians from the right, growing clockwise as
// screen y points down, and drawing, dragging and picking the prize share the one rotation.
// Closing the panel drops the running spin and the unlocked spins.
constexpr double PI = 3.14159265358979323846;
constexpr double TAU = 2 * PI;
constexpr double TICKER_FLAP = 0.35;  // radians either way
constexpr double TICKER_FLAPS_PER_SEC = 12;
constexpr int TICKER_SPIN_FRAMES = 4;  // straight, one way, straight, the other way
constexpr int TICKER_PX = 40;
// Where the pointer's pivot, on the wheel's rim, lies in its picture; the tip reaches 4 px past it.
constexpr eng::Vec2 TICKER_PIVOT{20, 26};
// Brings an angle into one turn from 0 up. fmod keeps the sign of its input, so -90 degrees stays
// -90 and needs the added turn to become 270.
double wrap(double a) {
  a = std::fmod(a, TAU);
  return a < 0 ? a + TAU : a;
}

// The pointer turned by `tilt` about its pivot: a white triangle with a dark rim, pointing down.
std::shared_ptr<eng::Texture> ticker_frame(double tilt) {
  // Relative to the pivot, with y down: the tip is 4 px below it and the base 18 px above. Tilted
  // by 0.35 the corners span about 4 to 36 px of the 40 px picture, so a larger flap or triangle
  // needs a larger TICKER_PX.
  const eng::Vec2 corners[3] = {{-10, -18}, {10, -18}, {0, 4}};
  eng::Vec2 p[3];
  for (int i = 0; i < 3; ++i) {
    const eng::Vec2 v = corners[i];
    p[i] = TICKER_PIVOT + eng::Vec2{v.x * std::cos(tilt) - v.y * std::sin(tilt), v.x * std::sin(tilt) + v.y * std::cos(tilt)};
  }
  // Signed distances to the three edges, positive inside for either winding.
  auto cross = [](eng::Vec2 u, eng::Vec2 v) { return u.x * v.y - u.y * v.x; };
  auto inside_by = [&](eng::Vec2 q) {
    double least = 1e9;
    // The sign of the triangle's area makes inside positive whichever way the corners run.
    const double winding = cross(p[1] - p[0], p[2] - p[0]) < 0 ? -1 : 1;
    for (int i = 0; i < 3; ++i) {
      const eng::Vec2 a = p[i], b = p[(i + 1) % 3];
      // The cross product divided by the edge's length is the distance in pixels; the smallest of
      // the three tells how deep the point lies inside.
      least = std::min(least, cross(b - a, q - a) / (b - a).length() * winding);
    }
    return least;
  };
  eng::Image img(TICKER_PX, TICKER_PX);
  for (int y = 0; y < TICKER_PX; ++y)
    for (int x = 0; x < TICKER_PX; ++x) {
      // Sampled at the pixel's middle: 1.5 px or more inside is white, the band up to the edge is
      // dark, and pixels outside are not written.
      const double d = inside_by({x + 0.5, y + 0.5});
      if (d >= 1.5) img.set(x, y, {1, 1, 1, 1});
      else if (d >= 0) img.set(x, y, {0.1f, 0.1f, 0.1f, 1});
    }
  return std::make_shared<eng::Texture>(std::move(img));
}

std::shared_ptr<eng::AnimationSet> ticker_animations() {
  auto set = std::make_shared<eng::AnimationSet>();
  set->add("default", {{ticker_frame(0)}, 1, true});
  eng::Animation spin;
  // Quarter steps of a sine give tilts of 0, 0.35, 0 and -0.35. The 4 frames at 48 per second make
  // 12 full flaps a second.
  for (int i = 0; i < TICKER_SPIN_FRAMES; ++i)
    spin.frames.push_back(ticker_frame(TICKER_FLAP * std::sin(TAU * i / TICKER_SPIN_FRAMES)));
  spin.fps = TICKER_SPIN_FRAMES * TICKER_FLAPS_PER_SEC;
  set->add("spin", std::move(spin));
  return set;
}
}  // namespace

WheelMenu::WheelMenu() : eng::Widget("WheelMenu") {
  visible = false;
  focusable = true;
  ticker = make_child<eng::AnimatedSprite>("Ticker", ticker_animations());
  ticker->centered = false;
  // With centering off, the picture is shifted back by its pivot, so placing the sprite on the rim
  // puts the pivot there.
  ticker->offset = eng::Vec2{0, 0} - TICKER_PIVOT;  // the pivot sits on the sprite's position
  ticker->visible = false;
}

// Null outside the tree, where there is no context to ask; callers check for it.
AdManager* WheelMenu::ads() const { return is_inside_tree() ? &ad_manager(const_cast<WheelMenu*>(this)->ctx()) : nullptr; }
bool WheelMenu::desktop() const { return is_desktop_os(const_cast<WheelMenu*>(this)->ctx().platform().os_name); }

void WheelMenu::enter_tree() {
  join_role("wheel_menu");
  eng::Input& input = ctx().input();
  // A binding that exists already is kept.
  if (!input.has_action("toggle_wheel")) input.bind("toggle_wheel", eng::InputBinding::key(eng::keys::V));
  set_update_enabled(true);
  rng.randomize(ctx());
  // Seeded from rng, so rng has to be randomized first.
  confetti_rng.randomize(rng);
  // Entries set beforehand are kept. Otherwise each of the 6 to 18 slices draws its prize
  // independently, so a prize can fill several slices or be absent altogether.
  if (entries.empty()) {
    static const char* PRIZES[] = {PRIZE_NOTHING, PRIZE_HEALTH, PRIZE_HUNGER, PRIZE_LOOT, PRIZE_LUCKY};
    const int n = int(rng.randi_range(6, 18));
    for (int i = 0; i < n; ++i) entries.emplace_back(PRIZES[rng.randi_range(0, 4)]);
    // A Fisher-Yates shuffle from the end: each place swaps with itself or an earlier one.
    for (size_t i = entries.size(); i > 1; --i) std::swap(entries[i - 1], entries[size_t(rng.randi_range(0, int64_t(i - 1)))]);
  }
  AdManager& am = ad_manager(ctx());
  // The handlers hold a reference that they test at each signal, rather than a bare this, so a
  // signal that finds the wheel gone does nothing.
  auto me = ref_as<WheelMenu>();
  auto on = [me](void (WheelMenu::*h)()) {
    return [me, h] {
      if (WheelMenu* live = me.get()) (live->*h)();
    };
  };
  am.rewarded_ready.connect(on(&WheelMenu::_on_rewarded_ready), lifetime());
  am.rewarded_failed.connect(on(&WheelMenu::_on_rewarded_failed), lifetime());
  am.rewarded_closed.connect(on(&WheelMenu::_on_rewarded_closed), lifetime());
  am.rewarded_granted.connect(on(&WheelMenu::_on_rewarded_granted), lifetime());
  if (!am.is_reward_ready()) am._ensure_reward_loaded();
}

void WheelMenu::toggle_visible() {
  // Desktop systems have no wheel unless the test mode is on; the check also covers the key
  // binding, which ends up here.
  if (desktop() && !test_mode_no_ads) return;
  if (!visible) {
    // Open panels among these are closed before the wheel shows itself and takes the focus. A role
    // with no holder gives null and is skipped.
    for (const char* role : {"inventory", "crafting", "oven"}) {
      auto* panel = dynamic_cast<PanelToggle*>(tree().first_in_role(role));
      if (panel && panel->panel_open()) panel->toggle_visible();
    }
    visible = true;
    z_index = 1000;
    grab_focus();
    if (!spinning) _play_ticker("default");
  } else {
    visible = false;
    release_focus();
    stop_panel_sound(*this, SPINNING_SOUND_PLAYER);
    // A spin still running ends without a prize.
    spinning = false;
    // Opening the panel again restarts the resting picture through _play_ticker, which also shows
    // the sprite.
    ticker->stop();
    ticker->visible = false;
    repeat_btn_visible = false;
    last_winner.clear();
    _ad_mode.clear();
  }
  // Both opening and closing reset the flick and the bought spins, so spins do not carry over to
  // the next opening.
  dragging = false;
  velocity_samples.clear();
  drag_unlocked = false;
  spins_left = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Ads

void WheelMenu::_on_rewarded_ready() { ad_fail_count = 0; }
void WheelMenu::_on_rewarded_failed() {
  ++ad_fail_count;
  _ad_mode.clear();
}
void WheelMenu::_on_rewarded_closed() {
  _ad_mode.clear();
  // The burst for a repeated prize was held back by _on_rewarded_granted and starts here, once the
  // ad has closed.
  if (_pending_confetti) {
    _pending_confetti = false;
    _celebrate_confetti();
  }
}
void WheelMenu::_on_rewarded_granted() {
  // "repeat" pays last_winner out again and leaves the spin count alone; another mode buys a full
  // bundle. The mode must therefore be set before the ad is shown and be cleared only after this
  // test.
  if (_ad_mode == "repeat") {
    if (!last_winner.empty()) {
      _apply_reward(last_winner);
      _pending_confetti = true;
    }
  } else {
    drag_unlocked = true;
    // Set, not added: a bundle is 5 spins, whatever was left.
    spins_left = SPINS_PER_AD;
  }
  ad_fail_count = 0;
  _ad_mode.clear();
  // The next ad is requested straight away, as this one is used up.
  if (AdManager* am = ads()) am->_ensure_reward_loaded();
}

void WheelMenu::_on_watch_ad_pressed() {
  // Unlocked spins have to be used before another ad can be watched.
  if (spinning || drag_unlocked) return;
  if (test_mode_no_ads) {
    _ad_mode = "unlock";
    drag_unlocked = true;
    if (spins_left <= 0) spins_left = SPINS_PER_AD;
    return;
  }
  AdManager* am = ads();
  if (!am) return;
  if (am->is_reward_ready()) {
    drag_unlocked = false;
    // Set before the call, so that the mode is in place if a signal comes during it.
    _ad_mode = "unlock";
    am->show_reward_ad();
  } else {
    am->_ensure_reward_loaded();
  }
}

void WheelMenu::_on_repeat_pressed() {
  if (!repeat_btn_visible || last_winner.empty() || spinning) return;
  if (test_mode_no_ads) {
    _apply_reward(last_winner);
    _celebrate_confetti();
    return;
  }
  AdManager* am = ads();
  if (!am) return;
  // After three failures a press asks for a manual load instead of showing an ad, and the count
  // starts over.
  if (ad_fail_count >= AD_FAIL_THRESHOLD) {
    ad_fail_count = 0;
    _ad_mode.clear();
    am->manual_load();
  } else if (am->is_reward_ready()) {
    _ad_mode = "repeat";
    am->show_reward_ad();
  } else {
    _ad_mode.clear();
    am->_ensure_reward_loaded();
  }
}

std::string WheelMenu::main_button_text() {
  if (spinning) return "SPINNING...";
  if (drag_unlocked && spins_left > 0) return "DRAG TO SPIN " + std::to_string(spins_left) + " LEFT";
  // Unlocked with no spins left is locked again here. This runs from draw(), so asking for the
  // text can change the state.
  if (drag_unlocked) {
    drag_unlocked = false;
    return "WATCH AD TO SPIN";
  }
  AdManager* am = ads();
  if (test_mode_no_ads || (am && am->is_reward_ready())) return "WATCH AD TO SPIN";
  if (ad_fail_count >= AD_FAIL_THRESHOLD) return "LOAD AN AD";
  return "AD IS LOADING...";
}

// ---------------------------------------------------------------------------------------------------------
// Spins and prizes

void WheelMenu::_begin_spin() {
  if (entries.empty()) return;
  // The flick sets neither speed nor direction: both are drawn here, 23 to 29 rad/s either way, so
  // a player cannot aim for a slice.
  const double w0 = rng.randf_range(START_VEL_MIN, START_VEL_MAX);
  angular_velocity = rng.randi_range(0, 1) == 0 ? w0 : -w0;
  spinning = true;
  time_elapsed = 0;
  _play_ticker("spin");
  if (eng::AudioPlayer* p = panel_sound_player(*this, SPINNING_SOUND_PLAYER, WHEEL_SPIN_SOUND_PATH)) {
    p->loop = true;
    if (p->stream) p->play();
  }
}

void WheelMenu::_play_ticker(const char* animation) {
  ticker->visible = true;
  ticker->speed_scale = 1;
  ticker->play(animation);
}

int WheelMenu::_index_at_rotation(double r) const {
  const int n = std::max(1, int(entries.size()));
  const double w = TAU / n;
  // The pointer stands at the top, 3/2 pi, and slice i covers rotation + i * w to rotation + (i +
  // 1) * w. rel is how far the wheel's zero has passed the pointer, so the index counts down as it
  // grows. With 6 slices at rotation 0, rel is 90 degrees, 90 / 60 floors to 1 and the index is 6
  // - 1 - 1 = 4, whose 240 to 300 degrees hold 270.
  const double rel = wrap(wrap(r) - 3 * PI / 2);
  const int idx = n - 1 - int(std::floor(rel / w));
  // Rounding just below a full turn could make the quotient n and the index -1.
  return std::clamp(idx, 0, n - 1);
}

void WheelMenu::_select_and_award() {
  if (entries.empty()) return;
  // A copy, paid out now and kept in last_winner for the repeat button.
  const std::string winner = entries[size_t(_index_at_rotation(final_rotation))];
  stop_panel_sound(*this, SPINNING_SOUND_PLAYER);
  _apply_reward(winner);
  // The spin is charged here, at its end; the last one of the bundle locks the wheel again.
  if (spins_left > 0) --spins_left;
  if (spins_left == 0) drag_unlocked = false;
  last_winner = winner;
  repeat_btn_visible = winner != PRIZE_NOTHING;
  _celebrate_confetti();
}

int WheelMenu::_random_item_id() {
  const auto names = world_model::name_map_for_hotbar();
  std::vector<int> pool;
  for (const auto& [id, name] : names)
    if (id != world_model::ITEM_VICTORY) pool.push_back(id);
  if (pool.empty()) return int(rng.randi_range(1, 20));
  return pool[size_t(rng.randi_range(0, int64_t(pool.size()) - 1))];
}

int WheelMenu::_give_like_pickup(int64_t item_id, int amount) {
  // rest carries what is still to be placed: each try_add returns what it could not take. Of 20
  // items, with room for 12 in the hotbar and 5 in the inventory, 3 are left to drop.
  int rest = amount;
  if (auto* hb = tree().first_in_role_as<Hotbar>("hotbar")) rest = hb->try_add(item_id, rest);
  if (rest > 0)
    if (auto* inv = tree().first_in_role_as<InventoryMenu>("inventory")) rest = inv->try_add(item_id, rest);
  // What finds no room is dropped at the player rather than lost.
  if (rest > 0)
    if (auto* hb = tree().first_in_role_as<Hotbar>("hotbar"))
      if (hb->request_drop_at_player(item_id, rest, eng::Record::object())) return amount - rest;
  if (rest > 0) _notify("lost " + std::to_string(rest) + ": no room and nowhere to drop them");
  return amount - rest;
}

void WheelMenu::_apply_reward(const std::string& prize) {
  const auto names = world_model::name_map_for_hotbar();
  auto name_of = [&](int64_t id, const char* fallback) {
    auto it = names.find(int(id));
    // A missing or empty name falls back to the caller's word.
    return it == names.end() || it->second.empty() ? std::string(fallback) : it->second;
  };
  auto give = [&](int64_t id, int n, const char* fallback) {
    const int got = _give_like_pickup(id, n);
    const std::string name = name_of(id, fallback);
    char buf[160];
    if (got >= n)
      std::snprintf(buf, sizeof buf, "You received %d \xC3\x97 %s!", n, name.c_str());
    else
      std::snprintf(buf, sizeof buf, "Inventory full! You only received %d/%d \xC3\x97 %s.", got, n, name.c_str());
    _notify(buf);
  };
  if (prize == PRIZE_NOTHING) {
    _notify("Nothing happens.");
  } else if (prize == PRIZE_HEALTH) {
    Player* p = local_player(ctx());
    if (!p) return;
    const int h = int(rng.randi_range(1, 4));
    // Health stops at 10: a roll of 4 at 8 gives 10.
    cli_apply_stats(*p, {{"health", std::min(10, p->health + h)}});
    _notify("Healed +" + std::to_string(h) + " \xE2\x99\xA5");
  } else if (prize == PRIZE_HUNGER) {
    Player* p = local_player(ctx());
    if (!p) return;
    const int u = int(rng.randi_range(1, 5));
    // Hunger also stops at 10, but the excess becomes saturation: 8 with a roll of 5 gives hunger
    // 10 and saturation +3.
    const int over = std::max(0, p->hunger + u - 10);
    cli_apply_stats(*p, {{"hunger", std::min(10, p->hunger + u)}, {"saturation", p->saturation + over}});
    if (over > 0)
      _notify("You ate well: +" + std::to_string(u) + " hunger (overflow +" + std::to_string(over) + " sat).");
    else
      _notify("You ate: +" + std::to_string(u) + " hunger.");
  } else if (prize == PRIZE_LOOT) {
    const int id = _random_item_id();
    give(id, int(rng.randi_range(random_loot_min, random_loot_max)), "item");
  } else if (prize == PRIZE_LUCKY) {
    give(lucky_block_item_id, int(rng.randi_range(lucky_blocks_min, lucky_blocks_max)), "Lucky Block");
  }
}

void WheelMenu::_notify(const std::string& text) {
  last_notice = text;
  ctx().log().trace("[WHEEL]" + text);
}

void WheelMenu::_celebrate_confetti() {
  ++celebrations;
  play_panel_sound(*this, CONFETTI_SOUND_PLAYER, CONFETTI_SOUND_PATH);
  const eng::Vec2 from = _center();
  eng::Rng& r = confetti_rng;
  for (int i = 0; i < CONFETTI_COUNT; ++i) {
    ConfettiPiece c;
    c.position = from;
    const double dir = r.randf_range(0, TAU), speed = r.randf_range(CONFETTI_MIN_SPEED, CONFETTI_MAX_SPEED);
    c.velocity = eng::Vec2{std::cos(dir), std::sin(dir)} * speed;
    c.spin = r.randf_range(-CONFETTI_MAX_SPIN, CONFETTI_MAX_SPIN);
    c.angle = r.randf_range(0, TAU);
    // The hues are spread evenly over the 40 pieces, each shifted by up to 0.2 and wrapped back
    // into 0 to 1.
    c.color = from_hsv(std::fmod(double(i) / CONFETTI_COUNT + r.randf_range(0, 0.2), 1.0), 0.8, 1, 1);
    c.size = {r.randf_range(CONFETTI_MIN_SIZE.x, CONFETTI_MAX_SIZE.x), r.randf_range(CONFETTI_MIN_SIZE.y, CONFETTI_MAX_SIZE.y)};
    c.life = CONFETTI_LIFETIME;
    confetti.push_back(c);
  }
}

void WheelMenu::_step_confetti(double dt) {
  // The drag is a factor per second, raised to the frame's time, so that two half frames slow a
  // piece as much as one whole frame.
  const double drag = std::pow(CONFETTI_DRAG, dt);
  for (ConfettiPiece& c : confetti) {
    c.velocity.y += CONFETTI_GRAVITY * dt;
    c.velocity = c.velocity * drag;
    c.position += c.velocity * dt;
    c.angle += c.spin * dt;
    c.life -= dt;
  }
  // Expired pieces are removed after the loop, which must not change the vector it walks.
  std::erase_if(confetti, [](const ConfettiPiece& c) { return c.life <= 0; });
}

void WheelMenu::_draw_confetti_on(eng::DrawList& d) const {
  for (const ConfettiPiece& c : confetti) {
    const double alpha = std::clamp(c.life / CONFETTI_LIFETIME, 0.0, 1.0);
    // A piece shrinks as it fades: 1.1 times its size when new, 0.975 at half its life and 0.85 at
    // the end. The half extents suit the corners measured from its middle.
    const eng::Vec2 half = c.size * ((0.85 + 0.25 * alpha) / 2);
    const eng::Vec2 ax{std::cos(c.angle), std::sin(c.angle)}, ay{-ax.y, ax.x};
    eng::Color col = c.color;
    col.a = float(alpha);
    d.polygon({c.position - ax * half.x - ay * half.y, c.position + ax * half.x - ay * half.y,
               c.position + ax * half.x + ay * half.y, c.position - ax * half.x + ay * half.y},
              col);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Frames and input

void WheelMenu::update(double dt) {
  // Kept up to date while hidden too, because the panel, its buttons and its centre are derived
  // from size.
  position = {0, 0};
  size = ctx().viewport().size().to_vec2();
  last_dt_ = dt;
  if (!visible) return;
  const eng::Rect2 p = _panel_rect();
  // Follows the panel: at its full 420 px height the radius is 147, and it does not fall below 80.
  radius = std::clamp(0.35 * std::min(p.size.x, p.size.y), 80.0, 220.0);
  _step_confetti(dt);
  ticker->position = _center() - eng::Vec2{0, radius};
  if (!spinning) return;
  time_elapsed += dt;
  const double s = std::min(time_elapsed / SPIN_TIME, 1.0);
  // The speed falls with the square of the time left, reaching 0 at the end of the spin. The whole
  // turn is about a third of speed times time: 23 rad/s over 7.5 s gives some 57.5 rad, a little
  // over 9 turns.
  rotation += angular_velocity * (1 - s) * (1 - s) * dt;
  final_rotation = rotation;
  if (time_elapsed < TICKER_SLOW_END) {
    const double k = time_elapsed / TICKER_SLOW_END;
    // The flapping slows gently at first, then faster, from full speed to 0.2 at 5.625 s, and
    // stays there: halfway, k * k is 0.25 and the speed 0.8.
    ticker->speed_scale = 1 - (1 - TICKER_MIN_SPEED) * k * k;
  } else {
    ticker->speed_scale = TICKER_MIN_SPEED;
  }
  if (time_elapsed >= SPIN_TIME) {
    // Cleared before the award, so the award leaves the wheel ready for the next flick.
    spinning = false;
    _play_ticker("default");
    _select_and_award();
  }
}

void WheelMenu::on_input(eng::InputEvent& ev) {
  // Key repeats are ignored, or holding the key would open and close the panel over and over.
  if (ev.accepted || ev.kind != eng::InputEvent::Kind::Key || !ev.pressed || ev.echo) return;
  // While the command box is open, keys belong to its text.
  if (command_box_open(tree())) return;
  eng::Input& input = ctx().input();
  if (input.event_is_action(ev, "toggle_wheel"))
    toggle_visible();
  else if (visible && input.event_is_action(ev, "ui_cancel"))
    toggle_visible();
}

eng::Rect2 WheelMenu::_panel_rect() const {
  // At most 520 by 420 px and at most 80% of the screen, rounded down to whole pixels.
  const eng::Vec2 wh{std::floor(std::min(520.0, 0.8 * size.x)), std::floor(std::min(420.0, 0.8 * size.y))};
  return {{std::floor((size.x - wh.x) / 2), std::floor((size.y - wh.y) / 2)}, wh};
}
eng::Vec2 WheelMenu::_center() const {
  const eng::Rect2 p = _panel_rect();
  return p.position + p.size * 0.5;
}
eng::Rect2 WheelMenu::_main_button_rect() const {
  const eng::Rect2 p = _panel_rect();
  // The same condition as for drawing and pressing the repeat button; the three must agree. With
  // both buttons the row is 372 px wide and starts 74 px into a 520 px panel, alone 180 px wide
  // and 170 px in.
  const bool two = repeat_btn_visible && !last_winner.empty() && !spinning;
  const double total = two ? 180 * 2 + 12 : 180;
  return {{p.position.x + (p.size.x - total) / 2, p.position.y + p.size.y - 24 - 36}, {180, 36}};
}
eng::Rect2 WheelMenu::_repeat_button_rect() const {
  const eng::Rect2 m = _main_button_rect();
  return {{m.position.x + 180 + 12, m.position.y}, {180, 36}};
}
eng::Rect2 WheelMenu::_close_rect() const {
  const eng::Rect2 p = _panel_rect();
  // A 28 px box centred on the panel's top edge, 10 px beyond its right side, so it lies partly
  // outside the panel.
  return {{p.position.x + p.size.x + 10 - 14, p.position.y - 14}, {28, 28}};
}

void WheelMenu::_end_flick(double dt_last) {
  (void)dt_last;
  dragging = false;
  if (!drag_unlocked || spinning) return;
  double avg = 0;
  // The mean of the last samples decides, not the final one alone. Without samples it is 0, so a
  // plain tap does not spin; a steady 0.25 rad per frame at 60 frames a second is 15 rad/s and
  // passes the threshold of 12.
  for (double v : velocity_samples) avg += v;
  if (!velocity_samples.empty()) avg /= double(velocity_samples.size());
  velocity_samples.clear();
  if (std::abs(avg) >= DRAG_SPIN_THRESHOLD) _begin_spin();
}

void WheelMenu::gui_input(eng::InputEvent& ev) {
  using K = eng::InputEvent::Kind;
  if (!visible) return;
  if (ev.kind != K::MouseButton && ev.kind != K::MouseMotion && ev.kind != K::Touch && ev.kind != K::Drag) return;
  // While the panel is open it takes each pointer event, including those beside it, so nothing
  // beneath reacts.
  ev.accept();
  const bool press = (ev.kind == K::MouseButton || ev.kind == K::Touch) && ev.pressed &&
                     (ev.kind == K::Touch || ev.button == eng::MouseButton::Left);
  const bool release = (ev.kind == K::MouseButton || ev.kind == K::Touch) && !ev.pressed;
  const eng::Vec2 off = ev.position - _center();
  // At the very centre the direction is undefined, so the last angle is kept and the wheel does
  // not jump.
  auto angle = [&] { return off.length() < 0.001 ? last_mouse_angle : std::atan2(off.y, off.x); };
  if (press) {
    // The close box and the buttons come before the wheel, so a press on them does not start a
    // drag.
    if (_close_rect().has_point(ev.position)) {
      toggle_visible();
      return;
    }
    if (repeat_btn_visible && !last_winner.empty() && !spinning && _repeat_button_rect().has_point(ev.position)) {
      _on_repeat_pressed();
      return;
    }
    if (_main_button_rect().has_point(ev.position)) {
      _on_watch_ad_pressed();
      return;
    }
    if (drag_unlocked && off.length() <= radius) {
      dragging = true;
      last_mouse_angle = angle();
      velocity_samples.clear();
    }
    return;
  }
  if (dragging && (ev.kind == K::MouseMotion || ev.kind == K::Drag) && drag_unlocked && !spinning) {
    const double a = angle();
    // The shorter way round: from 3.1 to -3.1 the plain difference is -6.2, but the finger moved
    // about +0.083.
    double d = std::remainder(a - last_mouse_angle, TAU);
    rotation += d;
    // Divided by no less than 1/240 s, so a tiny or zero frame time cannot make a slow drag look
    // like a flick.
    velocity_samples.push_back(d / std::max(1.0 / 240, last_dt_));
    // The oldest sample goes, so the mean covers the end of the drag.
    if (velocity_samples.size() > MAX_SAMPLES) velocity_samples.erase(velocity_samples.begin());
    last_mouse_angle = a;
    return;
  }
  if (dragging && release) _end_flick(last_dt_);
}

std::shared_ptr<eng::Font> WheelMenu::label_font() {
  if (auto f = ctx().assets().font(WHEEL_LABEL_FONT)) return f;
  return ctx().assets().system_font({"Arial", "Liberation Sans", "Noto Sans"});
}

void WheelMenu::draw(eng::DrawList& d) {
  const eng::Rect2 p = _panel_rect();
  const auto font = panel_font(ctx());
  d.rect(p, rgba(0.08, 0.08, 0.1, 0.92));
  d.rect_outline(p, rgba(1, 1, 1, 0.35), 2);
  d.text_outlined(font, {p.position.x, p.position.y + 30}, "The Prize Wheel", 22, eng::Color::rgb8(255, 153, 1), 2,
                  rgba(0, 0, 0, 0.8), eng::HAlign::Center, p.size.x);
  const eng::Vec2 c = _center();
  const int n = std::max(1, int(entries.size()));
  const double w = TAU / n;
  const auto labels = label_font();
  for (int i = 0; i < n; ++i) {
    // A fan from the centre over 31 rim points, close enough together for the edge to look round.
    std::vector<eng::Vec2> pts{c};
    for (int k = 0; k <= 30; ++k) {
      const double a = rotation + i * w + w * k / 30.0;
      pts.push_back(c + eng::Vec2{std::cos(a), std::sin(a)} * radius);
    }
    // Hue steps of 0.0555 reach 0.94 at the eighteenth slice, so 18 slices have different colours.
    d.polygon(std::move(pts), from_hsv(std::fmod(i * 0.0555, 1.0), 0.75, 0.95, 1));
    if (n > 1) d.line(c, c + eng::Vec2{std::cos(rotation + i * w), std::sin(rotation + i * w)} * radius, rgba(0, 0, 0, 1), 2);
    if (i < int(entries.size())) {
      const std::string& text = entries[size_t(i)];
      // Placed from the same rotation as the slice, so the label turns with it; the text is
      // measured unscaled and shrunk by l.scale.
      const WheelLabel l = wheel_label(c, radius, n, i, rotation, labels->string_size(text, WHEEL_LABEL_SIZE),
                                       labels->ascent(WHEEL_LABEL_SIZE));
      d.text_rotated(labels, l.baseline, text, WHEEL_LABEL_SIZE, rgba(0, 0, 0, 1), l.angle, l.scale);
    }
  }
  for (int k = 0; k < 128; ++k) {
    const double a0 = TAU * k / 128, a1 = TAU * (k + 1) / 128;
    d.line(c + eng::Vec2{std::cos(a0), std::sin(a0)} * radius, c + eng::Vec2{std::cos(a1), std::sin(a1)} * radius,
           rgba(0, 0, 0, 1), 3);
  }
  const eng::Rect2 x = _close_rect();
  d.rect(x, rgba(0.15, 0.15, 0.15, 0.95));
  d.line(x.position + eng::Vec2{7, 7}, x.position + eng::Vec2{21, 21}, rgba(1, 1, 1, 1), 2);
  d.line(x.position + eng::Vec2{21, 7}, x.position + eng::Vec2{7, 21}, rgba(1, 1, 1, 1), 2);
  auto button = [&](eng::Rect2 r, const std::string& text) {
    d.rect(r, rgba(0.15, 0.15, 0.18, 0.95));
    d.rect_outline(r, rgba(1, 1, 1, 0.5), 2);
    d.text_outlined(font, {r.position.x, r.position.y + 26}, text, 20, rgba(1, 1, 1, 1), 2, rgba(0, 0, 0, 0.8),
                    eng::HAlign::Center, r.size.x);
  };
  button(_main_button_rect(), main_button_text());
  if (repeat_btn_visible && !last_winner.empty() && !spinning) {
    AdManager* am = ads();
    button(_repeat_button_rect(), test_mode_no_ads || (am && am->is_reward_ready()) ? "GET AGAIN" : "AD IS LOADING...");
  }
  // Last, so the pieces fly over the wheel and its buttons.
  _draw_confetti_on(d);
}

}  // namespace game::items
