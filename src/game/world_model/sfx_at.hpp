// The world's one-shot positional sound: a player of its own under the world, left where it started.
#pragma once
#include <memory>
#include <string_view>

#include "engine/audio/audio_stream.hpp"
#include "engine/core/types.hpp"

namespace eng {
class Entity2D;
class AudioPlayer2D;
}  // namespace eng

namespace world_model {

inline constexpr const char* SFX_AT_NAME = "SfxAt";

// `_play_sfx_at`: `sound` (loaded from `path`) once at `pos`, `vol_db`, on the "SFX" bus, by a new positional
// player under `world` that frees itself when finished. Nothing, and null, when no sound is given.
eng::AudioPlayer2D* _play_sfx_at(eng::Entity2D& world, std::shared_ptr<eng::AudioStream> sound,
                                 std::string_view path, eng::Vec2 pos, double vol_db = 0.0);

}  // namespace world_model
