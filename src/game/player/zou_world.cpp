// The life-saving overlay with its hide timer, and the green burst of a save.
#include "game/player/zou_world.hpp"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/render/animated_sprite.hpp"
#include "engine/render/image.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/timer.hpp"
#include "game/player/player_world.hpp"
#include "game/player/relay_limits.hpp"
#include "game/player/vitals_world.hpp"

namespace game {

namespace {

// Draws the life-saving overlay in code, plays and hides it on this machine, and passes the green
// burst of a save from the host to the peers. build_zou_overlay has to run first, since it stores
// the sprite that the play and the activity test look up in the world's vitals state. A play shows
// that sprite and starts a one-shot timer, which the same state remembers so that a restart can
// drop it. The burst shares none of this: the host checks the position and calls the peers, and
// each adds its own particle node.
bool finite(eng::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The overlay's pictures: a ring of green light that swells and fades around a golden charm. One-shot, a
// little longer than the time it is shown, so that it still plays when the hide timer fires.
constexpr int OVERLAY_PX = 200, OVERLAY_FRAMES = 19;
// 19 frames over 1.73 s give about 10.98 frames a second. A longer ZOU_OVERLAY_SEC slows the
// animation down by itself.
constexpr double OVERLAY_FPS = OVERLAY_FRAMES / (ZOU_OVERLAY_SEC + 0.02);
constexpr double OVERLAY_SCALE = 2.0;

// Time t runs from 0 at the first frame to 1 at the last. At frame 9, t is 0.5: the ring has
// radius 55 and half-width 13, and its strongest alpha is 0.4. At the last frame the ring is fully
// faded, while the charm keeps an alpha of 0.285.
eng::Image overlay_frame(int i) {
  eng::Image img(OVERLAY_PX, OVERLAY_PX);
  const double t = double(i) / double(OVERLAY_FRAMES - 1);
  const double c = OVERLAY_PX / 2.0;
  const double ring = 20 + 70 * t, width = 10 + 6 * t;
  const double fade = 1.0 - t;
  for (int y = 0; y < OVERLAY_PX; ++y)
    for (int x = 0; x < OVERLAY_PX; ++x) {
      // The half moves the sample to the pixel's centre, which keeps the picture symmetric around
      // 100.
      const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
      // The band is 1 on the ring's radius and falls in a straight line to 0 at `width` on either
      // side, so the ring has soft edges.
      const double band = std::max(0.0, 1.0 - std::fabs(d - ring) / width);
      if (band > 0) img.blend(x, y, eng::Color(0.35f, 1.0f, 0.45f, float(band * 0.8 * fade)));
      // The charm: a golden diamond that pulses.
      const double r = 18 + 3 * std::sin(t * std::numbers::pi * 4);
      // The factor 0.75 on the vertical distance stretches the diamond: with r at 18 it reaches 18
      // pixels sideways and 24 up and down.
      if (std::fabs(x + 0.5 - c) + std::fabs(y + 0.5 - c) * 0.75 < r)
        img.blend(x, y, eng::Color(1.0f, 0.85f, 0.25f, float(0.95 * (0.3 + 0.7 * fade))));
    }
  return img;
}

std::shared_ptr<eng::AnimationSet> overlay_animation() {
  auto set = std::make_shared<eng::AnimationSet>();
  eng::Animation anim;
  anim.fps = OVERLAY_FPS;
  // Without a loop the animation ends by itself, so is_playing turns false even if the sprite were
  // left visible.
  anim.loop = false;
  for (int i = 0; i < OVERLAY_FRAMES; ++i)
    anim.frames.push_back(std::make_shared<eng::Texture>(overlay_frame(i), "ZoU/" + std::to_string(i)));
  set->add("default", std::move(anim));
  return set;
}

// Keeps the overlay in the middle of the view, whatever its size.
class ZouAnchor final : public eng::Entity2D {
 public:
  ZouAnchor() : eng::Entity2D("ZoUAnchor") {}
  void update(double) override { position = ctx().viewport().size().to_vec2() * 0.5; }
};

// The green burst of a save: 55 squares thrown downward at once from a small disc, drawn above everything.
std::unique_ptr<eng::ParticleBurst> zou_burst(uint64_t seed) {
  // Direction and gravity both point down here, and the ramp keeps alpha at 1, so the squares
  // change colour but do not fade before their 0.8 s are over.
  eng::BurstSettings s;
  s.amount = 55;
  s.lifetime = 0.8;
  s.free_after = 1.0;
  s.direction = {0, 1};
  s.spread_deg = 100;
  s.sphere_radius = 12;
  s.hue_variation = 0.03;
  s.gravity = {0, 900};
  s.speed_min = 250;
  s.speed_max = 550;
  s.spin_min = -12;
  s.spin_max = 12;
  s.scale_min = 2.8;
  s.scale_max = 4.8;
  s.ramp = {{0.3f, 1.0f, 0.4f, 1}, {0.1f, 0.9f, 0.2f, 1}, {0.8f, 1.0f, 0.6f, 1}};
  auto burst = std::make_unique<eng::ParticleBurst>(s, seed);
  burst->set_name(ZOU_BURST_NAME);
  burst->z_index = ZOU_BURST_Z;
  burst->z_relative = false;
  return burst;
}

eng::AnimatedSprite* overlay_of(PlayerWorld& w) { return dynamic_cast<eng::AnimatedSprite*>(w.vitals_state().zo_u.get()); }

// The timer is stopped before it is queued for freeing, so it cannot fire in between and hide an
// overlay that has just been shown again.
void drop_hide_timer(PlayerWorld& w) {
  if (eng::Timer* t = w.vitals_state()._zou_timer.get()) {
    t->stop();
    t->free_later();
  }
  w.vitals_state()._zou_timer = {};
}

}  // namespace

void build_zou_overlay(PlayerWorld& w, eng::ScreenLayer& hud) {
  auto* anchor = hud.add(std::make_unique<ZouAnchor>());
  // Centres the anchor at once when a viewport is at hand; otherwise its first update does it.
  if (hud.is_inside_tree()) anchor->position = hud.ctx().viewport().size().to_vec2() * 0.5;
  auto* overlay = anchor->make_child<eng::AnimatedSprite>(ZOU_OVERLAY_NAME, overlay_animation());
  overlay->scale = {OVERLAY_SCALE, OVERLAY_SCALE};
  overlay->visible = false;
  w.vitals_state().zo_u = overlay->ref();
}

// Visibility has to be tested as well, since the hide timer leaves the animation running: by
// default it plays on for 0.02 s after the overlay is hidden.
bool is_zou_anim_active(PlayerWorld& w) {
  eng::AnimatedSprite* o = overlay_of(w);
  return o && o->visible && o->is_playing();
}

void rpc_play_zou_animation_local(PlayerWorld& w, bool restart, double duration) {
  eng::AnimatedSprite* o = overlay_of(w);
  if (!o) return;
  // An earlier hide timer left running would end the new play too soon.
  if (restart) drop_hide_timer(w);
  o->visible = true;
  // Stopping first makes a play that is already under way begin again from its first frame.
  o->stop();
  o->play("default");
  auto* timer = w.world_node().add(std::make_unique<eng::Timer>("ZouTimer", duration, true));
  eng::NodeRef<eng::Timer> me = timer->ref_as<eng::Timer>();
  timer->timeout.connect(
      [&w, me] {
        if (eng::AnimatedSprite* ov = overlay_of(w)) ov->visible = false;
        // The state is cleared only if it still names this timer; a newer play may have stored its
        // own there.
        if (w.vitals_state()._zou_timer.get() == me.get()) w.vitals_state()._zou_timer = {};
        // Freed later, because this handler runs inside the timer's own signal.
        if (eng::Timer* t = me.get()) t->free_later();
      },
      timer->lifetime());
  timer->start();
  w.vitals_state()._zou_timer = me;
}

void srv_spawn_zou_particles(PlayerWorld& w, eng::Vec2 pos) {
  eng::Net& net = w.world_node().ctx().net();
  if (!net.is_server() || !finite(pos)) return;
  net.rpc(w.world_node(), "cli_spawn_zou_particles", pos);
}

void cli_spawn_zou_particles(PlayerWorld& w, eng::Vec2 pos) {
  if (!finite(pos)) return;
  w.world_node().add(zou_burst(w.world_node().ctx().rng().next_u64()))->position = pos;
}

void bind_zou_world_rpcs(eng::RpcPart<PlayerWorld>& t) {
  using eng::RpcMode, eng::Transfer, eng::Vec2;
  t.bind_call<Vec2>("srv_spawn_zou_particles", {RpcMode::AnyPeer, false, Transfer::Reliable, RELAYED_DEATH_FX_PER_SEC},
                    [](PlayerWorld& w, Vec2 pos) { srv_spawn_zou_particles(w, pos); });
  t.bind_call<Vec2>("cli_spawn_zou_particles", {RpcMode::AnyPeer, true, Transfer::Reliable},
                    [](PlayerWorld& w, Vec2 pos) { cli_spawn_zou_particles(w, pos); });
  t.bind_call<bool, double>(
      "rpc_play_zou_animation_local", {RpcMode::AnyPeer, true, Transfer::Unreliable},
      [](PlayerWorld& w, bool restart, double duration) {
        // A duration of 0, a negative one, NaN or infinity is ignored, as a hide timer needs a
        // positive, finite time.
        if (std::isfinite(duration) && duration > 0) rpc_play_zou_animation_local(w, restart, duration);
      },
      true, ZOU_OVERLAY_SEC);
}

}  // namespace game
