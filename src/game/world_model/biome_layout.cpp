// The borders left of the start, the bands beyond the mountain and the stalking enemy's home,
// each drawn once from its own seeded generator and remembered.
#include "game/world_model/biome_layout.hpp"

#include <array>

#include "engine/scene/node.hpp"
#include "game/world_model/terrain.hpp"

namespace world_model {

namespace {
constexpr std::array<const char*, BIOME_COUNT> BIOME_NAMES{"normal",    "snowy_forest", "evil_forest",
                                                           "desert",    "quarrow_canal", "vorbleland",
                                                           "vorblecity", "vorblemountain"};

int64_t floor_div64(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
bool vorble_or_city(int biome) { return biome == BIOME_VORBLELAND || biome == BIOME_VORBLECITY; }
int city_to_vorbleland(int biome) { return biome == BIOME_VORBLECITY ? BIOME_VORBLELAND : biome; }
}  // namespace

bool _is_vorble_biome(int biome) {
  return biome == BIOME_VORBLELAND || biome == BIOME_VORBLECITY || biome == BIOME_VORBLEMOUNTAIN;
}

const char* biome_name(int biome) {
  return biome >= 0 && biome < BIOME_COUNT ? BIOME_NAMES[size_t(biome)] : "unknown";
}

int Terrain::threshold(int& cache, std::string_view word, int base, int lo, int hi) {
  if (cache == NO_PREV) {
    eng::Rng rng = rng_from_text(seed_text::threshold(word, st_.world_seed, st_.appearance_seed));
    cache = base - int(rng.randi_range(lo, hi));
  }
  return cache;
}

int Terrain::_snowy_left_threshold() {
  return threshold(st_.layout._cached_snowy_threshold_ccx, "snowy", 0, SNOWY_MIN_DIST_CHUNKS, SNOWY_MAX_DIST_CHUNKS);
}
int Terrain::_evil_left_threshold() {
  int s = _snowy_left_threshold();
  return threshold(st_.layout._cached_evil_threshold_ccx, "evil", s, EVIL_AFTER_MIN_CHUNKS, EVIL_AFTER_MAX_CHUNKS);
}
int Terrain::_desert_left_threshold() {
  int e = _evil_left_threshold();
  return threshold(st_.layout._cached_desert_threshold_ccx, "desert", e, DESERT_AFTER_MIN_CHUNKS,
                   DESERT_AFTER_MAX_CHUNKS);
}
int Terrain::_quarrow_left_threshold() {
  int d = _desert_left_threshold();
  return threshold(st_.layout._cached_quarrow_threshold_ccx, "quarrow", d, QUARROW_AFTER_MIN_CHUNKS,
                   QUARROW_AFTER_MAX_CHUNKS);
}
int Terrain::_vorble_left_threshold() {
  int g = _quarrow_left_threshold();
  return threshold(st_.layout._cached_vorble_threshold_ccx, "vorble", g, VORBLE_AFTER_MIN_CHUNKS,
                   VORBLE_AFTER_MAX_CHUNKS);
}
int Terrain::_vorblecity_left_threshold() {
  int y = _vorble_left_threshold();
  return threshold(st_.layout._cached_vorblecity_threshold_ccx, "vorblecity", y, VORBLECITY_AFTER_MIN_CHUNKS,
                   VORBLECITY_AFTER_MAX_CHUNKS);
}

int Terrain::_vorblemountain_left_threshold() {
  int& cache = st_.layout._cached_vorblemtn_left_ccx;
  if (cache == NO_PREV) {
    int c = _vorblecity_left_threshold();
    eng::Rng rng = _rng_for_thr("thr.vorble.mountain");
    // The draw spans the city's right end to the mountain's right end; M is its left end.
    cache = c - int(rng.randi_range(GAP_CITY_TO_MTN_MIN, GAP_CITY_TO_MTN_MAX)) - (VORBLE_MTN_WIDTH_CHUNKS - 1);
  }
  return cache;
}

eng::Rng Terrain::_rng_for_thr(std::string_view tag) const {
  return rng_from_text(std::string(tag) + ":" + std::to_string(st_.world_seed) + ":" +
                       std::to_string(st_.appearance_seed));
}

int Terrain::_random_biome_excluding_mountain(eng::Rng& rng) {
  static constexpr std::array<int, 7> CHOICES{BIOME_NORMAL,        BIOME_SNOWY_FOREST, BIOME_EVIL_FOREST,
                                              BIOME_DESERT,        BIOME_QUARROW_CANAL, BIOME_VORBLELAND,
                                              BIOME_VORBLECITY};
  return CHOICES[size_t(rng.randi_range(0, 6))];
}

int Terrain::band_draw(int64_t band) const {
  eng::Rng rng = rng_from_text(seed_text::post_mountain_band(st_.world_seed, band));
  return _random_biome_excluding_mountain(rng);
}

// A band is Vorble City exactly when its right neighbour is Vorbleland; a band is Vorbleland
// exactly when it drew Vorbleland or City and its right neighbour is not Vorbleland. So only
// the run of such draws to the right matters: the walk stops at the first band whose draw is
// neither (it cannot be Vorbleland), at a band already known, or at band 0. Same results as
// asking each right neighbour first, without a walk (or a recursion) back to the mountain.
int Terrain::band_biome(int64_t band) {
  auto& bins = st_.layout._post_mtn_biome_bin;
  if (auto it = bins.find(band); it != bins.end()) return it->second;
  std::vector<int> draws;  // draws[i] is the draw of band + i
  int64_t k = band;
  bool k_is_vorbleland = false;
  for (;; ++k) {
    if (k != band) {
      if (auto it = bins.find(k); it != bins.end()) {
        k_is_vorbleland = it->second == BIOME_VORBLELAND;
        break;
      }
    }
    int d = band_draw(k);
    draws.push_back(d);
    if (k == 0) {  // no right neighbour: always its own draw
      bins[0] = city_to_vorbleland(d);
      k_is_vorbleland = bins[0] == BIOME_VORBLELAND;
      break;
    }
    if (k != band && !vorble_or_city(d)) break;  // cannot be Vorbleland, whatever lies right of it
  }
  bool right_is_vorbleland = k_is_vorbleland;
  for (int64_t j = k - 1; j >= band; --j) {
    int biome = right_is_vorbleland ? BIOME_VORBLECITY : city_to_vorbleland(draws[size_t(j - band)]);
    bins[j] = biome;
    right_is_vorbleland = biome == BIOME_VORBLELAND;
  }
  return bins.at(band);
}

int Terrain::_post_mountain_biome_for_ccx(int ccx) {
  int m = _vorblemountain_left_threshold();
  int64_t first = int64_t(m) - POST_MTN_BAND_SIZE;
  if (ccx > first) return BIOME_NORMAL;
  return band_biome(floor_div64(int64_t(ccx) - first, POST_MTN_BAND_SIZE));
}

int Terrain::_biome_for_chunk(ChunkCoord cc) {
  const int cx = cc.x;
  const int m = _vorblemountain_left_threshold();  // computes every border before it
  if (cx >= m && cx <= m + VORBLE_MTN_WIDTH_CHUNKS - 1) return BIOME_VORBLEMOUNTAIN;
  if (cx < m) return _post_mountain_biome_for_ccx(cx);
  const auto& l = st_.layout;
  const std::pair<int, int> rules[] = {
      {l._cached_vorblecity_threshold_ccx, BIOME_VORBLECITY}, {l._cached_vorble_threshold_ccx, BIOME_VORBLELAND},
      {l._cached_quarrow_threshold_ccx, BIOME_QUARROW_CANAL}, {l._cached_desert_threshold_ccx, BIOME_DESERT},
      {l._cached_evil_threshold_ccx, BIOME_EVIL_FOREST},      {l._cached_snowy_threshold_ccx, BIOME_SNOWY_FOREST},
  };
  for (const auto& [right_end, biome] : rules)
    if (cx <= right_end) return biome;
  return BIOME_NORMAL;
}

ChunkCoord Terrain::_evil_dovvin_home_chunk() {
  auto& l = st_.layout;
  if (!l._evil_dovvin_home_cc_cached) {
    int e = _evil_left_threshold();
    eng::Rng rng = rng_from_text(seed_text::evil_dovvin_home(st_.world_seed, st_.appearance_seed));
    l._evil_dovvin_cc = {e - int(rng.randi_range(EVIL_DOVVIN_OFFSET_MIN, EVIL_DOVVIN_OFFSET_MAX)), 0};
    l._evil_dovvin_home_cc_cached = true;
  }
  return l._evil_dovvin_cc;
}

void Terrain::rpc_spawn_evil_dovvin(eng::Vec2 feet_wp) {
  if (!world_ || world_->find("EvilDovvin") || !hooks.instance_evil_dovvin) return;
  std::unique_ptr<eng::Node> enemy = hooks.instance_evil_dovvin(feet_wp);
  if (!enemy) return;
  enemy->set_name("EvilDovvin");
  world_->add_child(std::move(enemy));
}

}  // namespace world_model
