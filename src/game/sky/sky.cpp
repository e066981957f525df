// The sky object: clock, sky pictures, the world's tint and the evil-forest dusk.
#include "game/sky/sky.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/tween.hpp"
#include "game/player/relay_limits.hpp"

namespace game {

namespace {

struct SkySprite {
  const char* name;
  const char* texture;
  double start_alpha;
  int z_above_back;
};
// Tree order matters at equal depth: the night lies beneath the three day skies.
constexpr SkySprite SKY_SPRITES[] = {
    {"NightSky", NIGHT_SKY_TEX, 1.0, 0}, {"DaySky", DAY_SKY_TEX, 1.0, 0},     {"EvilSky", EVIL_SKY_TEX, 0.0, 0},
    {"VorbleSky", VORBLE_SKY_TEX, 0.0, 0}, {"SpaceSky", SPACE_SKY_TEX, 0.0, 1},
};
constexpr const char* DAY_SPRITE_OF[] = {"DaySky", "EvilSky", "VorbleSky"};  // by DayVariant
constexpr int SPACE_TRACE_EVERY = 15;
constexpr int SKY_ART_PX = 64;

eng::Color mix(eng::Color a, eng::Color b, double k) {
  return {float(a.r + (b.r - a.r) * k), float(a.g + (b.g - a.g) * k), float(a.b + (b.b - a.b) * k),
          float(a.a + (b.a - a.a) * k)};
}

// A vertical gradient from the zenith colour to the horizon colour; the sky is scaled up a lot, so no fine detail.
eng::Image gradient(eng::Color top, eng::Color bottom) {
  eng::Image img(SKY_ART_PX, SKY_ART_PX);
  // Dividing by 63 rather than 64 makes the first row exactly the zenith colour and the last
  // exactly the horizon colour.
  for (int y = 0; y < SKY_ART_PX; ++y) img.fill_rect(0, y, SKY_ART_PX, 1, mix(top, bottom, double(y) / (SKY_ART_PX - 1)));
  return img;
}

// A soft white puff of overlapping discs.
eng::Image cloud_puff(int w, int h, int lobes) {
  eng::Image img(w, h);
  for (int i = 0; i < lobes; ++i) {
    // Three lobes in a width of 192 have their centres at 38.4, 96 and 153.6. The max keeps a
    // single lobe from dividing by zero. Odd lobes are larger and sit slightly higher, which gives
    // the uneven outline.
    const double cx = w * (0.2 + 0.6 * i / std::max(1, lobes - 1));
    const double cy = h * (i % 2 ? 0.55 : 0.6);
    const double r = h * (i % 2 ? 0.38 : 0.3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy <= r * r) img.set(x, y, eng::Color::rgb8(250, 250, 255));
      }
  }
  return img;
}

}  // namespace

void register_sky_art(eng::ProceduralCatalog& c) {
  // Unlike the scenery, these pictures are drawn at registration, and the generator returns a copy
  // of the finished image.
  auto add = [&](const char* path, eng::Image img) { c.add_image(path, [img](std::string_view) { return img; }); };
  add(NIGHT_SKY_TEX, gradient(eng::Color::rgb8(6, 8, 28), eng::Color::rgb8(30, 34, 78)));
  add(DAY_SKY_TEX, gradient(eng::Color::rgb8(86, 150, 230), eng::Color::rgb8(178, 216, 246)));
  add(EVIL_SKY_TEX, gradient(eng::Color::rgb8(84, 70, 96), eng::Color::rgb8(150, 120, 130)));
  add(VORBLE_SKY_TEX, gradient(eng::Color::rgb8(150, 110, 220), eng::Color::rgb8(240, 190, 235)));
  add(SPACE_SKY_TEX, gradient(eng::Color::rgb8(0, 0, 6), eng::Color::rgb8(4, 4, 20)));
  add(BLACKER_TEX, eng::Image(8, 8, eng::Color{0.02f, 0.0f, 0.04f, 0.45f}));
  add("cloud1.png", cloud_puff(192, 80, 3));
  add("cloud2.png", cloud_puff(256, 96, 4));
  add("cloud3.png", cloud_puff(144, 64, 2));
}

