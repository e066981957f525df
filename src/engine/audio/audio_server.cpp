// Bus routing, voice bookkeeping and the 2D distance and pan model.
#include "engine/audio/audio_server.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace eng {

namespace {
// Keeps the list of sounding voices, advances their positions and works out a gain and pan for
// each from its settings, its bus route and the listener. The mix is stored with the voice and
// recomputed when settings, buses or the listener change. Starts, changes and stops are passed on
// through the on_ hooks, called after the voice list has been brought up to date. Only a voice
// that plays to its end emits finished; a stopped one does not.
constexpr int MAX_BUS_ROUTE = 8;        // guards against a routing loop
constexpr double MIN_PITCH = 0.01;      // zero or negative pitch would stall the voice forever
}  // namespace

// Amplitude scale: 0 dB gives 1, -20 dB gives 0.1 and -6 dB about 0.5.
double db_to_gain(double db) { return std::pow(10.0, db / 20.0); }

AudioServer::AudioServer(Log& log) : log_(log) {
  buses_[MASTER_BUS] = Bus{};
  buses_[SFX_BUS] = Bus{0, false, MASTER_BUS};
}

const AudioServer::Bus* AudioServer::find_bus(std::string_view name) const {
  auto it = buses_.find(name);
  return it == buses_.end() ? nullptr : &it->second;
}

AudioServer::Bus* AudioServer::find_bus(std::string_view name) {
  auto it = buses_.find(name);
  return it == buses_.end() ? nullptr : &it->second;
}

bool AudioServer::has_bus(std::string_view bus) const { return find_bus(bus) != nullptr; }

void AudioServer::set_bus_volume_db(std::string_view bus, double db) {
  if (Bus* b = find_bus(bus)) {
    b->db = db;
    remix_all();
  }
}

double AudioServer::bus_volume_db(std::string_view bus) const {
  const Bus* b = find_bus(bus);
  return b ? b->db : 0;
}

void AudioServer::set_bus_mute(std::string_view bus, bool mute) {
  if (Bus* b = find_bus(bus)) {
    b->mute = mute;
    remix_all();
  }
}

bool AudioServer::bus_muted(std::string_view bus) const {
  const Bus* b = find_bus(bus);
  return b && b->mute;
}

// Multiplies the gains along the send chain: SFX at -20 dB into Master at -20 dB gives 0.1 * 0.1 =
// 0.01. A muted bus anywhere on the way silences the whole route, and an unknown starting bus
// counts as Master.
double AudioServer::bus_gain(std::string_view bus) const {
  const Bus* b = find_bus(bus);
  if (!b) b = find_bus(MASTER_BUS);
  double g = 1;
  for (int hops = 0; b && hops < MAX_BUS_ROUTE; ++hops) {
    if (b->mute) return 0;
    g *= db_to_gain(b->db);
    b = b->send.empty() ? nullptr : find_bus(b->send);
  }
  return g;
}

VoiceMix AudioServer::compute_mix(const VoiceParams& p) const {
  VoiceMix m;
  m.gain = db_to_gain(p.volume_db) * bus_gain(p.bus);
  if (!p.positional) return m;
  double d = p.position.distance_to(listener_);
  double factor = 0;
  // At 500 from the listener with a reach of 2000, attenuation 1 gives 0.75 and attenuation 2
  // gives 0.5625. With attenuation 0 the sound stays at full level up to the reach, then is
  // silent.
  if (p.max_distance > 0 && d < p.max_distance) factor = std::pow(1.0 - d / p.max_distance, std::max(0.0, p.attenuation));
  m.gain *= factor;
  double dx = p.position.x - listener_.x;
  // With a half width of 640, a sound 320 to the right pans to 0.5; past the edge it stays at 1
  // before the strength is applied.
  double pan = half_width_ > 0 ? std::clamp(dx / half_width_, -1.0, 1.0) : 0.0;
  m.pan = std::clamp(pan * p.panning_strength, -1.0, 1.0);
  return m;
}

