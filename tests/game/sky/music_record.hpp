// What the audio server records of the sky's music, for the music tests.
#pragma once
#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/null_audio.hpp"
#include "engine/core/context.hpp"
#include "engine/scene/scene_tree.hpp"
#include "game/sky/sky.hpp"

namespace music_test {

inline game::Sky& sky_in(eng::Context& ctx) { return *ctx.tree().first_in_role_as<game::Sky>("daynight"); }
inline eng::NullAudio& audio_of(eng::Context& ctx) { return dynamic_cast<eng::NullAudio&>(ctx.audio()); }

// The tracks started on the music bus, in order.
inline std::vector<std::string> music_plays(eng::Context& ctx) {
  std::vector<std::string> out;
  for (const auto& r : audio_of(ctx).records_of(eng::AudioRecord::Kind::Play))
    if (r.bus == eng::MASTER_BUS && r.stream.starts_with("music/")) out.push_back(r.stream);
  return out;
}
// The track the sky's music player is playing, "" when none.
inline std::string playing(eng::Context& ctx) {
  eng::AudioPlayer* p = sky_in(ctx).music.player();
  return p && p->is_playing() ? p->stream_path : "";
}
inline bool in_list(std::span<const std::string_view> list, const std::string& track) {
  return std::find(list.begin(), list.end(), track) != list.end();
}

}  // namespace music_test
