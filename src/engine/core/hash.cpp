// The stable string hash.
#include "engine/core/hash.hpp"

namespace eng {

namespace {
// Folds the bytes one at a time into a 32-bit state that wraps on overflow; empty text returns the
// offset basis.
constexpr uint32_t FNV_OFFSET_BASIS = 2166136261u;
constexpr uint32_t FNV_PRIME = 16777619u;
}  // namespace

uint32_t stable_hash(std::string_view utf8) {
  uint32_t h = FNV_OFFSET_BASIS;
  for (char c : utf8) {
    // Going through unsigned char keeps bytes from 0x80 up from sign-extending where char is
    // signed.
    h ^= uint32_t(static_cast<unsigned char>(c));
    h *= FNV_PRIME;
  }
  return h;
}

}  // namespace eng
