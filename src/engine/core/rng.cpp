// PCG32 and its bounded draws (Lemire's multiply-shift with rejection, so no modulo bias).
#include "engine/core/rng.hpp"

#include "engine/core/context.hpp"

namespace eng {

namespace {
constexpr uint64_t PCG_MULTIPLIER = 6364136223846793005ull;
constexpr uint64_t PCG_INCREMENT = 1442695040888963407ull;  // odd: one fixed stream for everyone

// Seeds are often small neighbouring integers (string hashes, chunk indices); scrambling them
// first keeps the first draws of nearby seeds uncorrelated.
uint64_t mix_seed(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

__extension__ typedef unsigned __int128 U128;
}  // namespace

void Rng::seed(uint64_t s) {
  state_ = 0;
  next_u32();
  state_ += mix_seed(s);
  next_u32();
}

void Rng::randomize(Rng& entropy) { seed(entropy.next_u64()); }

void Rng::randomize(Context& ctx) { randomize(ctx.rng()); }

uint32_t Rng::next_u32() {
  uint64_t old = state_;
  state_ = old * PCG_MULTIPLIER + PCG_INCREMENT;
  auto xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  auto rot = uint32_t(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

uint64_t Rng::next_u64() {
  uint64_t hi = next_u32();
  return (hi << 32) | next_u32();
}

double Rng::randf() {
  uint64_t a = next_u32();
  uint64_t b = next_u32();
  return double((a << 21) ^ b) * 0x1p-53;
}

uint32_t Rng::bounded_u32(uint32_t range) {
  uint64_t m = uint64_t(next_u32()) * range;
  auto low = uint32_t(m);
  if (low < range) {
    uint32_t threshold = uint32_t(-range) % range;
    while (low < threshold) {
      m = uint64_t(next_u32()) * range;
      low = uint32_t(m);
    }
  }
  return uint32_t(m >> 32);
}

uint64_t Rng::bounded_u64(uint64_t range) {
  U128 m = U128(next_u64()) * range;
  auto low = uint64_t(m);
  if (low < range) {
    uint64_t threshold = uint64_t(-range) % range;
    while (low < threshold) {
      m = U128(next_u64()) * range;
      low = uint64_t(m);
    }
  }
  return uint64_t(m >> 64);
}

int64_t Rng::randi_range(int64_t a, int64_t b) {
  if (a > b) std::swap(a, b);
  // Width in unsigned arithmetic, so the full int64 span does not overflow (it wraps to 0).
  uint64_t range = uint64_t(b) - uint64_t(a) + 1u;
  uint64_t offset;
  if (range == 0)
    offset = next_u64();
  else if (range <= 0xFFFFFFFFull)
    offset = bounded_u32(uint32_t(range));
  else
    offset = bounded_u64(range);
  return int64_t(uint64_t(a) + offset);
}

double Rng::randf_range(double a, double b) { return a + (b - a) * randf(); }

}  // namespace eng