VoiceId AudioServer::play(std::shared_ptr<const AudioStream> stream, VoiceParams params, std::string_view name) {
  // Refusing an empty length here also keeps update() from wrapping a loop by zero. The 0 returned
  // means no voice.
  if (!stream || stream->pcm.empty() || stream->length_sec() <= 0) {
    log_.warning("audio: nothing to play in '" + std::string(name) + "'");
    return 0;
  }
  if (!has_bus(params.bus)) {
    log_.warning("audio: unknown bus '" + params.bus + "', using Master");
    params.bus = MASTER_BUS;
  }
  params.pitch = std::max(MIN_PITCH, params.pitch);
  Voice v;
  v.id = ++next_id_;
  v.stream = std::move(stream);
  v.name = std::string(name);
  v.length = v.stream->length_sec();
  // Must read from_sec before params is moved below. A start past the end is pulled back to the
  // end, so the next forward update finishes or wraps it.
  v.pos = std::clamp(params.from_sec, 0.0, v.length);
  v.params = std::move(params);
  v.mix = compute_mix(v.params);
  voices_.push_back(std::move(v));
  on_start(voices_.back());
  return voices_.back().id;
}

void AudioServer::set_params(VoiceId id, VoiceParams params) {
  for (auto& v : voices_) {
    if (v.id != id) continue;
    if (!has_bus(params.bus)) params.bus = MASTER_BUS;
    params.pitch = std::max(MIN_PITCH, params.pitch);
    // The start offset belongs to play(); the current position is left alone, so new settings do
    // not make the sound jump.
    params.from_sec = v.params.from_sec;
    v.params = std::move(params);
    v.mix = compute_mix(v.params);
    on_change(v);
    return;
  }
}

void AudioServer::stop(VoiceId id) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; });
  if (it == voices_.end()) return;
  Voice v = std::move(*it);
  // Removed before the hook runs, so is_playing() is already false there.
  voices_.erase(it);
  on_stop(v, false);
}

void AudioServer::stop_all() {
  auto all = std::move(voices_);
  // A moved-from vector has no promised contents, so it is emptied explicitly.
  voices_.clear();
  for (auto& v : all) on_stop(v, false);
}

bool AudioServer::is_playing(VoiceId id) const {
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; });
}

double AudioServer::position(VoiceId id) const {
  for (const auto& v : voices_)
    if (v.id == id) return v.pos;
  return 0;
}

std::optional<VoiceMix> AudioServer::mix(VoiceId id) const {
  for (const auto& v : voices_)
    if (v.id == id) return v.mix;
  return std::nullopt;
}

std::optional<VoiceParams> AudioServer::params(VoiceId id) const {
  for (const auto& v : voices_)
    if (v.id == id) return v.params;
  return std::nullopt;
}

void AudioServer::set_listener(Vec2 centre, double half_width) {
  // An unmoved listener costs no remix, so this can be called every frame.
  if (centre == listener_ && half_width == half_width_) return;
  listener_ = centre;
  half_width_ = half_width;
  remix_all();
}

void AudioServer::remix_all() {
  for (auto& v : voices_) {
    VoiceMix m = compute_mix(v.params);
    if (m.gain == v.mix.gain && m.pan == v.mix.pan) continue;
    v.mix = m;
    on_change(v);
  }
}

void AudioServer::update(double dt) {
  std::vector<Voice> ended;
  for (auto& v : voices_) {
    v.pos += dt * v.params.pitch;
    if (v.pos < v.length) continue;
    if (v.params.loop) {
      // Keeps the overshoot: a 2 s loop that reaches 2.3 s goes on from 0.3 s.
      v.pos = std::fmod(v.pos, v.length);
    } else {
      v.pos = v.length;
      // Copied, because the original is erased from the list before the hooks and listeners are
      // told.
      ended.push_back(v);
    }
  }
  // Finds just the voices set to their full length above; loops have already been wrapped.
  std::erase_if(voices_, [](const Voice& v) { return !v.params.loop && v.pos >= v.length; });
  on_update(dt);
  for (auto& v : ended) on_stop(v, true);
  // Listeners may start new voices from here; those begin next frame.
  for (auto& v : ended) finished.emit(v.id);
}

}  // namespace eng
