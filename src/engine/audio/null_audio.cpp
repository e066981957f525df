// Recording of voice events.
#include "engine/audio/null_audio.hpp"

namespace eng {

namespace {
constexpr size_t MAX_RECORDS = 20'000;  // a long headless run keeps the most recent half
}

// Copies each value out of the voice, so a record keeps what held at the moment of the event even
// if the voice's parameters or mix change later.
void NullAudio::note(AudioRecord::Kind kind, const Voice& v) {
  // Dropping 10,000 entries at once makes the costly shift of the vector rare: it happens once per
  // 10,000 notes, not on each note past the limit.
  if (records_.size() >= MAX_RECORDS) records_.erase(records_.begin(), records_.begin() + MAX_RECORDS / 2);
  AudioRecord r;
  r.kind = kind;
  r.id = v.id;
  r.stream = v.name;
  r.bus = v.params.bus;
  r.volume_db = v.params.volume_db;
  r.pitch = v.params.pitch;
  r.positional = v.params.positional;
  r.position = v.params.position;
  r.gain = v.mix.gain;
  r.pan = v.mix.pan;
  r.loop = v.params.loop;
  records_.push_back(std::move(r));
}

std::vector<AudioRecord> NullAudio::records_of(AudioRecord::Kind kind) const {
  std::vector<AudioRecord> out;
  for (const auto& r : records_)
    if (r.kind == kind) out.push_back(r);
  return out;
}

}  // namespace eng
