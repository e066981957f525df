// Sound players as tree objects: a plain one, and a positional one that follows its node.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_server.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/scene/node.hpp"

namespace eng {

// What both players share: the stream, its settings and the voice it is playing.
class AudioPlayback {
 public:
  std::shared_ptr<const AudioStream> stream;
  std::string stream_path;  // the stream's asset path: kept for relays and records
  double volume_db = 0;
  double pitch = 1;
  std::string bus = MASTER_BUS;
  bool autoplay = false;
  bool loop = false;
  Signal<> finished;  // once per non-looping playback that reaches its end

  bool is_playing() const;
  double playback_position() const;
  VoiceId voice() const { return voice_; }

 protected:
  AudioPlayback() = default;
  ~AudioPlayback() = default;
  void start(AudioServer* server, Lifetime owner, VoiceParams base, double from);
  void halt();
  // Pushes changed settings (and the node's position) to the playing voice.
  void sync(VoiceParams base);
  VoiceParams settings(VoiceParams base) const;

 private:
  AudioServer* live_server() const { return server_life_.expired() ? nullptr : server_; }
  AudioServer* server_ = nullptr;
  Lifetime server_life_;
  AudioServer* connected_ = nullptr;
  Lifetime connected_life_;
  VoiceId voice_ = 0;
  ConnId conn_ = 0;
  VoiceParams pushed_;
};

class AudioPlayer : public Node, public AudioPlayback {
 public:
  explicit AudioPlayer(std::string name = "AudioPlayer") : Node(std::move(name)) {}
  void play(double from_sec = 0);
  void stop() { halt(); }
  void ready() override;
  void update(double dt) override;
  void exit_tree() override { halt(); }
};

class AudioPlayer2D : public Entity2D, public AudioPlayback {
 public:
  explicit AudioPlayer2D(std::string name = "AudioPlayer2D") : Entity2D(std::move(name)) {}
  double max_distance = 2000;
  double attenuation = 1;
  double panning_strength = 1;
  void play(double from_sec = 0);
  void stop() { halt(); }
  void ready() override;
  void update(double dt) override;
  void exit_tree() override { halt(); }

 private:
  VoiceParams positional() const;
};

}  // namespace eng
