// Decoded or synthesized sound: 16-bit PCM samples, interleaved when there is more than one channel.
#pragma once
#include <cstdint>
#include <vector>

namespace eng {

struct AudioStream {
  int sample_rate = 22050;
  int channels = 1;
  std::vector<int16_t> pcm;
  double length_sec() const {
    return sample_rate > 0 && channels > 0 ? double(pcm.size()) / double(channels) / double(sample_rate) : 0.0;
  }
};

}  // namespace eng
