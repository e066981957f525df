// OpenAL Soft playback: a small pool of head-relative mono sources whose gain, pan and pitch we set
// ourselves, so the 2D fall-off model is ours and not the library's.
#include "engine/audio/openal_audio.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/audio/null_audio.hpp"
#include "engine/core/log.hpp"

namespace eng {

namespace {
// Also the limit on voices heard at once: on_start finds no free source for a voice beyond these
// 32.
constexpr int SOURCE_POOL = 32;
}

// The base class owns the voices and their timing; this class only mirrors them onto OpenAL
// sources through the hooks. A voice and its source are linked by the id in Source::voice, and
// buffers are shared between voices that play the same stream.
class OpenAlAudio final : public AudioServer {
 public:
  // Takes ownership of the device and the context, which the destructor releases. The context has
  // to be current before the first al call, since those calls act on the current context.
  OpenAlAudio(Log& log, ALCdevice* dev, ALCcontext* ctx) : AudioServer(log), dev_(dev), ctx_(ctx) {
    current();
    sources_.resize(SOURCE_POOL);
    for (auto& s : sources_) {
      alGenSources(1, &s.al);
      // Positions are read relative to the listener and, with a rolloff of 0, distance does not
      // lower the volume, so AL_GAIN alone carries the fall-off already worked out in the mix.
      alSourcei(s.al, AL_SOURCE_RELATIVE, AL_TRUE);
      alSourcef(s.al, AL_ROLLOFF_FACTOR, 0.f);
    }
  }
  ~OpenAlAudio() override {
    // The order matters: sources go before buffers, because OpenAL refuses to delete a buffer
    // still attached to a source, and the context is released before it is destroyed and its
    // device closed.
    current();
    for (auto& s : sources_) {
      alSourceStop(s.al);
      alDeleteSources(1, &s.al);
    }
    for (auto& [key, b] : buffers_) alDeleteBuffers(1, &b.al);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(ctx_);
    alcCloseDevice(dev_);
  }
  const char* backend_name() const override { return "openal"; }

 protected:
  void on_start(const Voice& v) override {
    current();
    Source* s = free_source();
    if (!s) return;  // the voice still runs on time, silently
    ALuint buf = buffer_for(v.stream);
    // Leaves before the source is claimed, so a stream without a usable buffer does not take a
    // place in the pool.
    if (!buf) return;
    s->voice = v.id;
    // OpenAL rejects a new AL_BUFFER on a source that is playing or paused, so the source is
    // stopped first.
    alSourceStop(s->al);
    alSourcei(s->al, AL_BUFFER, ALint(buf));
    alSourcei(s->al, AL_LOOPING, v.params.loop ? AL_TRUE : AL_FALSE);
    apply(*s, v);
    // Set after the buffer, which the offset refers to, and before play, so the sound begins at
    // the voice's own position.
    alSourcef(s->al, AL_SEC_OFFSET, float(v.pos));
    alSourcePlay(s->al);
  }
  void on_change(const Voice& v) override {
    current();
    if (Source* s = source_of(v.id)) {
      alSourcei(s->al, AL_LOOPING, v.params.loop ? AL_TRUE : AL_FALSE);
      apply(*s, v);
    }
  }
  void on_stop(const Voice& v, bool) override {
    current();
    if (Source* s = source_of(v.id)) {
      alSourceStop(s->al);
      // Detaching the buffer lets on_update delete it once its stream is gone; voice 0 then puts
      // the source back in the pool.
      alSourcei(s->al, AL_BUFFER, 0);
      s->voice = 0;
    }
  }
  void on_update(double) override {
    current();
    // Drop buffers whose streams are gone and that no source holds.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      if (it->second.stream.expired() && !buffer_in_use(it->second.al)) {
        alDeleteBuffers(1, &it->second.al);
        it = buffers_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  struct Source {
    ALuint al = 0;
    VoiceId voice = 0;
  };
  struct Buffer {
    std::weak_ptr<const AudioStream> stream;
    ALuint al = 0;
  };
  void current() { alcMakeContextCurrent(ctx_); }
  Source* free_source() {
    for (auto& s : sources_)
      if (s.voice == 0) return &s;
    return nullptr;
  }
  Source* source_of(VoiceId id) {
    for (auto& s : sources_)
      if (s.voice == id) return &s;
    return nullptr;
  }
  bool buffer_in_use(ALuint buf) const {
    for (const auto& s : sources_) {
      if (s.voice == 0) continue;
      ALint b = 0;
      alGetSourcei(s.al, AL_BUFFER, &b);
      if (ALuint(b) == buf) return true;
    }
    return false;
  }
  // Returns the stream's cached buffer or uploads its samples on first use; 0 means it cannot be
  // played. The cache is keyed by address, and an address can be reused after a stream dies, so an
  // entry whose weak pointer has expired belongs to an earlier stream and must not be returned.
  ALuint buffer_for(const std::shared_ptr<const AudioStream>& stream) {
    auto it = buffers_.find(stream.get());
    if (it != buffers_.end()) {
      if (!it->second.stream.expired()) return it->second.al;
      if (!buffer_in_use(it->second.al)) alDeleteBuffers(1, &it->second.al);
      buffers_.erase(it);
    }
    if (stream->channels != 1 && stream->channels != 2) return 0;
    Buffer b;
    // A weak pointer, so the cache does not keep the stream's samples in memory.
    b.stream = stream;
    alGenBuffers(1, &b.al);
    alBufferData(b.al, stream->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, stream->pcm.data(),
                 ALsizei(stream->pcm.size() * sizeof(int16_t)), stream->sample_rate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &b.al);
      // Nothing has been cached yet, so a later play of the same stream tries the upload again.
      return 0;
    }
    buffers_[stream.get()] = b;
    return b.al;
  }
  static void apply(Source& s, const Voice& v) {
    alSourcef(s.al, AL_GAIN, float(v.mix.gain));
    alSourcef(s.al, AL_PITCH, float(v.params.pitch));
    // A point on the unit circle in front of the listener gives the pan; distance plays no part.
    double pan = v.mix.pan;
    // Pan 0 gives (0, 0, −1), straight ahead; pan 0.6 gives x 0.6 and z −0.8. The max keeps the
    // square root real if pan goes slightly past ±1.
    alSource3f(s.al, AL_POSITION, float(pan), 0.f, float(-std::sqrt(std::max(0.0, 1.0 - pan * pan))));
  }

  ALCdevice* dev_;
  ALCcontext* ctx_;
  std::vector<Source> sources_;
  std::map<const AudioStream*, Buffer> buffers_;
};

std::unique_ptr<AudioServer> open_openal_audio(Log& log, const char* device) {
  ALCdevice* dev = alcOpenDevice(device);
  if (!dev) return nullptr;
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  // Until OpenAlAudio takes over the device, it has to be closed by hand on failure.
  if (!ctx) {
    alcCloseDevice(dev);
    return nullptr;
  }
  return std::make_unique<OpenAlAudio>(log, dev, ctx);
}

std::unique_ptr<AudioServer> make_audio_server(Log& log, bool want_sound) {
  if (want_sound) {
    // Without want_sound this is not reached, so no device is opened at all.
    if (auto al = open_openal_audio(log)) return al;
    log.warning("audio: no sound device could be opened; continuing without sound");
  }
  return std::make_unique<NullAudio>(log);
}

}  // namespace eng
