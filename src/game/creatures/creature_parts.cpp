// The parts bug and fish objects share.
#include "game/creatures/creature_parts.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/core/context.hpp"
#include "engine/core/rng.hpp"
#include "engine/net/replicator.hpp"
#include "engine/physics/area.hpp"
#include "engine/physics/collision_shape.hpp"
#include "engine/physics/kinematic_body.hpp"
#include "engine/render/sprite.hpp"
#include "engine/scene/tween.hpp"
#include "game/creatures/creature_state.hpp"

namespace game::creatures {

// Builds the child nodes a creature body needs and runs the effects on them. CreatureParts carries
// plain pointers to those children from one call to the next, so add_creature_parts must run
// before start_creature_parts, which uses the hurtbox, sprite and loop player without a null test.
// The hit flash and the death fade both write the body's modulate, so each of them kills a running
// flash before starting its own tween.
CreatureParts add_creature_parts(eng::KinematicBody& body, eng::Vec2 body_half, eng::Vec2 hurt_half,
                                 const char* loop_name) {
  CreatureParts p;
  // Creatures meet the terrain only: nothing collides with them and they pass through each other and players.
  body.collision_layer = 0;
  body.collision_mask = eng::TERRAIN_MASK;
  body.collide_with_bodies = false;
  body.make_child<eng::CollisionShape>("Shape", eng::RectShape{body_half});
  p.sprite = body.make_child<eng::Sprite>("Sprite");
  p.hurtbox = body.make_child<eng::Area>("Hurtbox");
  p.hurtbox->make_child<eng::CollisionShape>("Shape", eng::RectShape{hurt_half});
  p.hit = body.make_child<eng::AudioPlayer2D>("hit");
  p.loop = body.make_child<eng::AudioPlayer2D>(loop_name);
  p.loop->loop = true;
  p.loop->volume_db = LOOP_SOUND_DB;
  p.loop->max_distance = LOOP_SOUND_REACH_PX;
  return p;
}

void start_creature_parts(eng::KinematicBody& body, CreatureParts& parts, const char* texture_path,
                          const char* loop_sound_path) {
  parts.hurtbox->collision_layer = eng::HURTBOX_MASK;
  parts.hurtbox->collision_mask = 0;
  eng::Assets& assets = body.ctx().assets();
  parts.sprite->texture = assets.texture(texture_path);
  parts.loop->stream = assets.sound(loop_sound_path);
  // The path is kept only beside a stream that loaded, so the two are never out of step: a failed
  // load leaves an empty path and a silent player.
  parts.loop->stream_path = parts.loop->stream ? loop_sound_path : "";
  if (parts.loop->stream && !parts.loop->is_playing()) parts.loop->play();
}

void add_creature_replicator(eng::KinematicBody& body, eng::Sprite* sprite) {
  auto* rep = body.make_child<eng::Replicator>("Replicator");
  rep->interval = CREATURE_REPLICATION_INTERVAL;
  eng::KinematicBody* b = &body;
  rep->field<eng::Vec2>(
      "position", [b] { return b->position; },
      [b](const eng::Vec2& v) {
        // A NaN or infinite coordinate is dropped and the copy stays at its last position.
        if (std::isfinite(v.x) && std::isfinite(v.y)) b->position = v;
      });
  rep->field<double>(
      "alpha", [b] { return b->modulate.a; },
      [b](const double& a) {
        // The finite test has to come first, as std::clamp hands a NaN straight back. A received
        // 1.7 becomes 1.
        if (std::isfinite(a)) b->modulate.a = float(std::clamp(a, 0.0, 1.0));
      });
  rep->field<bool>(
      "flip", [sprite] { return sprite && sprite->flip_h; },
      [sprite](const bool& f) {
        if (sprite) sprite->flip_h = f;
      });
}

// Only direct children are looked at. The hurtbox is an Area and not a shape, so its own shape
// needs the second loop.
void set_creature_shapes_enabled(eng::KinematicBody& body, eng::Area* hurtbox, bool on) {
  for (eng::Node* n : body.children())
    if (auto* s = dynamic_cast<eng::CollisionShape*>(n)) s->disabled = !on;
  if (hurtbox)
    for (eng::Node* n : hurtbox->children())
      if (auto* s = dynamic_cast<eng::CollisionShape*>(n)) s->disabled = !on;
}

void play_hit_effects(eng::KinematicBody& body, CreatureParts& parts, eng::Rng& rng) {
  // The bounds are the first and last index of HIT_SOUND_PATHS, so a path added there needs the
  // upper one raised.
  const std::string path = HIT_SOUND_PATHS[rng.randi_range(0, 4)];
  auto it = parts.sounds.find(path);
  // A null result is stored too, so this object asks for a missing sound only once.
  if (it == parts.sounds.end()) it = parts.sounds.emplace(path, body.ctx().assets().sound(path)).first;
  if (it->second && parts.hit) {
    parts.hit->stream = it->second;
    parts.hit->stream_path = path;
    parts.hit->play();
  }
  if (parts.flash) parts.flash->kill();
  eng::KinematicBody* b = &body;
  // Both halves of the flash, 0.125 s each, aim at this opacity, so a half transparent creature
  // stays half transparent. The second half aims at plain white and not at the colour found here,
  // which may be the red of a flash just cut short.
  const float a = body.modulate.a;
  auto get = [b] { return b->modulate; };
  auto set = [b](eng::Color c) { b->modulate = c; };
  parts.flash = eng::create_tween(body);
  parts.flash->to_color(get, set, {HIT_FLASH_COLOR.r, HIT_FLASH_COLOR.g, HIT_FLASH_COLOR.b, a}, HIT_FLASH_SEC / 2,
                        eng::Trans::Sine, eng::Ease::Out);
  parts.flash->to_color(get, set, {1, 1, 1, a}, HIT_FLASH_SEC / 2, eng::Trans::Sine, eng::Ease::Out);
}

void start_death_fade(eng::KinematicBody& body, CreatureParts& parts, double fade_sec) {
  // Left running, the flash would pull the colour back to white and the opacity back up during the
  // fade.
  if (parts.flash) parts.flash->kill();
  parts.flash.reset();
  body.set_fixed_update_enabled(false);
  body.set_update_enabled(false);
  if (parts.loop) parts.loop->stop();
  set_creature_shapes_enabled(body, parts.hurtbox, false);
  body.modulate = {DEATH_COLOR.r, DEATH_COLOR.g, DEATH_COLOR.b, body.modulate.a};
  eng::KinematicBody* b = &body;
  parts.fade = eng::create_tween(body);
  // std::max returns its first argument when the comparison fails, so a NaN length becomes 0 just
  // as a negative one does.
  parts.fade->to([b] { return b->modulate.a; }, [b](double a) { b->modulate.a = float(a); }, 0.0, std::max(0.0, fade_sec),
                 eng::Trans::Sine, eng::Ease::InOut);
}

}  // namespace game::creatures
