// The game's sound recipes, synthesised from the engine's primitives: the digs of each ground material, steps,
// jumps and other effects, and the seeded music tracks of each mood.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/audio/audio_stream.hpp"

namespace game {

// The placeholder sounds by name: "dig_grass", "dig_stone", "dig_wood", "dig_sand", "dig_gravel",
// "dig_snow", "step", "jump", "hurt", "splash", "pop", "explosion", "eat", "click", "save", "wind"
// (made to loop), "box_open", "box_close", "wheel_spin" (made to loop), "confetti", and the music tracks "music_day_1" … "music_day_3", "music_night_1", "music_night_2",
// "music_evil", "music_space".
using SoundMaker = eng::AudioStream (*)();
struct NamedSound {
  std::string_view name;
  SoundMaker make;
};
std::span<const NamedSound> named_sounds();
std::optional<eng::AudioStream> make_sound(std::string_view name);

enum class MusicMood { Day, Night, Evil, Space };
// A finite track sequenced from a seeded scale, chord progression, bass and melody; it fades out at the end.
eng::AudioStream make_music(uint32_t seed, MusicMood mood, double length_sec = 45.0);

}  // namespace game
