// Decoded or synthesised sound: interleaved 16-bit samples at one rate.
#pragma once
#include <cstdint>
#include <vector>

namespace eng {

struct AudioStream {
  int sample_rate = 22050;
  int channels = 1;
  std::vector<int16_t> pcm;
  double length_sec() const {
    if (sample_rate <= 0 || channels <= 0) return 0;
    return double(pcm.size()) / double(channels) / double(sample_rate);
  }
};

}  // namespace eng