// The sprites are made in table order and without textures, so ready() can use them without a null
// test.
Sky::Sky() : eng::Entity2D("skystretch") {
  for (const SkySprite& s : SKY_SPRITES) make_child<eng::Sprite>(s.name);
}

eng::Sprite* Sky::sprite(const char* name) const { return dynamic_cast<eng::Sprite*>(find(name)); }

void Sky::bind_rpcs(eng::RpcTable<Sky>& t) {
  // AnyPeer admits calls from peers other than the host, so cli_set_cycle_epoch has to check the
  // sender itself. The names bound below must match the strings used where the calls are sent.
  const eng::RpcSpec from_host{eng::RpcMode::AnyPeer, true, eng::Transfer::Reliable};
  const eng::RpcSpec ask_host{eng::RpcMode::AnyPeer, false, eng::Transfer::Unreliable, LIFE_REQUESTS_PER_SEC};
  t.bind_call<double>("cli_set_cycle_epoch", from_host, [](Sky& s, double e) { s.cli_set_cycle_epoch(e); });
  t.bind_call<>("srv_request_cycle_epoch", ask_host, [](Sky& s) { s.srv_request_cycle_epoch(); });
}

// The roles are joined on entering so that the world's start-up, which follows, finds the clock.
void Sky::enter_tree() {
  join_role("sky_cycle");
  join_role("daynight");
  ctx().net().register_rpcs<Sky>();
}

void Sky::ready() {
  // Found out before _scale_to_viewport, which ignores the camera's zoom on a fixed layer.
  // update() relies on it as well to choose what the sky is centred on.
  on_fixed_layer_ = eng::on_screen_fixed_layer(*this);
  for (const SkySprite& s : SKY_SPRITES) {
    eng::Sprite* sp = sprite(s.name);
    sp->texture = ctx().assets().texture(s.texture);
    sp->z_index = backmost_z_index + s.z_above_back;
    sp->z_relative = false;
    sp->centered = true;
    sp->visible = true;
    sp->modulate = {1, 1, 1, float(s.start_alpha)};
  }
  // The overlay is optional and belongs to another part of the scene, so a texture it already has
  // is kept and only its opacity is cleared. The forest fade raises it later.
  if (eng::Sprite* b = blacker.get()) {
    if (!b->texture) b->texture = ctx().assets().texture(BLACKER_TEX);
    b->z_index = backmost_z_index;
    b->z_relative = false;
    b->centered = true;
    b->visible = true;
    b->modulate.a = 0;
  }
  // Comes after the textures are assigned, since a sprite without one cannot be fitted and is
  // skipped.
  _scale_to_viewport();
  ctx().viewport().size_changed.connect([this] { _scale_to_viewport(); }, lifetime());

  // The clock's start: the host owns the cycle; a client asks for it and shows a day until it arrives.
  eng::Net& net = ctx().net();
  if (net.is_server()) {
    net.rpc(*this, "cli_set_cycle_epoch", ctx().clock().unix_seconds());
  } else {
    net.call_host(*this, "srv_request_cycle_epoch");
    // Zero marks an epoch that has not been set, so one that was already given is not replaced by
    // the local time.
    if (_epoch_unix_s == 0.0) _epoch_unix_s = ctx().clock().unix_seconds();
  }
  music.start();
}

void Sky::update(double dt) {
  const eng::Vec2 view = ctx().viewport().size().to_vec2();
  if (on_fixed_layer_) {
    position = view * 0.5;
  } else if (eng::Camera* cam = ctx().viewport().current_camera()) {
    position = cam->screen_center();
  }
  // The clock goes first because the music takes this frame's t_ for its phase edges and the day
  // alpha for its choice of list. Without a camera the sky keeps its last position.
  _clock_step();
  music.frame(dt, t_);
}

