// Biome ids, the layout constants of the land left of the start, and the caches that remember
// the borders, the bands beyond the mountain and the stalking enemy's home once computed.
#pragma once
#include <cstdint>
#include <unordered_map>

#include "game/world_model/tiles.hpp"

namespace world_model {

inline constexpr int BIOME_NORMAL = 0;
inline constexpr int BIOME_SNOWY_FOREST = 1;
inline constexpr int BIOME_EVIL_FOREST = 2;
inline constexpr int BIOME_DESERT = 3;
inline constexpr int BIOME_QUARROW_CANAL = 4;
inline constexpr int BIOME_VORBLELAND = 5;
inline constexpr int BIOME_VORBLECITY = 6;
inline constexpr int BIOME_VORBLEMOUNTAIN = 7;
inline constexpr int BIOME_COUNT = 8;

// Each pair draws the distance from one biome's right end to the next one's (chunks).
inline constexpr int SNOWY_MIN_DIST_CHUNKS = 6, SNOWY_MAX_DIST_CHUNKS = 12;
inline constexpr int EVIL_AFTER_MIN_CHUNKS = 6, EVIL_AFTER_MAX_CHUNKS = 12;
inline constexpr int DESERT_AFTER_MIN_CHUNKS = 6, DESERT_AFTER_MAX_CHUNKS = 12;
inline constexpr int QUARROW_AFTER_MIN_CHUNKS = 5, QUARROW_AFTER_MAX_CHUNKS = 10;
inline constexpr int VORBLE_AFTER_MIN_CHUNKS = 6, VORBLE_AFTER_MAX_CHUNKS = 12;
inline constexpr int VORBLECITY_AFTER_MIN_CHUNKS = 4, VORBLECITY_AFTER_MAX_CHUNKS = 9;
inline constexpr int GAP_CITY_TO_MTN_MIN = 4, GAP_CITY_TO_MTN_MAX = 8;
inline constexpr int VORBLE_MTN_WIDTH_CHUNKS = 8;
inline constexpr int POST_MTN_BAND_SIZE = 8;
inline constexpr int EVIL_DOVVIN_OFFSET_MIN = 2, EVIL_DOVVIN_OFFSET_MAX = 6;
inline constexpr ChunkCoord EVIL_DOVVIN_CC_UNSET{999999, 0};

bool _is_vorble_biome(int biome);
const char* biome_name(int biome);  // for tools and logs

// Empty when the world object starts; never cleared while it lives (pure memoisation).
struct BiomeLayoutCache {
  int _cached_snowy_threshold_ccx = NO_PREV;
  int _cached_evil_threshold_ccx = NO_PREV;
  int _cached_desert_threshold_ccx = NO_PREV;
  int _cached_quarrow_threshold_ccx = NO_PREV;
  int _cached_vorble_threshold_ccx = NO_PREV;
  int _cached_vorblecity_threshold_ccx = NO_PREV;
  int _cached_vorblemtn_left_ccx = NO_PREV;
  std::unordered_map<int64_t, int> _post_mtn_biome_bin;  // band number -> biome id
  ChunkCoord _evil_dovvin_cc = EVIL_DOVVIN_CC_UNSET;
  bool _evil_dovvin_home_cc_cached = false;
};

}  // namespace world_model
