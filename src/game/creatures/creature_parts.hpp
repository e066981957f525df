// What bug and fish objects share: their body and hurtbox shapes, the "hit" and loop sound players, the
// picture, the replicated state, the hit flash, the death fade and the hit sounds.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/types.hpp"

namespace eng {
class Area;
class AudioPlayer2D;
struct AudioStream;
class Context;
class KinematicBody;
class Rng;
class Sprite;
class Tween;
}  // namespace eng

namespace game::creatures {

inline constexpr double HIT_FLASH_SEC = 0.25;
inline constexpr eng::Color HIT_FLASH_COLOR{1, 0.25, 0.25, 1};
inline constexpr eng::Color DEATH_COLOR{1, 0.3, 0.3, 1};
inline constexpr const char* HIT_SOUND_PATHS[] = {"sounds/hit.wav", "sounds/slap1.wav", "sounds/slap2.wav",
                                                  "sounds/slap3.wav", "sounds/slap4.wav"};
inline constexpr double LOOP_SOUND_DB = -18.0;
inline constexpr double LOOP_SOUND_REACH_PX = 700.0;

struct CreatureParts {
  eng::Area* hurtbox = nullptr;
  eng::AudioPlayer2D* hit = nullptr;
  eng::AudioPlayer2D* loop = nullptr;
  eng::Sprite* sprite = nullptr;
  std::shared_ptr<eng::Tween> flash, fade;
  std::map<std::string, std::shared_ptr<eng::AudioStream>> sounds;  // loaded once per object
};

// The body's shape (terrain only), the hurtbox on bit 7 with mask 0, the two sound players and the sprite.
CreatureParts add_creature_parts(eng::KinematicBody& body, eng::Vec2 body_half, eng::Vec2 hurt_half,
                                 const char* loop_name);
// At start-up of every copy: the picture and the loop sound, which starts.
void start_creature_parts(eng::KinematicBody& body, CreatureParts& parts, const char* texture_path,
                          const char* loop_sound_path);
// The host's copy sends, every other copy shows: position, opacity and the picture's mirroring.
void add_creature_replicator(eng::KinematicBody& body, eng::Sprite* sprite);
// The body's own shapes and the hurtbox's.
void set_creature_shapes_enabled(eng::KinematicBody& body, eng::Area* hurtbox, bool on);
// One of the five hit sounds on "hit", and the 0.25 s red flash (a running flash is replaced).
void play_hit_effects(eng::KinematicBody& body, CreatureParts& parts, eng::Rng& rng);
// The death fade: steps and sounds off, shapes off, red, then transparent over `fade_sec`.
void start_death_fade(eng::KinematicBody& body, CreatureParts& parts, double fade_sec);

}  // namespace game::creatures
