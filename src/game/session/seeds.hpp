// The range of a world's two seeds, shared by the hand-over record, the save files and the generator.
#pragma once
#include <cstdint>

namespace game {

inline constexpr int64_t SEED_MASK = 2147483647;  // seeds are non-negative 31-bit integers

}  // namespace game
