// The world's asset and atlas-image caches, and the item icon table built through them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/world_model/art.hpp"
#include "game/world_model/asset_caches.hpp"
#include "game/world_model/items.hpp"

namespace wm = world_model;

namespace {

// Checks two caches with different eviction rules, using loaders that count their calls to tell a
// hit from a fresh load. The asset cache drops the oldest insertion, while the atlas image cache
// drops the key that has gone unused longest. Neither keeps a failed load. The last test builds
// the hotbar icon table from a path loader and the atlas cache together.
struct CountingLoader {
  std::map<std::string, int> loads;
  std::shared_ptr<std::string> operator()(std::string_view path) {
    // Counted before the failure check, so failed loads show up in the count too.
    ++loads[std::string(path)];
    if (path.find("missing") != std::string_view::npos) return nullptr;
    return std::make_shared<std::string>(path);
  }
};

TEST(AssetCache, KeepsTheLast16InInsertionOrder) {
  // Held by shared pointer so that the lambda given to the cache and the test look at the same
  // counts.
  auto counter = std::make_shared<CountingLoader>();
  wm::AssetCache<std::shared_ptr<std::string>> cache([counter](std::string_view p) { return (*counter)(p); });
  for (int i = 0; i < 17; ++i) ASSERT_TRUE(cache._get_res("a" + std::to_string(i)));
  EXPECT_EQ(cache.size(), 16u);
  EXPECT_FALSE(cache.contains("a0"));
  EXPECT_TRUE(cache.contains("a1"));

  // A hit does not refresh: asking for a1 again and then a new path still evicts a1.
  cache._get_res("a1");
  EXPECT_EQ(counter->loads["a1"], 1);
  // The cache held a1 to a16, so a0 comes in as the newest entry and a1, still the oldest despite
  // the hit, goes out.
  cache._get_res("a0");  // loaded anew, evicts a1
  EXPECT_EQ(counter->loads["a0"], 2);
  EXPECT_FALSE(cache.contains("a1"));
  EXPECT_TRUE(cache.contains("a2"));
}

TEST(AssetCache, EmptyOrFailedPathsReturnNoneAndCacheNothing) {
  auto counter = std::make_shared<CountingLoader>();
  wm::AssetCache<std::shared_ptr<std::string>> cache([counter](std::string_view p) { return (*counter)(p); });
  cache._get_res("x");
  EXPECT_FALSE(cache._get_res(""));
  EXPECT_FALSE(cache._get_res("missing.ogg"));
  EXPECT_FALSE(cache._get_res("missing.ogg"));
  // The failure was not remembered, so the second request went to the loader again.
  EXPECT_EQ(counter->loads["missing.ogg"], 2);
  EXPECT_EQ(cache.size(), 1u);
  // A path that fails is left out of the list instead of leaving a null entry, and the others keep
  // their order.
  auto list = cache._get_audio_list({"s1.ogg", "missing.ogg", "s2.ogg"});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(*list[0], "s1.ogg");
  EXPECT_EQ(*list[1], "s2.ogg");
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
}

TEST(AtlasImageCache, EvictsTheLeastRecentlyUsedAndSkipsNone) {
  int made = 0;
  wm::AtlasImageCache cache([&](int src, wm::AtlasCoords ac, int) -> wm::TileImage {
    ++made;
    if (src != wm::SRC || ac.x > 7) return nullptr;
    return std::make_shared<const eng::Image>(1, 1);
  });
  EXPECT_EQ(wm::AtlasImageCache::key(0, {3, 5}, 2), "0:3,5:2");
  // Walks the 8x8 grid row by row, so i = 9 asks for {1, 1}. The 64 distinct keys fill the cache
  // exactly, without an eviction.
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(cache._texture_from_atlas_cached(0, {i % 8, i / 8}, 0));
  EXPECT_EQ(made, 64);
  cache._texture_from_atlas_cached(0, {0, 0}, 0);  // a hit refreshes it
  EXPECT_EQ(made, 64);
  EXPECT_EQ(cache.order().back(), "0:0,0:0");
  // The alternative number is part of the key, so the same tile counts as a new entry. The hit
  // just before moved "0:0,0:0" to the back, which left "0:1,0:0" at the front to be evicted.
  cache._texture_from_atlas_cached(0, {0, 0}, 1);  // the 65th key evicts "0:1,0:0"
  EXPECT_EQ(cache.size(), 64u);
  EXPECT_EQ(cache.order().front(), "0:2,0:0");
  // Column 9 and source 1 both make the loader return null. Such a result is not stored, so it
  // pushes no good image out of the full cache.
  EXPECT_FALSE(cache._texture_from_atlas_cached(0, {9, 9}, 0));
  EXPECT_FALSE(cache._texture_from_atlas_cached(1, {0, 0}, 0));
  EXPECT_EQ(cache.size(), 64u);
}

TEST(ItemIcons, IconMapHasAnImageForEveryIdWhenEverythingLoads) {
  eng::Image atlas = wm::draw_tile_atlas();
  wm::AtlasImageCache atlas_cache(
      [&](int src, wm::AtlasCoords ac, int alt) { return wm::texture_from_atlas(atlas, src, ac, alt); });
  auto from_path = [](std::string_view path) -> wm::TileImage {
    auto img = wm::draw_item_icon(path);
    return img ? std::make_shared<const eng::Image>(*img) : nullptr;
  };
  auto icons = wm::icon_map_for_hotbar(from_path, atlas_cache);
  EXPECT_EQ(icons.size(), 78u);
  EXPECT_EQ(icons.count(wm::ITEM_NONE), 0u);
  EXPECT_EQ(icons.at(wm::ITEM_WATER)->pixels(), wm::atlas_tile_image(atlas, wm::T_WATER).pixels());
  EXPECT_EQ(icons.at(wm::ITEM_GRASS)->pixels(), wm::atlas_tile_image(atlas, wm::T_SURFACE_VARIANTS[0]).pixels());
  EXPECT_EQ(icons.at(wm::ITEM_STICK)->width(), 32);

  // A missing image file only leaves its id out.
  auto none_for_stick = [&](std::string_view path) -> wm::TileImage {
    return path == wm::PATH_STICK ? nullptr : from_path(path);
  };
  auto fewer = wm::icon_map_for_hotbar(none_for_stick, atlas_cache);
  // One less than the 78 of the full table: the stick has no image, and no tile or empty entry
  // takes its place.
  EXPECT_EQ(fewer.size(), 77u);
  EXPECT_EQ(fewer.count(wm::ITEM_STICK), 0u);
}

}  // namespace
