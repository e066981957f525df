// Players: starting, following and ending their voice.
#include "engine/audio/audio_player.hpp"

#include "engine/core/context.hpp"

namespace eng {

// Ties a player node to one voice on the audio server. Starting a player ends its old voice and
// begins a new one with the settings gathered here; each update then compares fresh settings with
// the last ones pushed and sends only changes. The voice id returns to 0 when the voice ends or is
// stopped, and the server pointer is used only while its lifetime token is live.
VoiceParams AudioPlayback::settings(VoiceParams base) const {
  base.bus = bus;
  base.volume_db = volume_db;
  base.pitch = pitch;
  base.loop = loop;
  return base;
}

void AudioPlayback::start(AudioServer* server, Lifetime owner, VoiceParams base, double from) {
  halt();
  if (!server || !stream) return;
  server_ = server;
  server_life_ = server->lifetime();
  VoiceParams p = settings(std::move(base));
  p.from_sec = from;
  // Keeps the settings as asked for, not as the server may have clamped them, so sync() sees no
  // false change.
  pushed_ = p;
  voice_ = server_->play(stream, p, stream_path);
  if (!voice_) return;
  // Replaying on the same live server reuses the connection; a second one would run the handler
  // twice.
  if (connected_ != server_ || connected_life_.expired()) {
    connected_ = server_;
    connected_life_ = server_->lifetime();
    conn_ = server_->finished.connect(
        [this](VoiceId id) {
          if (id != voice_ || id == 0) return;
          // Cleared before emitting, so a listener that calls play() keeps its new voice id.
          voice_ = 0;
          finished.emit();
        },
        std::move(owner));
  }
}

void AudioPlayback::halt() {
  if (AudioServer* s = live_server(); s && voice_) s->stop(voice_);
  voice_ = 0;
}

void AudioPlayback::sync(VoiceParams base) {
  AudioServer* server = live_server();
  if (!server || !voice_) return;
  if (!server->is_playing(voice_)) {
    voice_ = 0;
    return;
  }
  VoiceParams p = settings(std::move(base));
  // The caller's base lacks the start offset, which would otherwise look like a change after
  // play(2.0).
  p.from_sec = pushed_.from_sec;
  if (p == pushed_) return;
  pushed_ = p;
  server->set_params(voice_, p);
}

bool AudioPlayback::is_playing() const {
  AudioServer* s = live_server();
  return s && voice_ && s->is_playing(voice_);
}

// is_playing() also establishes that server_ is still alive.
double AudioPlayback::playback_position() const { return is_playing() ? server_->position(voice_) : 0; }

void AudioPlayer::play(double from_sec) {
  if (Context* c = ctx_ptr()) start(&c->audio(), lifetime(), {}, from_sec);
}

void AudioPlayer::ready() {
  if (autoplay) play();
}

void AudioPlayer::update(double) { sync({}); }

VoiceParams AudioPlayer2D::positional() const {
  VoiceParams p;
  p.positional = true;
  p.position = global_position();
  p.max_distance = max_distance;
  p.attenuation = attenuation;
  p.panning_strength = panning_strength;
  return p;
}

void AudioPlayer2D::play(double from_sec) {
  if (Context* c = ctx_ptr()) start(&c->audio(), lifetime(), positional(), from_sec);
}

void AudioPlayer2D::ready() {
  if (autoplay) play();
}

void AudioPlayer2D::update(double) { sync(positional()); }

}  // namespace eng
