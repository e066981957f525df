// The seedable random generator behind every draw that peers must agree on, and the unseeded one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

class Context;

// PCG32 (XSH-RR output, 64-bit state) with our own bounded draws. The standard library's
// distributions are never used for seeded draws: their algorithms differ between libraries,
// and a build with another library would generate another world. Frozen by known-answer tests.
class Rng {
 public:
  explicit Rng(uint64_t seed = 0) { this->seed(seed); }

  void seed(uint64_t s);
  // Re-seeds from a fresh value of another generator (the context's entropy stream).
  void randomize(Rng& entropy);
  void randomize(Context& ctx);

  uint32_t next_u32();
  uint64_t next_u64();
  double randf();                             // [0, 1), 53 bits
  int64_t randi_range(int64_t a, int64_t b);  // inclusive; a > b is swapped; unbiased
  double randf_range(double a, double b);     // a + (b - a) * randf()

  template <class T>
  void shuffle(std::vector<T>& v) {
    for (std::size_t i = v.size(); i > 1; --i) {
      auto j = std::size_t(randi_range(0, int64_t(i - 1)));
      std::swap(v[i - 1], v[j]);
    }
  }

 private:
  uint32_t bounded_u32(uint32_t range);  // uniform in [0, range), range > 0
  uint64_t bounded_u64(uint64_t range);

  uint64_t state_ = 0;
};

}  // namespace eng
