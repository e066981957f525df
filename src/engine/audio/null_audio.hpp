// The recording audio backend: no sound, but every play, stop and parameter change is kept for tests.
#pragma once
#include <string>
#include <vector>

#include "engine/audio/audio_server.hpp"

namespace eng {

struct AudioRecord {
  enum class Kind { Play, Change, Stop, End } kind = Kind::Play;
  VoiceId id = 0;
  std::string stream;  // the name given to play
  std::string bus;
  double volume_db = 0;
  double pitch = 1;
  bool positional = false;
  Vec2 position;
  double gain = 0;
  double pan = 0;
  bool loop = false;
};

class NullAudio final : public AudioServer {
 public:
  using AudioServer::AudioServer;
  const char* backend_name() const override { return "null"; }
  const std::vector<AudioRecord>& records() const { return records_; }
  void clear_records() { records_.clear(); }
  // The records of one kind, in order.
  std::vector<AudioRecord> records_of(AudioRecord::Kind kind) const;

 protected:
  void on_start(const Voice& v) override { note(AudioRecord::Kind::Play, v); }
  void on_change(const Voice& v) override { note(AudioRecord::Kind::Change, v); }
  void on_stop(const Voice& v, bool ended) override { note(ended ? AudioRecord::Kind::End : AudioRecord::Kind::Stop, v); }

 private:
  void note(AudioRecord::Kind kind, const Voice& v);
  std::vector<AudioRecord> records_;
};

}  // namespace eng
