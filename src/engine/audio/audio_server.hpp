// The audio service: buses, voices and the 2D gain and pan model shared by every backend.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_stream.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/types.hpp"

namespace eng {

class Log;

using VoiceId = uint64_t;

inline constexpr const char* MASTER_BUS = "Master";
inline constexpr const char* SFX_BUS = "SFX";

struct VoiceParams {
  std::string bus = MASTER_BUS;
  double volume_db = 0;
  double pitch = 1;              // scales speed and pitch together
  double from_sec = 0;           // start offset (play only)
  bool positional = false;
  Vec2 position;                 // world pixels, used when positional
  double max_distance = 2000;    // silent at and beyond this distance from the listener
  double attenuation = 1;        // exponent of the distance fall-off
  double panning_strength = 1;
  bool loop = false;
  bool operator==(const VoiceParams&) const = default;
};

// What the mixing model makes of a voice's parameters at the current listener.
struct VoiceMix {
  double gain = 0;
  double pan = 0;  // −1 left … 1 right
};

double db_to_gain(double db);

class AudioServer {
 public:
  explicit AudioServer(Log& log);
  virtual ~AudioServer() = default;
  AudioServer(const AudioServer&) = delete;
  AudioServer& operator=(const AudioServer&) = delete;

  // Buses: "Master" and "SFX", which feeds Master. Unknown names route to Master.
  void set_bus_volume_db(std::string_view bus, double db);
  double bus_volume_db(std::string_view bus) const;
  void set_bus_mute(std::string_view bus, bool mute);
  bool bus_muted(std::string_view bus) const;
  bool has_bus(std::string_view bus) const;
  double bus_gain(std::string_view bus) const;  // product along the route to Master, 0 when any is muted

  // `name` is only for records and messages (the stream's asset path).
  VoiceId play(std::shared_ptr<const AudioStream> stream, VoiceParams params, std::string_view name = {});
  void set_params(VoiceId id, VoiceParams params);
  void stop(VoiceId id);
  void stop_all();
  bool is_playing(VoiceId id) const;
  double position(VoiceId id) const;              // seconds into the stream; 0 when not playing
  std::optional<VoiceMix> mix(VoiceId id) const;  // the gain and pan in use
  std::optional<VoiceParams> params(VoiceId id) const;
  size_t voice_count() const { return voices_.size(); }

  // The listener: the view centre in world pixels, and half the view width for panning.
  void set_listener(Vec2 centre, double half_width);
  Vec2 listener() const { return listener_; }
  double listener_half_width() const { return half_width_; }

  // Advances voices by time; a non-looping voice that reaches its end fires `finished` once.
  void update(double dt);
  Signal<VoiceId> finished;

  VoiceMix compute_mix(const VoiceParams& p) const;
  virtual const char* backend_name() const = 0;
  // Expires when this server is destroyed (the app may replace the context's server).
  Lifetime lifetime() const { return life_; }

 protected:
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const AudioStream> stream;
    std::string name;
    VoiceParams params;
    VoiceMix mix;
    double pos = 0;
    double length = 0;
  };
  // Backend hooks: a voice starts, its mix or pitch changes, it stops (ended, stopped or replaced).
  virtual void on_start(const Voice&) {}
  virtual void on_change(const Voice&) {}
  virtual void on_stop(const Voice&, bool ended) { (void)ended; }
  virtual void on_update(double /*dt*/) {}
  Log& log_;

 private:
  struct Bus {
    double db = 0;
    bool mute = false;
    std::string send;  // empty: the end of the route
  };
  const Bus* find_bus(std::string_view name) const;
  Bus* find_bus(std::string_view name);
  void remix_all();

  std::map<std::string, Bus, std::less<>> buses_;
  std::vector<Voice> voices_;
  VoiceId next_id_ = 0;
  Vec2 listener_;
  double half_width_ = 640;
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

}  // namespace eng
