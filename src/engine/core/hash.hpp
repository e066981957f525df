// The one string hash that every peer must compute alike: worlds are seeded from it.
#pragma once
#include <cstdint>
#include <string_view>

namespace eng {

// 32-bit FNV-1a over the UTF-8 bytes. Frozen: changing it changes every generated world.
uint32_t stable_hash(std::string_view utf8);

}  // namespace eng