void Sky::_clock_step() {
  // With no positive length the time and the day alpha stay as they are. The music's frame still
  // runs, so its watchdog works while no phase edge is crossed.
  if (cycle_length_sec <= 0) return;
  const sky::DayPoint p = sky::day_point(ctx().clock().unix_seconds(), _epoch_unix_s, cycle_length_sec, transition_sec);
  t_ = p.t;
  is_night_now = p.is_night;
  _set_day_alpha(p.alpha);
}

void Sky::set_cycle_length(double seconds) { cycle_length_sec = std::max(seconds, sky::MIN_CYCLE_SEC); }

void Sky::set_cycle_epoch_from_server(double epoch, double server_now) {
  // Moves the epoch onto the local clock so that the elapsed time agrees. With an epoch of 1000, a
  // server time of 1300 and a local time of 1310 it becomes 1010, and both sides are 300 s into
  // the cycle.
  _epoch_unix_s = epoch + (ctx().clock().unix_seconds() - server_now);
}

// Accepts a call without a remote sender, from the host or from this machine itself; another
// client's id is refused, so clients cannot shift each other's clock.
bool Sky::_accepts_from_sender() const {
  const eng::PeerId s = ctx().net().rpc_sender();
  return s == 0 || s == eng::SERVER_PEER || s == ctx().net().unique_id();
}

void Sky::cli_set_cycle_epoch(double epoch_unix_s) {
  if (!_accepts_from_sender()) return;
  _epoch_unix_s = epoch_unix_s;
}

void Sky::srv_request_cycle_epoch() {
  eng::Net& net = ctx().net();
  // Only the host answers, and only the peer that asked. A request from the host itself needs no
  // reply, as it already holds the epoch.
  if (!net.is_server()) return;
  const eng::PeerId asker = net.rpc_sender();
  if (asker == 0 || asker == net.unique_id()) return;
  net.rpc_to(asker, *this, "cli_set_cycle_epoch", _epoch_unix_s);
}

void Sky::_set_day_alpha(double a) {
  // Stored before the rest, because the sprite swap and the music's night test read this clamped
  // value and not the argument.
  _last_day_alpha = std::clamp(a, 0.0, 1.0);
  _swap_active_day_sprite();
  const float v = float(sky::tint_value(_last_day_alpha));
  if (eng::ViewTint* vt = tint.get()) vt->color = {v, v, v, 1};
  // Looked up anew on each call, so a backdrop that joins late or leaves is handled without a
  // stored pointer.
  if (auto* backdrop = tree().first_in_role_as<BrightnessTarget>("parallax_biome"))
    backdrop->set_brightness_factor(_last_day_alpha);
}

void Sky::_swap_active_day_sprite() {
  // Vorble outranks the evil forest when both flags are set. The chosen day sky takes the day
  // alpha over the opaque night sky, so at 0.25 three quarters of the night shows through; the
  // other two are cleared.
  _day_variant = _in_vorble ? DayVariant::VORBLE : _in_evil ? DayVariant::EVIL : DayVariant::NORMAL;
  for (size_t i = 0; i < std::size(DAY_SPRITE_OF); ++i)
    if (eng::Sprite* sp = sprite(DAY_SPRITE_OF[i]))
      sp->modulate.a = size_t(_day_variant) == i ? float(_last_day_alpha) : 0.0f;
}

void Sky::set_in_evil_forest(bool flag) {
  const double target = flag ? blacker_evil_alpha : 0.0;
  // A repeated flag still aims the overlay at its target, which picks up a changed
  // blacker_evil_alpha, but leaves the music and the sky pictures alone.
  if (flag == _in_evil) return _fade_blacker(target, blacker_fade_sec);
  // Stored before the calls below, since the sprite swap reads it and the music asks the sky where
  // the player is.
  _in_evil = flag;
  music._maybe_restore_volume();
  _swap_active_day_sprite();
  _fade_blacker(target, blacker_fade_sec);
  if (flag) {
    // Space outranks the forest, so its track is not replaced while the space sky shows.
    if (!_space_visible) music._play_evil_music();
  } else {
    music._maybe_restore_volume();
    music._resume_best_background_music();
  }
}

