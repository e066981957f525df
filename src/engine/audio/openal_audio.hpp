// The sounding audio backend on OpenAL Soft, and the factory that falls back to the recording one.
#pragma once
#include <memory>

#include "engine/audio/audio_server.hpp"

namespace eng {

// Opens the named device (null: the default one); null, and nothing logged, when it does not open.
std::unique_ptr<AudioServer> open_openal_audio(Log& log, const char* device = nullptr);

// `want_sound`: try OpenAL first (windowed mode); otherwise, or when no device opens (with one
// warning), the recording NullAudio.
std::unique_ptr<AudioServer> make_audio_server(Log& log, bool want_sound);

}  // namespace eng