void Sky::set_in_vorble_biome(bool flag) {
  if (flag == _in_vorble) return;
  _in_vorble = flag;
  _swap_active_day_sprite();
}

void Sky::set_space_progress(double p) {
  _space_progress = std::clamp(p, 0.0, 1.0);
  // The counter advances only while tracing is on, and one call in fifteen is written, which keeps
  // a value that changes continuously from flooding the log.
  if (debug_print_space && ++space_calls_ % SPACE_TRACE_EVERY == 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "sky.set_space_progress(%.3f)", _space_progress);
    ctx().log().trace(buf);
  }
  _update_space_alpha();
}

void Sky::_update_space_alpha() {
  const double a = sky::space_alpha(_space_progress, space_start_progress, space_end_progress, space_max_alpha);
  if (eng::Sprite* sp = sprite("SpaceSky")) sp->modulate.a = float(a);
  const bool visible = a > 0.001;
  // The opacity has already been updated above; only crossing the 0.001 threshold goes further, so
  // gradual progress does not disturb the music at each step.
  if (visible == _space_visible) return;
  _space_visible = visible;
  music._maybe_restore_volume();
  if (visible)
    music._play_space_music();
  else
    music._resume_best_background_music();
}

void Sky::_fade_blacker(double target, double sec) {
  eng::Sprite* b = blacker.get();
  if (!b) return;
  // Drops the earlier fade so that two do not write the same opacity. The new one reads the
  // present value as it runs, so turning back halfway does not jump.
  if (blacker_fade_) blacker_fade_->kill();
  eng::NodeRef<eng::Sprite> ref = blacker;
  blacker_fade_ = eng::create_tween(*this);
  blacker_fade_->to([ref] { return ref ? double(ref.get()->modulate.a) : 0.0; },
                    [ref](double v) {
                      if (ref) ref.get()->modulate.a = float(v);
                    },
                    std::clamp(target, 0.0, 1.0), std::max(sec, 0.0));
}

// Every picture is placed at half the view's size within its parent. The overlay's parent is the HUD, so it is
// centred on the view; the sky itself already sits at the view's centre, so its pictures' centres lie half a view
// right of and below it, which the padding and overscan still cover at ordinary view sizes.
void Sky::_scale_to_viewport() {
  const eng::Vec2 view = ctx().viewport().size().to_vec2();
  eng::Vec2 zoom{1, 1};
  if (!on_fixed_layer_)
    if (eng::Camera* cam = ctx().viewport().current_camera()) zoom = cam->zoom;
  // Padding is added on both sides of each axis. With a view of 1920 by 1080, zoom 1 and a padding
  // of 100, the area is 2120 by 1280.
  const eng::Vec2 covered{view.x * zoom.x + 2 * drag_padding_px, view.y * zoom.y + 2 * drag_padding_px};
  auto fit = [&](eng::Sprite* sp, eng::Vec2 at) {
    if (!sp || !sp->texture || sp->texture->width() <= 0 || sp->texture->height() <= 0) return;
    // The larger ratio fills both axes at the cost of spilling over on one. For 2120 by 1280 and a
    // 64 pixel picture that is 33.1 rather than 20, before the overscan.
    const double s = std::max(covered.x / sp->texture->width(), covered.y / sp->texture->height()) * overscan_scale;
    sp->scale = {s, s};
    sp->position = at;
  };
  for (const SkySprite& s : SKY_SPRITES) fit(sprite(s.name), view * 0.5);
  fit(blacker.get(), view * 0.5);
}

}  // namespace game

